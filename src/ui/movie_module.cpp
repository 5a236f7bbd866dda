// Loads the movie module at the first movie; without it every file reads as one without streams.
#include "ui/movie.h"
#include "ui/movie_module_dir.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

namespace {

using NewGraphFn = MovieGraph* (*)();

class EmptyMovieGraph : public MovieGraph {
public:
    void RenderFile(const QString&) override {}
    bool HasAudio() const override { return false; }
    bool HasVideo() const override { return false; }
    QSize SourceSize() const override { return {}; }
    void SetVideoOwner(QWidget*, const QRect&) override {}
    void Run() override {}
    void Pause() override {}
    void Stop() override {}
    int16_t State() const override { return 0; }
    double Duration() const override { return 0; }
    double CurrentPosition() const override { return 0; }
    void SetCurrentPosition(double) override {}
    void ShowStill() override {}
    double Rate() const override { return 0; }
    void SetRate(double) override {}
    int32_t Volume() const override { return 0; }
    void SetVolume(int32_t) override {}
    int32_t Balance() const override { return 0; }
    void SetBalance(int32_t) override {}
};

// Beside the program as shipped; in the build folder for the tests, whose programs live elsewhere.
NewGraphFn LoadModule()
{
    const QString name = QStringLiteral("libzevpos_movie.so");
    QStringList tried;
    for (const QString& dir : {QCoreApplication::applicationDirPath(), MovieModuleBuildDir()}) {
        const QString path = QDir(dir).filePath(name);
        if (!QFile::exists(path))
            continue;
        // Never unloaded: Qt Multimedia keeps threads and plugins of its own.
        if (void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            if (auto fn = reinterpret_cast<NewGraphFn>(dlsym(lib, "ZevposNewMovieGraph")))
                return fn;
        tried << path + QStringLiteral(": ") + QString::fromLocal8Bit(dlerror());
    }
    qWarning().noquote() << "movie: no player module, movies stay blank:" << tried.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

std::unique_ptr<MovieGraph> NewQtMovieGraph()
{
    static const NewGraphFn make = LoadModule();
    if (make)
        if (MovieGraph* g = make())
            return std::unique_ptr<MovieGraph>(g);
    return std::make_unique<EmptyMovieGraph>();
}

/*
 * Replaces the player's movie graph through SetMovieGraphMaker: the maker set by the FakeMovies
 * constructor builds FakeMovieGraph objects that refer back to that FakeMovies. A graph keeps just
 * the streams, size and length of the file it rendered. Position, state, rate, volume and balance
 * live in the shared FakeMovies, so a test can read or set them from outside the player. The
 * FakeMovies must outlive its graphs, because even their destructor writes to calls.
 */
#pragma once
// A movie graph without decoding: the files it "has" are a table of streams and lengths; playing
// moves the position only when a test says so. Every graph made while a FakeMovies lives records
// its calls in it.
#include "ui/movie.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

struct FakeMovieFile {
    double duration = 0;
    bool audio = false;
    bool video = false;
    QSize size;
};

struct FakeMovies {
    QHash<QString, FakeMovieFile> files;
    QStringList calls;           // "render <path>", "owner WxH", "run", "pause", "stop", "still", "gone"
    QPointer<QWidget> owner;
    double position = 0;
    // 0 after RenderFile or Stop, 1 after Run, 2 after Pause.
    int16_t state = 0;
    double rate = 1;
    int32_t volume = 0, balance = 0;

    FakeMovies();
    // The maker captured this object's address, so it is taken away before that address goes
    // stale.
    ~FakeMovies() { SetMovieGraphMaker({}); }
    FakeMovies(const FakeMovies&) = delete;
    FakeMovies& operator=(const FakeMovies&) = delete;
};

class FakeMovieGraph : public MovieGraph {
public:
    explicit FakeMovieGraph(FakeMovies& w) : w_(w) {}
    ~FakeMovieGraph() override { w_.calls << QStringLiteral("gone"); }
    void RenderFile(const QString& path) override
    {
        w_.calls << QStringLiteral("render ") + path;
        // A path missing from files gives a default FakeMovieFile: length 0, no audio, no video,
        // and no error.
        file_ = w_.files.value(path);
        w_.position = 0;
        w_.state = 0;
    }
    bool HasAudio() const override { return file_.audio; }
    bool HasVideo() const override { return file_.video; }
    QSize SourceSize() const override { return file_.size; }
    void SetVideoOwner(QWidget* owner, const QRect& area) override
    {
        w_.owner = owner;
        w_.calls << QStringLiteral("owner %1x%2").arg(area.width()).arg(area.height());
    }
    void Run() override { w_.calls << QStringLiteral("run"), w_.state = 1; }
    void Pause() override { w_.calls << QStringLiteral("pause"), w_.state = 2; }
    void Stop() override { w_.calls << QStringLiteral("stop"), w_.state = 0; }
    int16_t State() const override { return w_.state; }
    double Duration() const override { return file_.duration; }
    double CurrentPosition() const override { return w_.position; }
    void SetCurrentPosition(double s) override { w_.position = s; }
    void ShowStill() override { w_.calls << QStringLiteral("still"); }
    double Rate() const override { return w_.rate; }
    void SetRate(double r) override { w_.rate = r; }
    int32_t Volume() const override { return w_.volume; }
    void SetVolume(int32_t v) override { w_.volume = v; }
    int32_t Balance() const override { return w_.balance; }
    void SetBalance(int32_t b) override { w_.balance = b; }

private:
    FakeMovies& w_;
    FakeMovieFile file_;
};

// Defined down here because make_unique needs the complete FakeMovieGraph.
inline FakeMovies::FakeMovies()
{
    SetMovieGraphMaker([this] { return std::make_unique<FakeMovieGraph>(*this); });
}

// Runs every fuzz target over each file of its seed corpus (corpus/<target>/), as libFuzzer would
// run the one input, in the normal build with its sanitizers: a crash once found and kept in a
// corpus stays fixed. Fast: no fuzzing, one call per file.
#include "fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, ZevposFuzzFunction>& FuzzTargets()
{
    static std::map<std::string, ZevposFuzzFunction> targets;
    return targets;
}

} // namespace

bool RegisterFuzzTarget(const char* name, ZevposFuzzFunction run)
{
    FuzzTargets()[name] = run;
    return true;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const auto& [name, run] : FuzzTargets()) {
        const QDir dir(root.filePath(QString::fromStdString(name)));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s: no seed corpus in %s\n", name.c_str(), qPrintable(dir.path()));
            ++failures;
            continue;
        }
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: cannot read %s\n", name.c_str(), qPrintable(file.fileName()));
                ++failures;
                continue;
            }
            const QByteArray bytes = file.readAll();
            run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        }
        std::printf("%s: %lld inputs\n", name.c_str(), static_cast<long long>(files.size()));
    }
    return failures == 0 ? 0 : 1;
}

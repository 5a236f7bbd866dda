/*
 * Runs the registered benchmarks under one QApplication, unless one of the child runs takes the
 * process first and gives its exit code.
 */
#include "bench_end.h"
#include "upload_child.h"
#include "wait_child.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (int code = 0; RunUploadTerminalChild(code))
        return code;
    if (int code = 0; RunWaitPaintChild(code))
        return code;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    RunBenchEnd();
    benchmark::Shutdown();
    return 0;
}

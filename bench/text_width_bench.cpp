#include "core/scrambler.h"
#include "core/text_width.h"

#include <benchmark/benchmark.h>

// A receipt line: goods name padded to its column, mixed Hangul and Latin.
static void BM_PadWidthReceiptLine(benchmark::State& state)
{
    const QString name = QStringLiteral("농심 신라면 120g 멀티팩 (5입) 똠양꿍");
    for (auto _ : state)
        benchmark::DoNotOptimize(PadWidth(name, 24));
}
BENCHMARK(BM_PadWidthReceiptLine);

static void BM_LeftByteReceiptLine(benchmark::State& state)
{
    const QString name = QStringLiteral("농심 신라면 120g 멀티팩 (5입) 똠양꿍");
    for (auto _ : state)
        benchmark::DoNotOptimize(LeftByte(name, 21));
}
BENCHMARK(BM_LeftByteReceiptLine);

static void BM_DecodeConnectionText(benchmark::State& state)
{
    const QString stored = EncodeText(
        QStringLiteral("server=127.0.0.1:5432;driver={PostgreSQL};uid=pos;pwd=비밀;database=store"));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeText(stored));
}
BENCHMARK(BM_DecodeConnectionText);

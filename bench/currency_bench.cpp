/*
 * Times the parsing of a fixed decimal text into Currency, using DoNotOptimize to keep the result
 * alive.
 */
#include "core/currency.h"

#include <benchmark/benchmark.h>

static void BM_CurrencyFromDecimalText(benchmark::State& state)
{
    const QString text = QStringLiteral("1234567.8912");
    for (auto _ : state)
        benchmark::DoNotOptimize(Currency::fromDecimalText(text));
}
BENCHMARK(BM_CurrencyFromDecimalText);

/*
 * Times CurNz on text, double and integer variants, and two money formatters on a ready Currency;
 * inputs are built before the loop so only the call is timed, and DoNotOptimize keeps the unused
 * result from being dropped.
 */
#include "core/values.h"

#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

void BM_CurNzText(benchmark::State& state)
{
    const QVariant v(QStringLiteral("1234567.8912"));
    for (auto _ : state)
        benchmark::DoNotOptimize(CurNz(v));
}
BENCHMARK(BM_CurNzText);

void BM_CurNzDouble(benchmark::State& state)
{
    // Same number as the text case, so the two timings differ by the variant's type alone.
    const QVariant v(1234567.8912);
    for (auto _ : state)
        benchmark::DoNotOptimize(CurNz(v));
}
BENCHMARK(BM_CurNzDouble);

void BM_CurNzInteger(benchmark::State& state)
{
    const QVariant v(qlonglong(1234567));
    for (auto _ : state)
        benchmark::DoNotOptimize(CurNz(v));
}
BENCHMARK(BM_CurNzInteger);

void BM_FmtMoney(benchmark::State& state)
{
    const Currency c = *Currency::fromDecimalText(u"-12345678901.5");
    for (auto _ : state)
        benchmark::DoNotOptimize(FmtMoney(c, 0));
}
BENCHMARK(BM_FmtMoney);

void BM_FmtMoneyDecOpt(benchmark::State& state)
{
    // Positive and shorter than BM_FmtMoney's input, so the two formatters' times are not a
    // like-for-like comparison.
    const Currency c = *Currency::fromDecimalText(u"1234567.5");
    for (auto _ : state)
        benchmark::DoNotOptimize(FmtMoneyDecOpt(c, 0));
}
BENCHMARK(BM_FmtMoneyDecOpt);

} // namespace

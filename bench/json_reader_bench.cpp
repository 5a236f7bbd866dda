// The lenient JSON reader over 1 MB of repeated misspelt literals beside 1 MB of valid JSON of the
// same size, read in turns in one run. Two malformed texts: "{k0:tx k1:tx ...}" (argument 0, a
// malformed membership reply: the first misspelt literal ends the object) and "{k0:[tx] k1:[tx]
// ...}" (argument 1: a misspelt literal ends only its own array, so every member adds an error
// line and the text is read to its end). ratio_to_valid is the malformed text's time over the
// valid text's; first_ms the first malformed reading of the run (the reader's chunks not yet
// taken: run the argument alone, first, for a reading in a fresh process); load is the machine's,
// as the figures were taken on a shared one.
#include "customer/json_reader.h"
#include "native_bare.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr qsizetype kJsonBenchSize = qsizetype(1) << 20;

QString JsonBenchRepeat(const QString& head, const QString& unit, const QString& tail)
{
    QString text = head;
    for (int i = 0; text.size() < kJsonBenchSize; ++i)
        text += unit.arg(i);
    return text + tail;
}

double JsonBenchSeconds(const QString& text)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(JsonParse(text));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_JsonMalformedLiterals(benchmark::State& state)
{
    const QString malformed = JsonBenchRepeat(
        QStringLiteral("{"), state.range(0) == 0 ? QStringLiteral("k%1:tx ") : QStringLiteral("k%1:[tx] "), QStringLiteral("}"));
    const QString valid = JsonBenchRepeat(QStringLiteral("["), QStringLiteral("{\"k%1\":true},"), QStringLiteral("{}]"));
    double malformedSecs = 0, validSecs = 0, firstSecs = -1;
    for (auto _ : state) {
        const double m = JsonBenchSeconds(malformed);
        if (firstSecs < 0)
            firstSecs = m;
        validSecs += JsonBenchSeconds(valid);
        malformedSecs += m;
        state.SetIterationTime(m);
    }
    state.counters["ratio_to_valid"] = malformedSecs / validSecs;
    state.counters["malformed_ms"] = malformedSecs * 1e3 / double(state.iterations());
    state.counters["valid_ms"] = validSecs * 1e3 / double(state.iterations());
    state.counters["first_ms"] = firstSecs * 1e3;
    state.counters["load"] = BenchLoadAverage();
}
// A fixed count of turns: the first malformed text ends at its first literal within microseconds,
// and timing by it alone would run the valid megabyte beside it millions of times.
BENCHMARK(BM_JsonMalformedLiterals)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

// The width routines on a 30-character Korean goods name, each beside ONE iconv call converting
// the same whole text (converter open, output buffer ready), timed in the same loop: batches of
// calls, one routine batch then one iconv batch (the time shown is a batch's). ratio_to_iconv is
// the routine's time over the call's, ratio_median the same for the batches' medians (steadier on
// a busy machine); routine_ns and iconv_ns are one call of each.
#include "core/cp949.h"
#include "core/scrambler.h"
#include "core/text_width.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

const QString kName = QStringLiteral("오뚜기 진라면 매운맛 멀티팩 다섯 봉지 똠양 한정 특가");
constexpr int kBatch = 64;

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct BareIconv {
    BareIconv() : out(size_t(kName.size()) * 2 + 8) {}
    ~BareIconv() { iconv_close(cd); }
    size_t run()
    {
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(kName.constData()));
        size_t inLeft = size_t(kName.size()) * 2;
        char* o = out.data();
        size_t oLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &oLeft);
        return out.size() - oLeft;
    }
    iconv_t cd = iconv_open("CP949", "UTF-16LE");
    std::vector<char> out;
};

template <typename Call>
void BesideIconv(benchmark::State& state, Call call)
{
    if (kName.size() != 30) {
        state.SkipWithError("the name is not 30 characters");
        return;
    }
    BareIconv bare;
    benchmark::DoNotOptimize(call());
    bare.run();
    std::vector<double> routine, iconvs;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(call());
        const double r = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(bare.run());
        iconvs.push_back(double(t.nsecsElapsed()) / 1e9);
        routine.push_back(r);
        state.SetIterationTime(r);
    }
    const double routineSecs = std::accumulate(routine.begin(), routine.end(), 0.0);
    const double iconvSecs = std::accumulate(iconvs.begin(), iconvs.end(), 0.0);
    if (iconvSecs > 0) {
        const double calls = double(state.iterations()) * kBatch;
        state.counters["ratio_to_iconv"] = routineSecs / iconvSecs;
        state.counters["ratio_median"] = Median(routine) / Median(iconvs);
        state.counters["routine_ns"] = routineSecs * 1e9 / calls;
        state.counters["iconv_ns"] = iconvSecs * 1e9 / calls;
    }
}

void BM_PadWidthKoreanName(benchmark::State& state)
{
    BesideIconv(state, [] { return PadWidth(kName, 40); });
}
BENCHMARK(BM_PadWidthKoreanName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LeftByteKoreanName(benchmark::State& state)
{
    BesideIconv(state, [] { return LeftByte(kName, 35); });
}
BENCHMARK(BM_LeftByteKoreanName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LenByteKoreanName(benchmark::State& state)
{
    BesideIconv(state, [] { return LenByte(kName); });
}
BENCHMARK(BM_LenByteKoreanName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ToCp949KoreanName(benchmark::State& state)
{
    BesideIconv(state, [] { return ToCp949(kName); });
}
BENCHMARK(BM_ToCp949KoreanName)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeConnectionText(benchmark::State& state)
{
    const QString stored = EncodeText(
        QStringLiteral("server=127.0.0.1:5432;driver={PostgreSQL};uid=pos;pwd=비밀;database=store"));
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeText(stored));
}
BENCHMARK(BM_DecodeConnectionText);

} // namespace

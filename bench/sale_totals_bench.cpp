// The sale totals run on every key of the sales grid: RecalcTotals over a full grid of 150 lines
// (tax-free, bundle, free-goods and deposit lines among them), and beside it, in the same loop,
// reading the same cells of the 150 rows alone. ratio_to_reading is the totals' time over the
// reading's, ratio_median the same for the medians; reading_us is one pass of the reading.
#include "core/settings.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "sale/sale_totals_calc.h"
#include "support/isolated_dirs.h"
#include "ui/grid_routines.h"

#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

void FillFullGrid(platform::SpreadGrid& g)
{
    for (int row = 1; row <= kSaleGridRows; ++row) {
        const int qty = 1 + row % 3;
        const int price = 990 + row * 7;
        const auto put = [&](int col, const QString& text) { GridSet(g, row, col, text); };
        put(ColCode, QStringLiteral("88%1").arg(10000000000LL + row));
        put(ColName, QStringLiteral("상품 %1").arg(row));
        put(ColQty, QString::number(row % 25 == 0 ? -qty : qty));
        put(ColPrice, QString::number(price));
        put(ColAmount, QString::number((row % 25 == 0 ? -qty : qty) * price - (row % 4)));
        put(ColGoodsKey, QString::number(1000 + row));
        put(ColTax, QString::number(row % 5 == 0 ? 1 : 0));
        put(ColBundleNo, QString::number(row % 10 == 0 ? 3 : 0));
        put(ColKind, QString::number(row % 30 == 0 ? 9 : 0));
        put(ColDeposit, QString::number(row % 7 == 0 ? 100 : 0));
    }
}

// The cells RecalcTotals reads, read alone.
long long ReadCells(platform::SpreadGrid& g)
{
    long long n = 0;
    for (int row = 1; row <= kSaleGridRows; ++row)
        for (int col : {ColQty, ColDeposit, ColGoodsKey, ColPrice, ColAmount, ColTax, ColBundleNo, ColKind, ColDc})
            n += GridGet(g, row, col).size();
    return n;
}

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_RecalcTotalsFullGrid(benchmark::State& state)
{
    IsolatedDirs dirs;
    PosSettings.giSetJulsa = 10;
    {
        frmMain w;
        FillFullGrid(*w.vaSpread1);
        // The first run rounds the amounts; every key after it finds them rounded.
        RecalcTotals(w, 1);
        ReadCells(*w.vaSpread1);
        std::vector<double> totals, reads;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            RecalcTotals(w, 1);
            const double s = double(t.nsecsElapsed()) / 1e9;
            t.restart();
            benchmark::DoNotOptimize(ReadCells(*w.vaSpread1));
            reads.push_back(double(t.nsecsElapsed()) / 1e9);
            totals.push_back(s);
            state.SetIterationTime(s);
        }
        const double totalSecs = std::accumulate(totals.begin(), totals.end(), 0.0);
        const double readSecs = std::accumulate(reads.begin(), reads.end(), 0.0);
        if (w.lblHabGum->text().isEmpty() || w.lblHabGum->text() == QStringLiteral("0"))
            state.SkipWithError("the totals did not come out");
        if (readSecs > 0) {
            state.counters["ratio_to_reading"] = totalSecs / readSecs;
            state.counters["ratio_median"] = Median(totals) / Median(reads);
            state.counters["reading_us"] = readSecs * 1e6 / double(state.iterations());
        }
    }
    ClearPosSettings();
}

} // namespace

BENCHMARK(BM_RecalcTotalsFullGrid)->UseManualTime()->Unit(benchmark::kMicrosecond);

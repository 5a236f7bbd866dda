#include "sale/sale_totals_calc.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "sale/work_date.h"
#include "slips/sale_records.h"
#include "ui/display_amounts.h"
#include "ui/grid_routines.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <optional>

namespace {

// The totals run on every key and look at every row of the grid. What they read of a row is kept
// until a cell of that row changes (the grid's model reports every change of a cell, and rows
// moved or replaced drop everything), so a key reads only the rows it changed.
struct CachedLine {
    TotalsLine line;
    QString dc;   // the discount cell as shown
    // What the totals made of the line, for the rounding unit and write-back it was made with.
    std::optional<TotalsLineResult> result;
    int julsa = 0;
    bool writeBack = false;
};

class TotalsLineCache : public QObject {
public:
    explicit TotalsLineCache(platform::SpreadGrid& grid) : QObject(&grid)
    {
        QAbstractItemModel* m = grid.model();
        connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            for (int r = from.row(); r <= to.row(); ++r)
                if (r >= 0 && size_t(r) < rows.size())
                    rows[size_t(r)].reset();
        });
        const auto all = [this] { clear(); };
        connect(m, &QAbstractItemModel::rowsInserted, this, all);
        connect(m, &QAbstractItemModel::rowsRemoved, this, all);
        connect(m, &QAbstractItemModel::rowsMoved, this, all);
        connect(m, &QAbstractItemModel::columnsInserted, this, all);
        connect(m, &QAbstractItemModel::columnsRemoved, this, all);
        connect(m, &QAbstractItemModel::modelReset, this, all);
        connect(m, &QAbstractItemModel::layoutChanged, this, all);
    }
    void clear() { std::fill(rows.begin(), rows.end(), std::nullopt); }
    static TotalsLineCache& of(platform::SpreadGrid& grid)
    {
        // The grid is nearly always the one of the last call.
        static QPointer<TotalsLineCache> last;
        if (last && last->parent() == &grid)
            return *last;
        for (QObject* o : grid.children())
            if (auto* c = dynamic_cast<TotalsLineCache*>(o))
                return *(last = c);
        return *(last = new TotalsLineCache(grid));
    }
    std::vector<std::optional<CachedLine>> rows;   // by 0-based row
    // The working lists of a call, kept for the next one.
    std::vector<TotalsLine> lines;
    std::vector<TotalsLineResult> results;
    std::vector<char> kept;
};

constexpr auto kChangeCaption = u"잔돈";
constexpr auto kTotalCaption = u"합계";

int LastRow(platform::SpreadGrid& grid)
{
    return std::min(grid.maxRows(), kSaleGridRows);
}

bool HoldsGoods(platform::SpreadGrid& grid, int row)
{
    return !CurNz(GridGet(grid, row, ColGoodsKey)).isZero();
}

void ShowTotals(frmMain& w, const SaleTotalsFigures& f)
{
    w.lblSuSum->setText(FmtMoney(f.itemCount(), 0));
    w.lblDCSum->setText(FmtMoney(f.discountShown(), 0));
    w.lblKongSum->setText(FmtMoney(f.supply, 0));
    w.lblNtxSum->setText(FmtMoney(f.taxFree, 0));
    w.lblBugaSum->setText(FmtMoney(f.vat, 0));
    w.lblHabGum->setText(FmtMoney(f.total, 0));
}

// The sale's only goods line is on row 1.
bool OnlyFirstRowHoldsGoods(platform::SpreadGrid& grid)
{
    if (!HoldsGoods(grid, 1))
        return false;
    for (int row = 2; row <= LastRow(grid); ++row)
        if (HoldsGoods(grid, row))
            return false;
    return true;
}

} // namespace

SaleTotalsFigures TotalsFromGrid(platform::SpreadGrid& grid, int16_t writeBack)
{
    const int rows = LastRow(grid);
    TotalsLineCache& cache = TotalsLineCache::of(grid);
    cache.rows.resize(std::size_t(std::max(rows, 0)));
    // An open editor shows text the grid's model does not hold yet: nothing is kept meanwhile.
    const bool keep = !grid.isEditing();
    if (!keep)
        cache.clear();
    std::vector<TotalsLine>& lines = cache.lines;
    lines.assign(std::size_t(rows > 0 ? rows : 0), TotalsLine{});
    for (int row = 1; row <= rows; ++row) {
        std::optional<CachedLine>& cached = cache.rows[std::size_t(row - 1)];
        if (cached) {
            lines[std::size_t(row - 1)] = cached->line;
            continue;
        }
        TotalsLine& l = lines[std::size_t(row - 1)];
        l.qty = CurNz(GridGet(grid, row, ColQty));
        l.deposit = CurNz(GridGet(grid, row, ColDeposit));
        l.goods = HoldsGoods(grid, row);
        if (l.goods) {
            l.price = CurNz(GridGet(grid, row, ColPrice));
            l.amount = CurNz(GridGet(grid, row, ColAmount));
            l.taxFree = CurNz(GridGet(grid, row, ColTax)) == Currency::fromInt(1);
            l.bundle = !CurNz(GridGet(grid, row, ColBundleNo)).isZero();
            l.freeGoods = CurNz(GridGet(grid, row, ColKind)) == Currency::fromInt(9);
        }
        if (keep)
            cached = CachedLine{l, l.goods ? GridGet(grid, row, ColDc) : QString(), std::nullopt, 0, false};
    }
    const int julsa = PosSettings.giSetJulsa;
    std::vector<TotalsLineResult>& results = cache.results;
    results.assign(lines.size(), TotalsLineResult{});
    // A result kept from an earlier call has had its cells written then (a write drops it).
    std::vector<char>& kept = cache.kept;
    kept.assign(lines.size(), 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].goods)
            continue;
        std::optional<CachedLine>& cached = cache.rows[i];
        if (cached && cached->result && cached->julsa == julsa && cached->writeBack == (writeBack == 1)) {
            results[i] = *cached->result;
            kept[i] = 1;
            continue;
        }
        results[i] = LineTotals(lines[i], julsa, writeBack == 1);
        if (cached) {
            cached->result = results[i];
            cached->julsa = julsa;
            cached->writeBack = writeBack == 1;
        }
    }
    const SaleTotalsFigures f = SumSaleTotals(lines, results, julsa);
    for (int row = 1; row <= rows; ++row) {
        if (!lines[std::size_t(row - 1)].goods || kept[std::size_t(row - 1)])
            continue;
        const TotalsLineResult& r = results[std::size_t(row - 1)];
        if (writeBack == 1 && r.rewrite)
            GridSet(grid, row, ColAmount, r.amount.toString());
        const QString dc = r.dcPercent ? r.dcPercent->toString() : QString();
        // Unchanged cells are left alone: this runs on every key.
        const std::optional<CachedLine>& cached = cache.rows[std::size_t(row - 1)];
        if (cached ? cached->dc != dc : GridGet(grid, row, ColDc) != dc)
            GridSet(grid, row, ColDc, dc);
    }
    return f;
}

void RecalcTotals(frmMain& w, int16_t writeBack)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    bool saleStarts = w.lblHabGum->text() == QStringLiteral("0");
    SaleTotalsFigures f = TotalsFromGrid(grid, writeBack);
    ShowTotals(w, f);
    if (w.Label7->text() == QString::fromUtf16(kChangeCaption))
        saleStarts = true;
    w.Label7->setText(QString::fromUtf16(kTotalCaption));
    DisplayAmounts.Total = f.total;

    if (WorkDateGuardDue()) {
        if (!WorkDateGuard(QString::fromUtf16(kGuardPrompt), QString::fromUtf16(kGuardReset)))
            w.ShowWorkDate(WorkDateValue());
        // Only the line that started the sale under the other date goes; a sale under way keeps
        // its lines. Either way the labels follow the grid as it now is.
        if (OnlyFirstRowHoldsGoods(grid)) {
            grid.setRow(1);
            grid.setCol(ColCode);
            grid.setAction(platform::SpreadGrid::ActionDeleteRow);
            grid.setRow(1);
            grid.setCol(ColCode);
            grid.setAction(platform::SpreadGrid::ActionActiveCell);
        }
        f = TotalsFromGrid(grid, writeBack);
        ShowTotals(w, f);
        DisplayAmounts.Total = f.total;
    }

    if (saleStarts && !ParseAmountDec(w.lblHabGum->text()).isZero() && !HoldsGoods(grid, 2)) {
        if (PosSettings.giSetDisp == 5) {
            DisplayAmounts.NewSale = 1;
            DisplayAmounts.Received = {};
            DisplayAmounts.Change = {};
        } else {
            SaveSetting(QStringLiteral("giSetWavStart"), QStringLiteral("1"));
            SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("1"));
            DisplayAmounts.NewSale = 0;
        }
    }
    if (GridHasLines(grid) == 0)
        SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("0"));
    w.lblSuHab->setText(FmtMoney(f.qtySum, 1));
}

bool CheckSaleTotal(frmMain& w)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    const Currency shown = ParseAmount(w.lblHabGum->text());
    if (GridHasLines(grid) == 0)
        return false;
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();
    ClearPanListTRec();
    Currency sum;
    for (int row = 1; row <= LastRow(grid); ++row)
        sum += ParseAmount(GridGet(grid, row, ColAmount));
    if (sum != shown) {
        platform::MsgBox(QString::fromUtf16(kSaleTotalMismatch), platform::vbInformation, QStringLiteral("확인요망"));
        return false;
    }
    return true;
}

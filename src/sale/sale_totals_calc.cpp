// unity: alone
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

#include <QLabel>
#include <algorithm>
#include <optional>

namespace {

// The totals run on every key. What they read of a row, what they made of it and its share of the
// sums are kept until a cell of that row changes (the grid's model reports every change of a cell;
// rows moved, added or removed drop everything): a key reads and adds up only the rows it changed.
struct CachedLine {
    TotalsLine line;
    TotalsLineResult result;
    QString dc;   // the discount cell as shown
};

class TotalsLineCache : public QObject {
public:
    explicit TotalsLineCache(platform::SpreadGrid& grid) : QObject(&grid)
    {
        platform::WatchRowChanges(
            grid.model(), this,
            [this](int first, int last) {
                for (int r = first; r <= last && std::size_t(r) < rows.size(); ++r)
                    forget(std::size_t(r));
            },
            [this] { reset(int(rows.size()), julsa, writeBack); });
    }
    static TotalsLineCache& of(platform::SpreadGrid& grid) { return platform::GridCompanion<TotalsLineCache>(grid); }
    // Nothing known of n rows, for lines made with this rounding unit and write-back.
    void reset(int n, int unit, bool back)
    {
        rows.assign(std::size_t(std::max(n, 0)), std::nullopt);
        sums = TotalsSums{};
        julsa = unit;
        writeBack = back;
        unknown.clear();
        for (int r = 0; r < n; ++r)
            unknown.push_back(r);
    }
    // Row r (0-based) changed: its share comes off the sums and it is read again next time.
    void forget(std::size_t r)
    {
        std::optional<CachedLine>& c = rows[r];
        if (!c)
            return;
        AddToSums(sums, c->line, c->result, -1);
        c.reset();
        unknown.push_back(int(r));
    }
    std::vector<std::optional<CachedLine>> rows;   // by 0-based row
    std::vector<int> unknown;                      // rows not held, each once
    TotalsSums sums;                               // of the rows held
    int julsa = 0;
    bool writeBack = false;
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
    const int rows = std::max(LastRow(grid), 0);
    const int julsa = PosSettings.giSetJulsa;
    const bool back = writeBack == 1;
    TotalsLineCache& cache = TotalsLineCache::of(grid);
    // An open editor shows text the grid's model does not hold yet: nothing is kept meanwhile.
    const bool keep = !grid.isEditing();
    if (!keep || cache.rows.size() != std::size_t(rows) || cache.julsa != julsa || cache.writeBack != back)
        cache.reset(rows, julsa, back);
    std::vector<int> fresh;
    fresh.swap(cache.unknown);
    std::sort(fresh.begin(), fresh.end());
    for (int r0 : fresh) {
        const int row = r0 + 1;
        CachedLine c;
        TotalsLine& l = c.line;
        l.qty = CurNz(GridGet(grid, row, ColQty));
        l.deposit = CurNz(GridGet(grid, row, ColDeposit));
        l.goods = HoldsGoods(grid, row);
        if (l.goods) {
            l.price = CurNz(GridGet(grid, row, ColPrice));
            l.amount = CurNz(GridGet(grid, row, ColAmount));
            l.taxFree = CurNz(GridGet(grid, row, ColTax)) == Currency::fromInt(1);
            l.bundle = !CurNz(GridGet(grid, row, ColBundleNo)).isZero();
            l.freeGoods = CurNz(GridGet(grid, row, ColKind)) == Currency::fromInt(9);
            c.result = LineTotals(l, julsa, back);
            c.dc = GridGet(grid, row, ColDc);
        }
        AddToSums(cache.sums, l, c.result, 1);
        cache.rows[std::size_t(r0)] = std::move(c);
    }
    const SaleTotalsFigures f = FinishTotals(cache.sums, julsa);
    // The cells of the lines made now (a line kept from before had them written then: a write
    // makes it read again). Each write below sends its row back to be read at the next call; the
    // writes are announced together.
    {
        platform::GridBatch writes(grid);
        for (int r0 : fresh) {
            const std::optional<CachedLine>& c = cache.rows[std::size_t(r0)];
            if (!c || !c->line.goods)
                continue;
            const int row = r0 + 1;
            const TotalsLineResult r = c->result;
            const QString shownDc = c->dc;
            if (back && r.rewrite)
                GridSet(grid, row, ColAmount, r.amount.toString());
            const QString dc = r.dcPercent ? r.dcPercent->toString() : QString();
            // Unchanged cells are left alone: this runs on every key.
            if (shownDc != dc)
                GridSet(grid, row, ColDc, dc);
        }
    }
    if (!keep)
        cache.reset(rows, julsa, back);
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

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

namespace {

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
    std::vector<TotalsLine> lines(std::size_t(rows > 0 ? rows : 0));
    for (int row = 1; row <= rows; ++row) {
        TotalsLine& l = lines[std::size_t(row - 1)];
        l.qty = CurNz(GridGet(grid, row, ColQty));
        l.deposit = CurNz(GridGet(grid, row, ColDeposit));
        l.goods = HoldsGoods(grid, row);
        if (!l.goods)
            continue;
        l.price = CurNz(GridGet(grid, row, ColPrice));
        l.amount = CurNz(GridGet(grid, row, ColAmount));
        l.taxFree = CurNz(GridGet(grid, row, ColTax)) == Currency::fromInt(1);
        l.bundle = !CurNz(GridGet(grid, row, ColBundleNo)).isZero();
        l.freeGoods = CurNz(GridGet(grid, row, ColKind)) == Currency::fromInt(9);
    }
    std::vector<TotalsLineResult> results;
    const SaleTotalsFigures f = ComputeSaleTotals(lines, PosSettings.giSetJulsa, writeBack == 1, &results);
    for (int row = 1; row <= rows; ++row) {
        if (!lines[std::size_t(row - 1)].goods)
            continue;
        const TotalsLineResult& r = results[std::size_t(row - 1)];
        if (writeBack == 1 && r.rewrite)
            GridSet(grid, row, ColAmount, r.amount.toString());
        const QString dc = r.dcPercent ? r.dcPercent->toString() : QString();
        // Unchanged cells are left alone: this runs on every key.
        if (GridGet(grid, row, ColDc) != dc)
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

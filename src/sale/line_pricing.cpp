/*
 * Turns the goods left in GdsCodeRec and GdsLookupResult into a finished grid line, so a goods
 * lookup has to come before PriceLine. PriceLine writes the goods' attributes first, since
 * FreeGoodsQuantity and the pricing rules work from the grid, then settles the unit price and the
 * amount. RecalcLine runs on later edits and reads no goods record: it relies on the kind,
 * quantity, price and amount held in the cells. The grid is therefore the state the two share, and
 * a hidden column written by one is input to the other.
 */
#include "sale/line_pricing.h"

#include "core/money_ops.h"
#include "core/session.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "platform/grid.h"
#include "sale/sale_grid.h"
#include "sale/special_prices.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/one_moa_goods.h"
#include "slips/sale_totals.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kFreeGoodsKind = 9;

// Held inside a function so that it is built at the first call, whatever the start-up order. While
// it is empty it tests false and PriceLine uses ApplySpecialPrices.
UnitPriceFn& SpecialPricesOverride()
{
    static UnitPriceFn fn;
    return fn;
}

Currency Cell(platform::SpreadGrid& grid, int row, int col)
{
    return CurNz(GridGet(grid, row, col));
}

void Put(platform::SpreadGrid& grid, int row, int col, Currency value)
{
    GridSet(grid, row, col, value.toString());
}

void Put(platform::SpreadGrid& grid, int row, int col, int value)
{
    GridSet(grid, row, col, QString::number(value));
}

// The cursor to a cell; past the last row it stays on the last row.
void MoveCursor(platform::SpreadGrid& grid, int row, int col)
{
    grid.setRow(std::min(row, grid.maxRows()));
    grid.setCol(col);
    // Acts on the row and column just set, so it has to come last; setting those two alone, as
    // SetCellColor does, leaves the cursor where it was.
    grid.setAction(platform::SpreadGrid::ActionActiveCell);
}

} // namespace

void SetSpecialPricesOverride(UnitPriceFn fn)
{
    SpecialPricesOverride() = std::move(fn);
}

// Letters follow the order of the mark calls. Tax 1, a link key and bonus points of -3 give "TC%"
// and colour the code, name and amount cells. B and % share the amount cell but exclude each other
// by sign; O colours nothing.
LineFlagsResult LineFlags(int16_t tax, Currency bundleNo, Currency linkKey, int16_t pSel3, int16_t bonusPoints,
                          bool oneMoa)
{
    LineFlagsResult f;
    const auto mark = [&f](bool on, QChar letter, int col, uint32_t colour) {
        if (!on)
            return;
        f.letters += letter;
        f.colours.emplace_back(col, colour);
    };
    mark(tax == 1, u'T', ColCode, kFlagCellColor);
    mark(!bundleNo.isZero(), u'M', ColQty, kFlagCellColor);
    mark(!linkKey.isZero(), u'C', ColName, kFlagCellColor);
    mark(pSel3 != 0, u'X', ColPrice, kFlagCellColor);
    mark(bonusPoints > 0, u'B', ColAmount, kBonusCellColor);
    mark(bonusPoints < 0, u'%', ColAmount, kBonusCellColor);
    if (oneMoa)
        f.letters += u'O';
    return f;
}

void SetCellColor(platform::SpreadGrid& grid, int row, int col, uint32_t colour, int16_t fore)
{
    grid.setRow(row);
    grid.setCol(col);
    if (fore != 0)
        grid.setForeColor(colour);
    else
        grid.setBackColor(colour);
}

void LockCell(platform::SpreadGrid& grid, int row, int col, bool locked)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setLock(locked);
}

// Adds up two sums over the grid: units on lines whose link key is this goods' key, and units
// already on free lines of the goods itself. FreeGoodsQuantityOf makes the new quantity from them
// and GcdCmsSu. Both end days of the sale window count as inside.
Currency FreeGoodsQuantity(platform::SpreadGrid& grid)
{
    const GdsCodeRow& g = GdsCodeRec;
    const QString day = FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
    if (g.GcdStdate > day || day > g.GcdEddate)
        return Currency();
    Currency bought, given;
    for (int row = 1; row <= grid.maxRows(); ++row) {
        const Currency key = Cell(grid, row, ColGoodsKey);
        if (key.isZero())
            continue;
        const Currency qty = Cell(grid, row, ColQty);
        if (Cell(grid, row, ColLinkKey) == g.GcdKey)
            bought += qty;
        // PriceLine writes the kind cell only after asking for the quantity, so a fresh row does
        // not count itself here although its goods key is already in place.
        if (Cell(grid, row, ColKind) == Currency::fromInt(kFreeGoodsKind) && key == g.GcdKey)
            given += qty;
    }
    return FreeGoodsQuantityOf(bought, given, g.GcdCmsSu);
}

void PriceLine(platform::SpreadGrid& grid, int row, Currency price)
{
    // The sale period a lookup read with the goods counts for this line only.
    struct DropPeriod {
        // Runs on each way out, the early return and an exception included.
        ~DropPeriod() { DropLookupSalePeriod(); }
    } dropPeriod;
    const GdsCodeRow& g = GdsCodeRec;
    const int32_t danga = GetRegInt(QStringLiteral("PosGdsDanga"));
    const QString barcode = g.GcdBarcode.trimmed();
    QString service;
    if (!OneMoaClientCode.isEmpty() && !barcode.isEmpty())
        service = IsOneMoaGoods(barcode);

    // The line's cells are announced together; the cursor moves once they are.
    std::optional<platform::GridBatch> cells(std::in_place, grid);
    Put(grid, row, ColCompany, g.GcdSss1);
    GridSet(grid, row, ColCode, ShownGoodsCode(barcode, g.GcdNo));
    GridSet(grid, row, ColName, ShownGoodsName(g.GcdName, g.GcdKyg));
    Put(grid, row, ColGoodsKey, g.GcdKey);
    Currency qty = Currency::fromInt(1);
    // Free goods are tested first, so return mode does not change their quantity.
    if (g.GcdSel1 == kFreeGoodsKind)
        qty = FreeGoodsQuantity(grid);
    else if (ReturnMode == 1)
        qty = Currency::fromInt(-1);
    Put(grid, row, ColQty, qty);

    const Currency bundleNo = GdsLookupResult.BssNo;
    const Currency linkKey = GdsLookupResult.CmsNo;
    Put(grid, row, ColTax, g.GcdTax);
    Put(grid, row, ColBundleNo, bundleNo);
    Put(grid, row, ColLinkKey, linkKey);
    Put(grid, row, ColKind, g.GcdSel1);
    Put(grid, row, ColPSel1, g.GcdPSel1);
    Put(grid, row, ColPSel2, g.GcdPSel2);
    Put(grid, row, ColPSel3, g.GcdPSel3);
    Put(grid, row, ColPSel4, g.GcdPSel4);
    Put(grid, row, ColGoodsNo, g.GcdNo);
    Put(grid, row, ColDeposit, g.GcdGongBng);
    const LineFlagsResult flags = LineFlags(g.GcdTax, bundleNo, linkKey, g.GcdPSel3, g.GcdSss5, !service.isEmpty());
    for (const auto& [col, colour] : flags.colours)
        SetCellColor(grid, row, col, colour, 0);
    GridSet(grid, row, ColFlags, flags.letters);
    LockCell(grid, row, ColCode, true);
    LockCell(grid, row, ColName, true);

    const Currency lineQty = Cell(grid, row, ColQty);
    Currency unit = price;
    if (unit.isZero())
        unit = SpecialPricesOverride() ? SpecialPricesOverride()(grid, row) : ApplySpecialPrices(grid, row);
    // The attributes, quantity and flags are already written at this point. The price stays
    // unlocked even when PosGdsDanga is 1, and CurrentBundleNo keeps its former value.
    if (unit.isZero()) {
        // The cashier types the price.
        cells.reset();
        MoveCursor(grid, row, ColPrice);
        return;
    }
    Put(grid, row, ColPrice, unit);
    if (danga == 1) {
        LockCell(grid, row, ColPrice, true);
        LockCell(grid, row, ColAmount, true);
    }
    // A return line of quantity -1 at 3000 gets the amount -3000.
    Put(grid, row, ColAmount, lineQty * unit);
    if (Cell(grid, row, ColKind) == Currency::fromInt(kFreeGoodsKind)) {
        LockCell(grid, row, ColQty, true);
        LockCell(grid, row, ColPrice, true);
    }
    cells.reset();
    MoveCursor(grid, row + 1, ColCode);
    CurrentBundleNo = bundleNo;
}

void RecalcLine(platform::SpreadGrid& grid, int row, Currency quantity, Currency mode)
{
    // An unknown mode becomes -1, which changes no cell and moves no cursor.
    const int m = mode == Currency() ? 0 : mode == Currency::fromInt(1) ? 1 : mode == Currency::fromInt(2) ? 2 : -1;
    const auto afterEntry = [&] {
        // Enter in the quantity or price cell: on to the amount when "PosHabMove" asks, else the next row.
        if (GetRegInt(QStringLiteral("PosHabMove")) != 0)
            MoveCursor(grid, row, ColAmount);
        else
            MoveCursor(grid, row + 1, ColCode);
        CellEditStarted = 0;
    };
    if (Cell(grid, row, ColKind) == Currency::fromInt(kFreeGoodsKind)) {
        if (m == 0 || m == 2)
            MoveCursor(grid, row + 1, ColCode);
        else if (m == 1)
            afterEntry();
        return;
    }
    if (m < 0)
        return;
    Currency q = quantity;
    // A quantity of 0 means the one in the cell. Another value is stored at once, so it stays even
    // when a missing price ends the recalculation below.
    if (!q.isZero())
        Put(grid, row, ColQty, q);
    else
        q = Cell(grid, row, ColQty);

    if (m == 0 || m == 1) {
        const Currency p = Cell(grid, row, ColPrice);
        // Leaves before afterEntry, so with no quantity or price the cursor stays and
        // CellEditStarted is not cleared.
        if (q.isZero() || p.isZero())
            return;
        Put(grid, row, ColAmount, q * p);
        // The amount is now plain quantity x price, 3 x 1500 = 4500, so an earlier discount entry
        // no longer describes it.
        GridSet(grid, row, ColDc, QString());
        if (m == 0)
            MoveCursor(grid, row + 1, ColCode);
        else
            afterEntry();
        return;
    }
    const Currency a = Cell(grid, row, ColAmount);
    if (q.isZero() || a.isZero())
        return;
    // The typed amount is kept and the price follows: 10000 over 4 units gives 2500. When the
    // division is not exact the price is rounded, and price x quantity can differ slightly from
    // the amount. The zero test above also keeps the divisor from being 0.
    Put(grid, row, ColPrice, CurDiv(a, q, kRoundHalfEven));
    GridSet(grid, row, ColDc, QString());
    MoveCursor(grid, row + 1, ColCode);
}

/*
 * Opens the goods registration window for a sale line with the scanner off, then, after a save,
 * sends the line's code through SaleKeyDown as an Enter. Order matters: LineValuesBefore takes the
 * old quantity, price and amount before the line is re-entered, and the audit row is written after
 * it.
 */
#include "sale/goods_edit.h"

#include "core/values.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/key_steps.h"
#include "sale/sale_grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "ui/grid_routines.h"

QString ReentryCode(const QString& codeCell, const QString& goodsNo)
{
    const QString code = codeCell.trimmed();
    const Currency no = CurNz(goodsNo);
    // Pads just a code equal to the goods number and shorter than ten characters: "1234" becomes
    // "0000001234", whose length EnterGoodsCode routes to the goods-number lookup. A real barcode
    // stays as it is.
    if (code.isEmpty() || no.isZero() || code.size() >= 10 || code != no.toString())
        return code;
    return code.rightJustified(10, QLatin1Char('0'));
}

void EditLineGoods(frmMain& w, int row, int col)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    HelpParams.Key = CurNz(GridGet(grid, row, col));
    w.ScanTimerOff();
    w.ScannerPortClose();
    const bool shown = ShowModalWindow(QStringLiteral("GdsEditFrm"), &w);
    w.ScannerPortOpen();
    w.ScanTimerOn();

    const int r = grid.activeRow();
    if (!shown || HelpParams.Result != 1)
        return;
    LineValuesBefore = {CurNz(GridGet(grid, r, ColQty)), CurNz(GridGet(grid, r, ColPrice)),
                        CurNz(GridGet(grid, r, ColAmount))};
    GridSet(grid, r, ColGoodsKey, QStringLiteral("0"));
    SetGridCell(grid, r, ColCode, platform::SpreadGrid::ActionActiveCell);
    // Goods without a barcode show their number, which the dispatcher would take for a quantity.
    GridSet(grid, r, ColCode, ReentryCode(GridGet(grid, r, ColCode), GridGet(grid, r, ColGoodsNo)));
    int key = 13;
    int shift = 0;
    SaleKeyDown(key, shift);
    WritePosLog(r, kLogLineChanged, salekeys::LineChangeText(grid, r));
}

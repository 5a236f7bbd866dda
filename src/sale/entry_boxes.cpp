/*
 * Serves two small entry panels over the grid, one for the goods-edit password and one for
 * hand-scanned codes. Both open through ShowPanel and give the focus back to the grid when done. A
 * scanned code travels through EnterGridCode into the grid's key handler, while a matching
 * password calls the installed goods-edit function.
 */
#include "sale/entry_boxes.h"

#include "db/db_settings.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/text_date_routines.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// The function-local static is built at first use, so an opener can be installed at any point of
// start-up.
GoodsEditFn& GoodsEditOpener()
{
    static GoodsEditFn fn;
    return fn;
}

void ShowPanel(QGroupBox* panel, QLineEdit* box)
{
    box->clear();
    panel->show();
    panel->raise();
    box->setFocus();
}

} // namespace

void SetGoodsEditOpener(GoodsEditFn fn) { GoodsEditOpener() = std::move(fn); }

void EnterGridCode(platform::SpreadGrid& grid, const QString& code)
{
    const int row = grid.activeRow();
    if (row < 1)
        return;
    // Makes the code cell the active one first, because setValue writes to the grid's current
    // cell.
    SetGridCell(grid, row, ColCode, platform::SpreadGrid::ActionActiveCell);
    grid.setValue(code);
    int keyCode = platform::vbKeyReturn;
    int shift = 0;
    SaleKeyDown(keyCode, shift);
}

void OpenGoodsPassword(frmMain& w) { ShowPanel(w.fraNumber, w.txtNumber); }

void OpenHandScanner(frmMain& w) { ShowPanel(w.BarScanFme, w.BarScanTxt); }

void GoodsPasswordKeyDown(frmMain& w, int keyCode)
{
    if (keyCode == platform::vbKeyReturn) {
        const QString password = GetRegChar(QStringLiteral("PosGdsPass"));
        GdsPassEntered = w.txtNumber->text();
        // The opener is tested as well, since calling an empty std::function throws. A wrong
        // password closes the panel without a message.
        if (password == GdsPassEntered && GoodsEditOpener())
            GoodsEditOpener()(w.vaSpread1->activeRow(), ColGoodsKey);
        w.fraNumber->hide();
    } else if (keyCode == platform::vbKeyEscape) {
        w.fraNumber->hide();
    } else {
        return;
    }
    w.FocusGrid();
}

bool HandScannerKeyDown(frmMain& w, int keyCode)
{
    using namespace platform;
    if (keyCode == vbKeyReturn) {
        const QString digits = KeepDigits(w.BarScanTxt->text().trimmed(), 0);
        // "12-345" keeps five digits and is dropped silently; "12-3456" keeps six and is entered.
        if (digits.size() >= kHandScanMinDigits)
            EnterGridCode(*w.vaSpread1, digits);
    }
    const bool leaves = keyCode == vbKeyReturn || keyCode == vbKeyTab || keyCode == vbKeyEscape
                        || keyCode == vbKeyUp || keyCode == vbKeyDown || (keyCode >= vbKeyF1 && keyCode <= vbKeyF12);
    // Comes after the code was dispatched, so the focus moves only once the handler has finished.
    if (leaves)
        w.FocusGrid();
    return leaves;
}

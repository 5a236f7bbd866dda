// unity: alone
#include "sale/line_keys.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/account_panel.h"
#include "sale/customer_panel.h"
#include "sale/entry_boxes.h"
#include "sale/frm_main.h"
#include "sale/goods_edit.h"
#include "sale/holds.h"
#include "sale/key_steps.h"
#include "sale/line_pricing.h"
#include "sale/price_memory.h"
#include "sale/recall_panels.h"
#include "sale/sale_clear.h"
#include "sale/sale_grid.h"
#include "sale/sale_keys.h"
#include "sale/whole_sale_dc.h"
#include "screen/modal_windows.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/preset_cht.h"
#include "ui/device_routines.h"
#include "ui/grid_routines.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace salekeys;
using namespace platform;

namespace {

// The range test lets callers ask about a neighbouring row without checking first: PercentOff on
// row 1 asks about row 0 and gets false.
bool HoldsGoods(SpreadGrid& grid, int row)
{
    if (row < 1 || row > kSaleGridRows)
        return false;
    return !CurNz(GridGet(grid, row, ColGoodsKey)).isZero();
}

void MoveTo(SpreadGrid& grid, int row, int col) { Skip([&] { SetGridCell(grid, row, col, SpreadGrid::ActionActiveCell); }); }

// The cursor goes back to the same row number, which after the deletion holds what stood below.
// The move is a step of its own, so it is tried even when the deletion failed.
void DeleteRow(SpreadGrid& grid, int row)
{
    Skip([&] { SetGridCell(grid, row, ColCode, SpreadGrid::ActionDeleteRow); });
    MoveTo(grid, row, ColCode);
}

// Enter in the quantity (3), price (4) or amount (5) cell.
void ConfirmLineValue(frmMain& w, const SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    const int r = ev.row;
    if (ev.col == ColQty || ev.col == ColPrice) {
        // Passes 1 after a typed quantity or price, and 2 further down after a typed amount. It
        // has to run before LogLineChanged, which reads the new values from the cells.
        Skip([&] { RecalcLine(grid, r, Currency(), Currency::fromInt(1)); });
        if (ev.col == ColQty) {
            Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, r, ColBundleNo)); });
            Skip([&] { LogLineChanged(grid, r); });
            // FirstFreeRow gives no positive row on a full grid; the cursor then stays where it
            // is.
            if (const int free = FirstFreeRow(grid); free > 0)
                MoveTo(grid, free, ColCode);
            return;
        }
        // Read once, after the recalculation, and used for both the goods record and the account's
        // price memory below.
        const Currency key = CurNz(GridGet(grid, r, ColGoodsKey));
        const Currency price = CurNz(GridGet(grid, r, ColPrice));
        // Goods of the store's own "88" codes registered without a price take the first price typed.
        Skip([&] {
            const Recordset rs = MainConn.query(QStringLiteral("Select GcdBarCode, GcdMech From GdsCode Where GcdKey=?"),
                                                {key});
            // A code starting with "88" and priced 0 takes a typed 1500 as its GcdMech; at the
            // next sale the stored 1500 is no longer zero, so another typed price leaves the
            // record alone.
            if (!rs.eof() && rs.getMoney(1).isZero() && StrNz(rs.value(0)).startsWith(u"88"))
                MainConn.execute(QStringLiteral("Update GdsCode Set GcdMech=? Where GcdKey=?"), {price, key});
        });
        // A step of its own, so a failed goods update does not keep the account price from being
        // remembered.
        Skip([&] {
            if (RemembersAccountPrice(w.Combo1->currentIndex()))
                WriteTrsPris(key, price);
        });
        Skip([&] { LogLineChanged(grid, r); });
        Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, r, ColBundleNo)); });
        return;
    }
    if (ev.col == ColAmount) {
        Skip([&] { RecalcLine(grid, r, Currency(), Currency::fromInt(2)); });
        Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, r, ColBundleNo)); });
        Skip([&] { LogLineChanged(grid, r); });
        if (const int free = FirstFreeRow(grid); free > 0)
            MoveTo(grid, free, ColCode);
    }
}

// "=" and ".": zeros added to the number being typed.
void AppendZeros(frmMain& w, const SaleKeyEvent& ev, const QString& zeros)
{
    SpreadGrid& grid = *w.vaSpread1;
    // Zeros are refused in the quantity cell on every keyboard. Keyboard types 1 and 4 take them
    // only in the price and amount cells, the others in the code cell as well.
    if (ev.col == ColQty)
        return;
    if (ev.col != ColPrice && ev.col != ColAmount && (PosSettings.giSetKey == 1 || PosSettings.giSetKey == 4))
        return;
    Skip([&] {
        // Row and column come first, because lock, text and value all speak of the cell selected
        // here. With 15 typed in the price cell, "=" makes 1500 and "." makes 15000; a locked
        // price or amount cell stays as it is.
        grid.setRow(ev.row);
        grid.setCol(ev.col);
        if ((ev.col == ColPrice || ev.col == ColAmount) && grid.lock())
            return;
        // An open editor holds what the cashier has typed so far.
        const QString typed = grid.isEditing() ? grid.text() : grid.value();
        grid.setEditText(typed + zeros);
    });
}

// F1: the quick goods search and what it picked.
void GoodsLookup(frmMain& w)
{
    SpreadGrid& grid = *w.vaSpread1;
    Skip([&] { w.CheckOnline(); });
    // Emptied before the window opens, so a result left by an earlier window is not taken for a
    // pick when the cashier closes this one without choosing.
    HelpParams.Result = 0;
    ScannerOff(w);
    Skip([&] { ShowModalWindow(QStringLiteral("frmGdsHelp"), &w); });
    ScannerOn(w);
    // Enters a code as if it had been typed in the first free row. On a full grid the pick is
    // dropped.
    const auto toFreeRow = [&](const QString& code) {
        if (const int free = FirstFreeRow(grid); free > 0)
            Skip([&] { DispatchCode(w, free, code); });
    };
    if (!GdsQuickResult.QuickCode.isEmpty()) {
        // Copied and emptied before the nested dispatch, so the next F1 cannot enter the same code
        // again. A quick code goes before QuickKind, which is looked at only without one.
        const QString code = GdsQuickResult.QuickCode;
        GdsQuickResult.QuickCode.clear();
        toFreeRow(code);
    } else if (GdsQuickResult.QuickKind > 0 && HelpParams.Result == 1) {
        switch (GdsQuickResult.QuickKind) {
        case 1:
        case 2:
            // The goods lookup's pick: its barcode, or its ten-digit number when it has none.
            toFreeRow(HelpParams.GdsBarCode);
            break;
        case 3:
            Skip([&] {
                // Setting the text does not run the leave handler, so it is called by hand. The
                // price level follows after it, so the picked level has the last word; level 0
                // means no selection (-1) and no click handler.
                w.txtTrsNo->setText(HelpParams.Number.toString().trimmed());
                w.txtTrsNo_LostFocus();
                w.Combo1->setCurrentIndex(PickedPriceLevel == 0 ? -1 : PickedPriceLevel);
                if (PickedPriceLevel != 0)
                    w.Combo1_Click();
            });
            break;
        case 4:
            toFreeRow(HelpParams.CstBarcode);
            break;
        default:
            break;
        }
    }
}

// F2: the sale's customer dropped, or the customer search opened.
void CustomerKey(frmMain& w, SaleKeyEvent& ev)
{
    Skip([&] { w.CheckOnline(); });
    Skip([&] { screenExchange().CheckCustomerServerOnline(); });
    // Dropping the customer leaves endNow alone, so the common ending works out the totals again
    // without the customer. Opening the search sets it, and the key ends there.
    if (!CurrentCstRec.CcdKey.isZero()) {
        Skip([&] { ClearCstPanel(w, 0); });
        return;
    }
    Skip([&] { w.ScanTimerOff(); });
    Skip([&] { OpenCstSearch(w); });
    Skip([&] { w.ScanTimerOn(); });
    ev.endNow = true;
}

// F3: the account lookup from the walk-in account, or back to the walk-in account.
void AccountKey(frmMain& w)
{
    SpreadGrid& grid = *w.vaSpread1;
    Skip([&] { w.CheckOnline(); });
    const QString walkIn = QString::number(kWalkInAccountNo);
    // From the walk-in account the lookup is started by writing code 2800 in the first free row; a
    // full grid does nothing. From another account the key only goes back to the walk-in number
    // and hides the account panel.
    if (w.txtTrsNo->text().trimmed() == walkIn) {
        const int free = FirstFreeRow(grid);
        if (free == 0)
            return;
        MoveTo(grid, free, ColCode);
        Skip([&] { GridSet(grid, free, ColCode, QStringLiteral("2800")); });
        // Enter comes as a key of its own, after this event has ended.
        QCoreApplication::postEvent(&grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                         QStringLiteral("\r")));
        return;
    }
    Skip([&] {
        w.txtTrsNo->setText(walkIn);
        w.txtTrsNo_LostFocus();
    });
    w.frmTrsMast->hide();
}

// F4 and PgUp: a printing window when the terminal has a receipt printer.
void PrintWindow(frmMain& w, const QString& name, bool clearsResult)
{
    Skip([&] { w.CheckOnline(); });
    ScannerOff(w);
    if (PosSettings.giSetPrint != 0) {
        // Only F4 asks for this; PgUp leaves HelpParams.Result as it was.
        if (clearsResult)
            HelpParams.Result = 0;
        Skip([&] { ShowModalWindow(name, &w); });
    }
    ScannerOn(w);
}

// F5: the goods edit of the line (behind its password when the store asks), or on an empty row
// the customer points window.
void GoodsEditOrPoints(frmMain& w, SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    const int active = grid.activeRow();
    if (HoldsGoods(grid, active)) {
        Skip([&] { w.CheckOnline(); });
        if (PosOnLineMode != 1)
            return;
        // Starts at -1, so a setting that cannot be read neither edits nor asks. Mode 0 opens the
        // edit at once, 2 asks for the password each time, and 3 asks only while GdsPassEntered
        // differs from the stored password.
        int32_t mode = -1;
        Skip([&] { mode = GetRegInt(QStringLiteral("PosGdsUpdate")); });
        bool asks = mode == 2;
        if (mode == 3) {
            QString password;
            Skip([&] { password = GetRegChar(QStringLiteral("PosGdsPass")); });
            asks = GdsPassEntered != password;
        }
        if (mode == 0 || (mode == 3 && !asks)) {
            Skip([&] { EditLineGoods(w, active, ColGoodsKey); });
        } else if (asks) {
            OpenGoodsPassword(w);
            ev.endNow = true;
        }
        return;
    }
    // Here a setting that cannot be read counts as 0, which lets the points window open; another
    // value turns it off.
    int32_t noPoints = 0;
    Skip([&] { noPoints = GetRegInt(QStringLiteral("PosCstJumsuUp")); });
    if (noPoints != 0 || PosOnLineMode != 1)
        return;
    HelpParams.Result = 0;
    ScannerOff(w);
    // Only states 0 and 2 open the window, and CstPaddMode tells it which of them holds. In other
    // states Result stays 0, so the customer panel is not cleared below.
    if (CstServerState == 0 || CstServerState == 2) {
        CstPaddMode = CstServerState == 2 ? 1 : 0;
        ScannedReceiptNo.clear();
        Skip([&] { ShowModalWindow(QStringLiteral("CstPaddFrm"), &w); });
    }
    ScannerOn(w);
    if (HelpParams.Result == 1)
        Skip([&] { ClearCstPanel(w, 0); });
}

// F6: to the price cell of this line, or of the line above from an empty row.
void ToPriceCell(frmMain& w, const SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    Skip([&] { w.CheckOnline(); });
    // With the cursor on empty row 5 and goods in row 4, the price cell of row 4 is the target.
    // When neither row holds goods, target stays 0 and the cursor does not move.
    int target = 0;
    if (HoldsGoods(grid, ev.row))
        target = ev.row;
    else if (ev.row >= 2 && HoldsGoods(grid, ev.row - 1))
        target = ev.row - 1;
    if (target == 0)
        return;
    MoveTo(grid, target, ColPrice);
    CellEditStarted = 0;
}

// F7: the percentage typed in this row's code cell off the line above.
void PercentOff(frmMain& w, SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    const int r = ev.row;
    Skip([&] { w.CheckOnline(); });
    if (HoldsGoods(grid, r - 1)) {
        const Currency p = CurNz(GridGet(grid, r, ColCode));
        // With no percentage typed there is nothing to take off: the key ends without touching a
        // row and without the common ending.
        if (p.isZero()) {
            ev.endNow = true;
            return;
        }
        if (p < Currency() || p > Currency::fromInt(99)) {
            DeleteRow(grid, r);
            ev.endNow = true;
            return;
        }
        // 10 typed under a line of 12,340 without a discount: 11,106, rounded down to tens, so
        // 11,100 goes into that line's amount cell. The common ending then takes it into the
        // totals.
        Skip([&] {
            const Currency amount =
                PercentOffAmount(CurNz(GridGet(grid, r - 1, ColAmount)), CurNz(GridGet(grid, r - 1, ColPrice)),
                                 CurNz(GridGet(grid, r - 1, ColQty)), CurNz(GridGet(grid, r - 1, ColDc)), p);
            GridSet(grid, r - 1, ColAmount, amount.toString());
        });
    }
    // Takes the typed percentage away with its row, so it is not left behind as a goods code. This
    // also happens when the line above held no goods and nothing was taken off.
    if (!HoldsGoods(grid, r))
        DeleteRow(grid, r);
}

// F9: line R deleted; with the last line gone, the first mark of where the sale came from goes.
void DeleteLine(frmMain& w, const SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    const int r = ev.row;
    Skip([&] { w.CheckOnline(); });
    if (r == 0)
        return;
    // The audit text and the bundle number are both read from the cells, so they have to be taken
    // before the row is gone.
    Skip([&] { LogLineDeleted(grid, r); });
    Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, r, ColBundleNo)); });
    DeleteRow(grid, r);
    if (GridHasLines(grid))
        return;
    // Reached only when no line is left. The chain stops at the first mark found: held sale, then
    // delivery hold, then preset, then card approval. Each branch empties its records and turns
    // its label white together, so the label keeps telling the truth about the records.
    if (WatChitRec.WctChtNo != 0) {
        ClearWatChitRec();
        ClearWatGodsRec();
        ClearWatChitTRec();
        ClearWatGodsTRec();
        SetBackColor(w.lblWait, kWinWhite);
        Skip([&] { ClearCstPanel(w, 0); });
    } else if (BdlChitRec.BctChtNo != 0) {
        ClearBdlChitRec();
        ClearBdlGodsRec();
        SetBackColor(w.lblBdl, kWinWhite);
        Skip([&] { ClearCstPanel(w, 0); });
    } else if (PresetChtFlag == 1 && PresetChtNo != 0) {
        PresetChtFlag = 0;
        PresetChtNo = 0;
        SetBackColor(w.lblOiip, kWinWhite);
    } else if (!CardApprovalResult.ApprovalNo.isEmpty() && !CardApprovalResult.ApprovalDate.isEmpty()) {
        ClearCardResult();
        SetBackColor(w.lblCard, kWinWhite);
    }
}

// F10: the line above deleted; with the last line gone the sale forgets where it came from.
void DeleteLineAbove(frmMain& w, const SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    const int r = ev.row - 1;
    Skip([&] { w.CheckOnline(); });
    if (r < 1)
        return;
    Skip([&] { LogLineDeleted(grid, r); });
    Skip([&] { CurrentBundleNo = CurNz(GridGet(grid, r, ColBundleNo)); });
    DeleteRow(grid, r);
    if (GridHasLines(grid))
        return;
    // Unlike DeleteLine, which drops one mark, this resets the work mode and the hold state as a
    // whole.
    Skip([&] { SetWorkMode(w, 0); });
    Skip([&] { ClearHoldState(w); });
}

// F11: the approval-number recall through code 6000 in the first free row.
void ApprovalRecall(frmMain& w, SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    Skip([&] { w.CheckOnline(); });
    const int free = FirstFreeRow(grid);
    if (free == 0)
        return;
    // Set only once a free row is found: the nested Enter runs its own common ending, so this key
    // must not run a second one on the old row. On a full grid the flag stays off and the key ends
    // the usual way.
    ev.endNow = true;
    Skip([&] { DispatchCode(w, free, QStringLiteral("6000")); });
}

// Del: the modify panel, with the cancel option chosen.
void ModifyPanel(frmMain& w, SaleKeyEvent& ev)
{
    // Only the timer stops here, the port stays open. The code cell is emptied so that a
    // half-typed code does not wait behind the panel, and the focus moves last, after
    // OpenModifyPanel has run.
    Skip([&] { w.ScanTimerOff(); });
    ClearCode(w, ev.row);
    w.ChtWrite0Opt->setChecked(true);
    Skip([&] { OpenModifyPanel(w); });
    Skip([&] { w.ScanTimerOn(); });
    w.txtChtNoX->setFocus();
    ev.endNow = true;
}

} // namespace

Currency PercentOffAmount(Currency amount, Currency price, Currency qty, Currency dc, Currency percent)
{
    // On a line that already has a discount the percentage is taken from price times quantity, so
    // discounts do not pile up: 3 at 1,000, already cut to 2,700, gives 2,700 again at 10 percent,
    // not 2,430.
    const Currency base = dc.isZero() ? amount : price * qty;
    // Raw 100 is 0.01, as Currency keeps four decimals; 15 percent off gives 85 * 0.01 = 0.85.
    const Currency factor = (Currency::fromInt(100) - percent) * Currency::fromRaw(100);   // / 100
    // The fraction is dropped before the conversion, which would otherwise round: 11,109.9 must
    // end as 11,100, but rounded to 11,110 first it would stay there.
    const Currency cut = (base * factor).truncate();
    // Int(cut / 10) * 10: toward minus infinity.
    const int64_t whole = cut.toInt64HalfEven();
    // C++ division goes toward zero, so a negative amount needs one step more: -1,035 gives -103
    // with remainder -5, becomes -104, and ends as -1,040.
    int64_t tens = whole / 10;
    if (whole % 10 != 0 && whole < 0)
        --tens;
    return Currency::fromInt(tens * 10);
}

// ev.handled comes in as 1 from Dispatch; keys that do nothing to the sale set it back to 0, and
// RecalcTotals is given the result. A branch that sets endNow leaves out the common ending.
void RunLineKey(frmMain& w, SaleKeyEvent& ev)
{
    SpreadGrid& grid = *w.vaSpread1;
    switch (ev.key) {
    case vbKeyReturn:
        ConfirmLineValue(w, ev);
        break;
    case vbKeyOemPlus:
        AppendZeros(w, ev, QStringLiteral("00"));
        ev.handled = 0;
        break;
    case vbKeyOemPeriod:
        AppendZeros(w, ev, QStringLiteral("000"));
        ev.handled = 0;
        break;
    case vbKeyDown:
    case vbKeyUp: {
        Skip([&] { w.CheckOnline(); });
        // In the quantity and price cells the arrows do not leave the line. From other columns
        // they go to the code cell one row up or down, and stop at the first and last row.
        if (ev.col == ColQty || ev.col == ColPrice)
            break;
        const int to = ev.row + (ev.key == vbKeyDown ? 1 : -1);
        if (to >= 1 && to <= kSaleGridRows)
            MoveTo(grid, to, ColCode);
        break;
    }
    // These need a case of their own although nothing is done: default would set handled to 0.
    case vbKeyLeft:
    case vbKeyRight:
    case vbKeyBack:
    case vbKeyTab:
        break;
    case vbKeyF1:
        GoodsLookup(w);
        // A pick has already run through a nested dispatch with its own common ending, and ev.row
        // still names the row from before the search.
        ev.endNow = true;
        break;
    case vbKeyF2:
        CustomerKey(w, ev);
        break;
    case vbKeyF3:
        AccountKey(w);
        break;
    case vbKeyF4:
        PrintWindow(w, QStringLiteral("frmBaDalPrint"), true);
        break;
    case vbKeyF5:
        GoodsEditOrPoints(w, ev);
        break;
    case vbKeyF6:
        ToPriceCell(w, ev);
        break;
    case vbKeyF7:
        PercentOff(w, ev);
        break;
    case vbKeyF8:
        Skip([&] { w.CheckOnline(); });
        // The key press is logged whether or not the drawer opens; only giSetDraw 2 opens it.
        Skip([&] { WritePosLog(ev.row, kLogDrawerKey); });
        if (PosSettings.giSetDraw == 2)
            Skip([&] { OpenDrawer(); });
        break;
    case vbKeyF9:
        DeleteLine(w, ev);
        break;
    case vbKeyF10:
        DeleteLineAbove(w, ev);
        break;
    case vbKeyF11:
        ApprovalRecall(w, ev);
        break;
    case vbKeyF12:
        Skip([&] { w.CheckOnline(); });
        // The label colour is taken from the new ReturnMode and not switched by itself, so the two
        // cannot drift apart here.
        ReturnMode = ReturnMode == 1 ? 0 : 1;
        SetBackColor(w.lblBanKey, ReturnMode == 1 ? kReturnMarkColor : kWinWhite);
        break;
    case vbKeyEnd:
        Skip([&] { ApplyAllDc(grid, 0); });
        break;
    case vbKeyHome:
        Skip([&] { ApplyAllDc(grid, 1); });
        break;
    case vbKeyPageUp:
        PrintWindow(w, QStringLiteral("frmSpeedPrint"), false);
        break;
    case vbKeyPageDown:
        // Wrapped as a whole, so a failure that gets out of the hold still lets the common ending
        // run on whatever the grid then holds; Esc below does the same.
        Skip([&] { HoldFromGrid(w, ev.col); });
        break;
    case vbKeyEscape:
        Skip([&] { EscFromGrid(w, ev.col); });
        break;
    case vbKeyDelete:
        ModifyPanel(w, ev);
        break;
    default:
        ev.handled = 0;
        break;
    }
}

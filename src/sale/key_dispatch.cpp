/*
 * Turns the keys pressed in the sales grid into steps of the sale. SaleKeyDown finds the loaded
 * screen and runs Dispatch, which takes the active cell into one SaleKeyEvent and sends it down
 * the shortcut, Enter or line-key road. The roads report back through that event: handled goes on
 * to RecalcTotals, and endNow leaves out CommonEnding, where the key is swallowed and bundle
 * rules, totals and customer display catch up with the lines. SaleKeyPress works on the typed
 * character and has its own, shorter pricing road for shortcut letters.
 */
#include "sale/key_dispatch.h"

#include "core/settings.h"
#include "core/values.h"
#include "exchange/screen_exchange.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/bundle_rules.h"
#include "sale/entry_boxes.h"
#include "sale/frm_main.h"
#include "sale/goods_entry.h"
#include "sale/holds.h"
#include "sale/line_pricing.h"
#include "sale/sale_grid.h"
#include "sale/sale_settings.h"
#include "sale/sale_totals_calc.h"
#include "screen/screen_state.h"
#include "slips/goods_lookup.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

using namespace platform;

// The static lives inside the function, so it is built on first use whatever the order of
// start-up. An empty function means that the real dispatcher runs.
SaleKeyDownFn& Override()
{
    static SaleKeyDownFn fn;
    return fn;
}

SaleKeyRoute& LineKeyOverride()
{
    static SaleKeyRoute fn;
    return fn;
}

SaleKeyRoute& CommandCodeOverride()
{
    static SaleKeyRoute fn;
    return fn;
}

frmMain* Screen() { return qobject_cast<frmMain*>(MainForm()); }

bool IsDigitKey(int k) { return (k >= vbKey0 && k <= vbKey9) || (k >= vbKeyNumpad0 && k <= vbKeyNumpad9); }

bool HoldsGoods(SpreadGrid& grid, int row) { return !CurNz(GridGet(grid, row, ColGoodsKey)).isZero(); }

// The bundle rules and the totals follow the lines while the screen shows a sale total.
bool TotalsFollow(frmMain& w)
{
    // The label test keeps the totals going after the last line is deleted: GridHasLines is then
    // 0, but the caption still stands for a total that has to be worked out again.
    return GridHasLines(*w.vaSpread1) != 0 || w.Label7->text() == u"합계";
}

// Keyboard type 1 lays some function keys elsewhere. False when the key is F10, which types a
// minus instead.
bool TranslateType1(int& k, int& s)
{
    // One else-if chain, so a key is translated once: Shift+F2 becomes F6 and stops there, it does
    // not go on to F9. The shifted keys also lose their shift, because Dispatch takes a key with a
    // shift state for a goods shortcut.
    if (s == 0 && k == vbKeyF4)
        k = vbKeyF8;
    else if (s == 0 && k == vbKeyF6)
        k = vbKeyF9;
    else if (s == 0 && k == vbKeyF7)
        k = vbKeyF10;
    else if (s == vbShiftMask && k == vbKeyF1)
        k = vbKeyF11, s = 0;
    else if (s == vbShiftMask && k == vbKeyF2)
        k = vbKeyF6, s = 0;
    else if (s == vbShiftMask && k == vbKeyF6)
        k = vbKeyF7, s = 0;
    else if (s == 0 && k == vbKeyF10)
        return false;
    return true;
}

// A minus typed into the grid, as if the cashier had pressed the key.
void TypeMinus(SpreadGrid& grid)
{
    // Posted, not sent: the grid gets the minus only after the present handler has returned. Qt's
    // event queue owns the event and deletes it.
    QCoreApplication::postEvent(&grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-")));
}

// Bundle rules, totals and the customer display after every key.
void CommonEnding(frmMain& w, const SaleKeyEvent& ev, int& keyCode, int& shift)
{
    // Zeroed before the steps below, so the key is swallowed whatever becomes of them. The roads
    // are not affected, since ev carries its own copy of key and shift.
    keyCode = 0;
    shift = 0;
    SpreadGrid& grid = *w.vaSpread1;
    if (TotalsFollow(w)) {
        // skipBundle leaves out the bundle rules only. The totals come second, so they are worked
        // out from the lines as the rules left them.
        if (!ev.skipBundle)
            SkipStep([&] { ApplyBundleRules(grid); });
        SkipStep([&] { RecalcTotals(w, ev.handled); });
    }
    const int r = ev.row;
    SkipStep([&] {
        if (r >= 1 && r < kSaleGridRows && HoldsGoods(grid, r) && !CurNz(GridGet(grid, r, ColAmount)).isZero())
            DisplayLines(w.ports.MSComm1, grid, r);
        else if (r >= 2)
            DisplayLines(w.ports.MSComm1, grid, r - 1);
    });
}

// A modified key stands for the goods of its shortcut key (keyboard types 1, 3 and 4).
void ShortcutKeyDown(frmMain& w, SaleKeyEvent& ev)
{
    const int16_t type = PosSettings.giSetKey;
    if (type != 1 && type != 3 && type != 4)
        return;
    const int k = ev.key, s = ev.shift;
    // Pressing Shift, Ctrl or Alt alone also raises a key-down. Without this test the modifier
    // itself would be looked up as a shortcut, and its failure would clear the code cell.
    if ((k == vbKeyShift && s == vbShiftMask) || (k == vbKeyControl && s == vbCtrlMask) || (k == vbKeyMenu && s == vbAltMask))
        return;
    SpreadGrid& grid = *w.vaSpread1;
    if (ev.row < 1 || HoldsGoods(grid, ev.row))
        return;
    SkipStep([&] { w.CheckOnline(); });
    SkipStep([&] { KeepSaleSettings(grid); });
    // Stays 0 when the lookup fails, so a failed lookup ends like an unknown key: code cell
    // emptied, cursor back on it.
    int32_t n = 0;
    SkipStep([&] { n = FindGoodsByKeyValue(k, int16_t(s)); });
    if (n != 0) {
        // No audit row on this road.
        SkipStep([&] { PriceLine(grid, ev.row, Currency()); });
        ev.handled = 1;
    } else {
        SkipStep([&] { SetGridCell(grid, ev.row, ColCode, SpreadGrid::ActionClearText); });
        SkipStep([&] { SetGridCell(grid, ev.row, ColCode, SpreadGrid::ActionActiveCell); });
    }
}

// The row decides before the column does: an empty code cell means payment, a code cell with goods
// opens the line for editing, one without goods is a code to look up, and the value cells go to
// the line keys.
void EnterKey(frmMain& w, SaleKeyEvent& ev)
{
    // Every Enter probes the main connection, unless it answered a moment ago: then the lookup
    // that follows is the probe.
    SkipStep([&] {
        if (!MainConnFresh())
            w.CheckOnline();
    });
    SpreadGrid& grid = *w.vaSpread1;
    const int r = ev.row;
    if (r < 1)
        return;
    // Holds in every column, so Enter in the price cell of an empty row also starts payment. Goods
    // on the last row pay as well, as there is no row after it to go on with.
    if (GridGet(grid, r, ColCode).isEmpty() || (r == kSaleGridRows && !GridGet(grid, r, ColGoodsKey).isEmpty())) {
        SkipStep([&] { PayFromGrid(w); });
        return;
    }
    switch (ev.col) {
    case ColCode:
        if (HoldsGoods(grid, r)) {
            // The line opens for editing at its quantity.
            SetGridCell(grid, r, ColQty, SpreadGrid::ActionActiveCell);
            // Taken before the cashier types: LineChangeText adds these values to the audit text
            // after the cells have been overwritten.
            LineValuesBefore = {CurNz(GridGet(grid, r, ColQty)), CurNz(GridGet(grid, r, ColPrice)),
                                CurNz(GridGet(grid, r, ColAmount))};
            CellEditStarted = 0;
        } else {
            EnterGoodsCode(w, ev);
        }
        break;
    case ColQty:
    case ColPrice:
    case ColAmount:
        RouteLineKey(w, ev);
        break;
    default:
        break;
    }
}

void Dispatch(frmMain& w, int& keyCode, int& shift)
{
    SpreadGrid& grid = *w.vaSpread1;
    // Digits go into the code cell as typed.
    if (grid.activeCol() == ColCode && IsDigitKey(keyCode))
        return;
    // Leaves before the event is built, so the key gets no common ending.
    if (keyCode == vbKeyInsert) {
        OpenHandScanner(w);
        return;
    }
    SaleKeyEvent ev;
    ev.row = grid.activeRow();
    ev.col = grid.activeCol();
    ev.handled = 0;
    // Emptied at the start of each key that gets this far, so a bundle number left by an earlier
    // key is not taken for this one's. A nested SaleKeyDown empties them too.
    CurrentBundleNo = {};
    GdsLookupResult.BssNo = {};
    // A bundle rule a lookup read counts only in the key that made the lookup.
    DropLookupBundleRule();

    switch (PosSettings.giSetKey) {
    case 0:
    case 2:
    case 3:
    case 4:
        break;
    case 1:
        if (!TranslateType1(keyCode, shift)) {
            TypeMinus(grid);
            CommonEnding(w, ev, keyCode, shift);
            return;
        }
        break;
    default:
        // An unknown keyboard: no key acts.
        keyCode = 0;
        shift = 0;
        break;
    }
    // Copied after the translation, so the roads need to know only one key layout.
    ev.key = keyCode;
    ev.shift = shift;

    if (shift != 0) {
        ShortcutKeyDown(w, ev);
    } else {
        ev.handled = 1;
        if (keyCode == vbKeyReturn)
            EnterKey(w, ev);
        else if (keyCode != 0)
            RouteLineKey(w, ev);
        else
            ev.handled = 0;
    }
    // endNow suits roads that opened a panel or ran a nested dispatch, which had its own ending.
    if (!ev.endNow)
        CommonEnding(w, ev, keyCode, shift);
}

} // namespace

void SetSaleKeyDownOverride(SaleKeyDownFn fn) { Override() = std::move(fn); }

void SetSaleKeyRoutesOverride(SaleKeyRoute lineKey, SaleKeyRoute commandCode)
{
    LineKeyOverride() = std::move(lineKey);
    CommandCodeOverride() = std::move(commandCode);
}

void RouteLineKey(frmMain& w, SaleKeyEvent& ev)
{
    if (LineKeyOverride())
        LineKeyOverride()(w, ev);
    else
        RunLineKey(w, ev);
}

void RouteCommandCode(frmMain& w, SaleKeyEvent& ev)
{
    if (CommandCodeOverride())
        CommandCodeOverride()(w, ev);
    else
        RunCommandCode(w, ev);
}

void SaleKeyDown(int& keyCode, int& shift)
{
    // Tested before the screen is looked for, so a recorder also works without a loaded sales
    // screen.
    if (Override()) {
        Override()(keyCode, shift);
        return;
    }
    frmMain* w = Screen();
    if (!w)
        return;
    try {
        Dispatch(*w, keyCode, shift);
    } catch (const PosError& e) {
        // Steps pass over their own failures; what is left ends the key quietly.
        qWarning().noquote() << "key dispatcher:" << e.description();
        keyCode = 0;
        shift = 0;
    }
    // Stands outside the try, so it also runs after a failed key and after the early returns of
    // Dispatch.
    SkipStep([&] { EndSaleSettingsWhenEmpty(*w->vaSpread1); });
}

void SaleKeyPress(int& keyAscii)
{
    DropLookupBundleRule();
    frmMain* w = Screen();
    if (!w)
        return;
    SpreadGrid& grid = *w->vaSpread1;
    const int col = grid.activeCol();
    const auto isDigit = [](int a) { return a >= '0' && a <= '9'; };
    if (col == ColCode && isDigit(keyAscii))
        return;
    const int b = grid.activeRow();
    // Capitals have the same numbers as the Windows key codes of the letters: 'a' (97) becomes 65,
    // the code of the A key.
    if (PosSettings.giSetKey == 2 && keyAscii >= 'a' && keyAscii <= 'z')
        keyAscii -= 'a' - 'A';
    if (isDigit(keyAscii) || keyAscii == '-' || keyAscii == vbKeyBack || keyAscii == vbKeyTab)
        return;
    if (col != ColCode || b < 1)
        return;
    try {
        if (HoldsGoods(grid, b))
            return;
    } catch (const PosError&) {
        return;
    }
    SkipStep([&] { w->CheckOnline(); });
    SkipStep([&] { KeepSaleSettings(grid); });
    int32_t n = 0;
    SkipStep([&] { n = FindGoodsByKeyValue(keyAscii, 0); });
    if (n < 1) {
        SkipStep([&] { SetGridCell(grid, b, ColCode, SpreadGrid::ActionClearText); });
        SkipStep([&] { SetGridCell(grid, b, ColCode, SpreadGrid::ActionActiveCell); });
    } else {
        SkipStep([&] { PriceLine(grid, b, Currency()); });
        // Written even while a loader re-enters lines.
        SkipStep([&] { WriteLineEnteredLog(grid, b); });
    }
    if (TotalsFollow(*w)) {
        SkipStep([&] { ApplyBundleRules(grid); });
        SkipStep([&] { RecalcTotals(*w, 0); });
        keyAscii = 0;
    }
}

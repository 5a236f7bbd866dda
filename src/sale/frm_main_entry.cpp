// The sales screen's clock, scanner input, grid events and small entry boxes: each handler
// forwards to its routine.
#include "core/pos_error.h"
#include "db/connection.h"
#include "devices/comm_port.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/entry_boxes.h"
#include "sale/onemoa_panel.h"
#include "sale/frm_main.h"
#include "sale/goods_edit.h"
#include "sale/grid_events.h"
#include "sale/key_dispatch.h"
#include "sale/key_steps.h"
#include "sale/sale_grid.h"
#include "sale/scanner_input.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr uint32_t kBarScanFocusColor = 0x0080FFFF;   // light yellow

// Key down, focus gained and focus lost of the two entry boxes.
class EntryBoxEvents : public QObject {
public:
    // The window is the parent and so owns the filter, though disconnectEntryEvents normally
    // deletes it earlier.
    explicit EntryBoxEvents(frmMain* w) : QObject(w), w_(w) {}

    // Focus events run their handler and then return false, so the box still does its own focus
    // work. Only a key press can be used up here, by returning true.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == w_->BarScanTxt && e->type() == QEvent::FocusIn)
            w_->BarScanTxt_GotFocus();
        if (watched == w_->BarScanTxt && e->type() == QEvent::FocusOut)
            w_->BarScanTxt_LostFocus();
        if (watched == w_->txtOneMoa && e->type() == QEvent::FocusIn)
            w_->txtOneMoa_GotFocus();
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = platform::WindowsKeyCode(k);
        const int shift = platform::WindowsShiftState(k->modifiers());
        // Return and Esc are used up after the handler has run, so neither the box nor the window
        // behind it sees them. Other keys go on to the box and are typed as usual.
        if (watched == w_->txtOneMoa) {
            w_->txtOneMoa_KeyDown(key, shift);
            return key == platform::vbKeyReturn || key == platform::vbKeyEscape;
        }
        if (watched == w_->txtNumber) {
            w_->txtNumber_KeyDown(key, shift);
            return key == platform::vbKeyReturn || key == platform::vbKeyEscape;
        }
        if (watched == w_->BarScanTxt) {
            // The focus is noted before the handler because the handler may move it. A digit that
            // leaves the focus in place gives false and is typed; a key that moved the focus away
            // gives true and stops here.
            const bool before = w_->BarScanTxt->hasFocus();
            w_->BarScanTxt_KeyDown(key, shift);
            // Keys that hand the focus back are used up; Tab would move it once more.
            return before && !w_->BarScanTxt->hasFocus();
        }
        return false;
    }

private:
    frmMain* w_;
};


} // namespace

void frmMain::connectEntryEvents()
{
    connect(&Timer1, &platform::PosTimer::Timer, this, &frmMain::Timer1_Timer);
    connect(&ports.tmrScan, &platform::PosTimer::Timer, this, &frmMain::tmrScan_Timer);
    connect(&ports.MSComm2, &platform::CommPort::OnComm, this, &frmMain::MSComm2_OnComm);
    connect(vaSpread1, &platform::SpreadGrid::GotFocus, this, &frmMain::vaSpread1_GotFocus);
    connect(vaSpread1, &platform::SpreadGrid::LostFocus, this, &frmMain::vaSpread1_LostFocus);
    connect(vaSpread1, &platform::SpreadGrid::Click, this, &frmMain::vaSpread1_Click);
    connect(vaSpread1, &platform::SpreadGrid::Change, this, &frmMain::vaSpread1_Change);
    // The key arguments are references, so this connection has to stay a direct call; a queued one
    // could not carry them back to the grid.
    connect(vaSpread1, &platform::SpreadGrid::KeyDown, this, [](int& keyCode, int& shift) { SaleKeyDown(keyCode, shift); });
    // The opener is held outside the window and captures this, so it must be withdrawn before the
    // window goes; disconnectEntryEvents does that.
    SetGoodsEditOpener([this](int row, int col) { EditLineGoods(*this, row, col); });
    connect(vaSpread1, &platform::SpreadGrid::KeyPress, this, [](int& keyAscii) { SaleKeyPress(keyAscii); });
    auto* boxes = new EntryBoxEvents(this);
    // disconnectEntryEvents finds the filter by this name, so the two strings must stay the same.
    boxes->setObjectName(QStringLiteral("entryBoxEvents"));
    txtNumber->installEventFilter(boxes);
    BarScanTxt->installEventFilter(boxes);
    txtOneMoa->installEventFilter(boxes);
}

void frmMain::disconnectEntryEvents()
{
    // The children go after the window: their focus changes must not reach it any more.
    disconnect(vaSpread1, nullptr, this, nullptr);
    // An empty function replaces the one that captured this, which would otherwise point to a
    // destroyed window.
    SetGoodsEditOpener({});
    // Deleting the filter also removes it from the three boxes. If it is already gone, findChild
    // returns null and the delete does nothing, so a second call is harmless.
    delete findChild<QObject*>(QStringLiteral("entryBoxEvents"), Qt::FindDirectChildrenOnly);
}

void frmMain::Timer1_Timer() { ShowClock(*this, platform::Now()); }

void frmMain::tmrScan_Timer()
{
    // The polling path passes over every failure.
    try {
        ScannerPollTick(*this);
    } catch (const std::exception&) {
    }
}

void frmMain::MSComm2_OnComm()
{
    salekeys::Shown([this] { ScannerReceive(*this); });
}

void frmMain::vaSpread1_GotFocus()
{
    // While online, the line mark loses its background as long as the grid has the focus and
    // regains it in vaSpread1_LostFocus, so it also shows whether keys go to the grid.
    GridHasFocus = 1;
    // The offline mark keeps its red whatever has the focus.
    lblLine->setAutoFillBackground(PosOnLineMode != 1);
}

void frmMain::vaSpread1_LostFocus()
{
    GridHasFocus = 0;
    lblLine->setAutoFillBackground(true);
}

void frmMain::vaSpread1_Click(int col, int row)
{
    // The signal gives column before row, but SetGridCell takes row before column; both are int,
    // so the compiler would not notice a swap.
    salekeys::Shown([&] { SetGridCell(*vaSpread1, row, col, platform::SpreadGrid::ActionActiveCell); });
}

void frmMain::vaSpread1_Change(int col, int row)
{
    // Here the column goes first, as in the signal and unlike the call in vaSpread1_Click.
    salekeys::Shown([&] { NumberCellChanged(*vaSpread1, col, row); });
}

void frmMain::txtNumber_KeyDown(int keyCode, int)
{
    // The key arrives by value, so the routine cannot use it up; EntryBoxEvents decides that from
    // the key code once this returns.
    salekeys::Shown([&] { GoodsPasswordKeyDown(*this, keyCode); });
}

void frmMain::BarScanTxt_KeyDown(int keyCode, int)
{
    salekeys::Shown([&] { HandScannerKeyDown(*this, keyCode); });
}

// With the old text selected, the first character typed or scanned replaces it.
void frmMain::txtOneMoa_GotFocus() { txtOneMoa->selectAll(); }

void frmMain::txtOneMoa_KeyDown(int keyCode, int)
{
    salekeys::Shown([&] { OneMoaBoxKeyDown(*this, keyCode); });
}

void frmMain::BarScanTxt_GotFocus() { platform::SetBackColor(BarScanTxt, kBarScanFocusColor); }

void frmMain::BarScanTxt_LostFocus()
{
    platform::SetBackColor(BarScanTxt, platform::kWinWhite);
    // The frame closes whenever its box loses the focus, whatever the cause: a finished entry, a
    // click elsewhere or another window coming to the front. Code that shows the frame must
    // therefore also give the box the focus, or this never runs.
    BarScanFme->hide();
}

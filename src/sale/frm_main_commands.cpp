// The sales screen's buttons, options, links and work date: each forwards to its routine and
// shows the outcome.
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "platform/colors.h"
#include "platform/event_gate.h"
#include "sale/screen_switch_marks.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/account_panel.h"
#include "sale/frm_main.h"
#include "sale/onemoa_panel.h"
#include "sale/sale_grid.h"
#include "sale/screen_commands.h"
#include "sale/screen_load.h"
#include "sale/work_date.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"
#include "ui/window_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr uint32_t kLinkOfflineColor = 0x000080FF;   // orange

// A step of a toggle or the exit whose failure is passed over.
template <typename F>
void Skipping(F&& f)
{
    // Only PosError is passed over; an exception of another type still leaves this function and
    // the handler that called it.
    try {
        f();
    } catch (const PosError&) {
    }
}

// Holds scanner input off around a modal window.
struct ScannerHeld {
    // Polling stops as soon as the guard is built and starts again in the destructor, so an early
    // return or an exception also turns it back on. The destructor does not look at whether the
    // timer ran before, so a guard placed where scanning was already off would leave it on.
    explicit ScannerHeld(frmMain& w) : w_(w) { w_.ScanTimerOff(); }
    ~ScannerHeld() { w_.ScanTimerOn(); }
    frmMain& w_;
};

// Shows what a handler could not do; no exception leaves a handler.
void ShowCommandFailure(const QString& said, const char* where, const std::exception& e)
{
    ShowFailure(said, QString::fromLatin1(where), e, QString(), platform::vbInformation);
}

} // namespace

void frmMain::cmdHalin_Click()
{
    // This switch and the price level of Combo1 exclude each other. Switching on puts the list
    // back to entry 0 and runs Combo1_Click, which sets SalePriceLevel to 0; at index 0 that
    // handler does not call back here, so the two calls end.
    if (HalinFlag == 1) {
        HalinFlag = 0;
    } else {
        HalinFlag = 1;
        Combo1->setCurrentIndex(0);
        Combo1_Click();
    }
    SetButtonColor(cmdHalin, int16_t(HalinFlag == 1 ? 1 : 0));
    FocusGrid();
}

void frmMain::Combo1_Click()
{
    const int index = Combo1->currentIndex();
    if (index >= 1) {
        // The flag is forced to 1 so that the toggle called next takes its off branch and redraws
        // the button. Choosing entry 2 with HalinFlag at 0 gives 1 here, then 0 in cmdHalin_Click,
        // and SalePriceLevel ends as 2. Without this line the toggle would switch on and reset the
        // list to 0.
        HalinFlag = 1;
        cmdHalin_Click();
    }
    SalePriceLevel = index;
    FocusGrid();
}

void frmMain::cmdCoin_Click()
{
    // Any value other than 1 becomes 1, so the first press switches on whatever the variable held.
    CoinToggle = CoinToggle == 1 ? 0 : 1;
    SetButtonColor(cmdCoin, CoinToggle);
    FocusGrid();
}

void frmMain::cmdPrint_Click()
{
    ReceiptPrintToggle = ReceiptPrintToggle == 1 ? 0 : 1;
    SetButtonColor(cmdPrint, ReceiptPrintToggle);
    FocusGrid();
}

void frmMain::cmdOIPrnSu_Click()
{
    try {
        CheckOnline();
        PosSettings.giSetOiPrnSu = NextOiPrnSu(PosSettings.giSetOiPrnSu);
        lblOIPrnSu->setText(QString::number(PosSettings.giSetOiPrnSu));
        StoreOption(QStringLiteral("giSetOiPrnSu"), PosSettings.giSetOiPrnSu);
    } catch (const std::exception& e) {
        ShowCommandFailure(QStringLiteral("외상 영수증 매수를 바꾸지 못했습니다. 다시 누르십시오."), "frmMain.cmdOIPrnSu_Click", e);
    }
    // Placed after the catch, so the grid gets the focus back whether the change succeeded or was
    // reported as failed.
    FocusGrid();
}

void frmMain::cmdTrsMast_Click()
{
    CheckOnline();
    ShowModalWindow(QStringLiteral("frmTrsIODay"), this);
    FocusGrid();
}

void frmMain::Command1_Click()
{
    CheckOnline();
    ShowModalWindow(QStringLiteral("frmPanSerch"), this);
}

void frmMain::Command4_Click()
{
    CheckOnline();
    ShowModalWindow(QStringLiteral("frmHabGum"), this);
}

void frmMain::cmdTerMinate_Click()
{
    CheckOnline();
    // Lives to the end of the handler, so the polling comes back on however the modal call ends.
    ScannerHeld held(*this);
    ShowModalWindow(QStringLiteral("frmTerminate"), this);
}

void frmMain::cmdTerMinate_KeyDown(int key)
{
    CheckOnline();
    if (key == platform::vbKeyEscape || key == platform::vbKeyTab) {
        FocusGrid();
        return;
    }
    if (key != platform::vbKeyF1)
        return;
    // With a non-zero PosCstJumsuUp, F1 opens nothing and only returns the focus to the grid.
    if (GetRegInt(QStringLiteral("PosCstJumsuUp")) != 0) {
        FocusGrid();
        return;
    }
    // The customer window opens in two cases: server state 0 while the main connection is online,
    // or state 2, the linked state, whatever PosOnLineMode says. In state 1, where a link has yet
    // to be made through TotPointLbl, F1 does nothing.
    if ((CstServerState == 0 && PosOnLineMode == 1) || CstServerState == 2) {
        // HelpParams is shared between windows, so the result is cleared first; a 1 left by an
        // earlier window would otherwise clear the customer panel here.
        HelpParams.Result = 0;
        ShowModalWindow(QStringLiteral("frmCstEdit"), this);
        if (HelpParams.Result == 1)
            ClearCstPanel(*this, 0);
    }
}

void frmMain::CstCcCmd_Click()
{
    try {
        // The date label is redrawn only when the download reports true; otherwise it keeps the
        // date it showed.
        if (CustomerDownload(this))
            CstCcLbl->setText(DottedDate(PosSettings.gsCstTsDate));
    } catch (const std::exception& e) {
        ShowCommandFailure(QStringLiteral("통합고객 자료를 받지 못했습니다. 잠시 후 다시 받으십시오."), "CustomerDownload", e);
    }
}

void frmMain::cmdRebuild_Click()
{
    CheckOnline();
    DataRebuild(this);
}

void frmMain::cmdHelp_Click()
{
    // The same button opens and closes the frame, and closing it here does the same as
    // fraExitCmd_Click.
    if (fraHelp->isVisible()) {
        fraHelp->hide();
        FocusGrid();
        return;
    }
    txtHelp->setPlainText(HelpLines(GetRegChar(QStringLiteral("PosJulBarcode"))).join(QStringLiteral("\r\n"))
                          + QStringLiteral("\r\n"));
    // The box is filled from the setting each time the frame opens; PanDcTxt_LostFocus writes the
    // edited rate back to the same setting.
    PanDcTxt->setText(FmtMoney(PosSettings.giVeldaAllDc, 1));
    // 6900 by 8685 twips (1/1440 inch) at the screen's resolution.
    const double pixelsPerTwip = logicalDpiY() / 1440.0;
    // Never smaller than its controls need (they would overlap) nor larger than the grid it covers.
    const QSize size = QSize(int(6900 * pixelsPerTwip), int(8685 * pixelsPerTwip))
                           .expandedTo(fraHelp->minimumSizeHint())
                           .boundedTo(vaSpread1->size());
    // The bound to the grid is applied last, so where the controls need more room than the grid
    // has, the grid's size wins. At 96 dpi the design size comes to 460 by 579 pixels.
    fraHelp->setGeometry(QRect(vaSpread1->pos(), size));
    fraHelp->show();
    fraHelp->raise();
    fraExitCmd->setFocus();
}

void frmMain::fraExitCmd_Click()
{
    fraHelp->hide();
    FocusGrid();
}

void frmMain::cmdExit_Click()
{
    // Tells ExitProgram what would be left unfinished. Rows count from 1, and only a row with a
    // non-zero goods key is a line; with no such row the total label is not read at all.
    OpenSale open;
    for (int r = 1; r <= vaSpread1->maxRows(); ++r)
        if (!CurNz(GridGet(*vaSpread1, r, ColGoodsKey)).isZero())
            ++open.lines;
    // The total comes from the label as displayed, so its thousands separators are taken out
    // first: "12,500" is read as 12500.
    if (open.lines > 0)
        open.total = CurNz(QString(lblHabGum->text()).remove(u','));
    // The callback marks the window as unloaded and closes the ports. When ExitProgram returns
    // false the screen stays in use, so the grid takes the focus again.
    if (!ExitProgram(
            [this] {
                unloaded_ = true;
                ports.CloseAll();
            },
            open))
        FocusGrid();
}

void frmMain::cmdDateSet_Click()
{
    CheckOnline();
    if (!WorkDateMayChange(*vaSpread1))
        return;
    // The picker must be enabled before it can take the focus. dtpWrkDate_LostFocus disables it
    // again, so every later change has to pass WorkDateMayChange through this button.
    dtpWrkDate->setEnabled(true);
    dtpWrkDate->setFocus();
}

void frmMain::dtpWrkDate_Change()
{
    try {
        // A refused date is replaced in the picker by the work date still in force. ShowWorkDate
        // does not raise the change event, so this handler is not entered again.
        if (!ChangeWorkDate(dtpWrkDate->date()))
            ShowWorkDate(WorkDateValue());
    } catch (const std::exception& e) {
        ShowCommandFailure(QStringLiteral("영업일자를 바꾸지 못했습니다. 다시 고르십시오."), "ChangeWorkDate", e);
    }
}

void frmMain::dtpWrkDate_LostFocus() { dtpWrkDate->setEnabled(false); }

void frmMain::chkDanga_Click()
{
    Skipping([this] { StoreOption(QStringLiteral("giSetDangaStop"), chkDanga->isChecked() ? 1 : 0); });
}

void frmMain::chkMisuNotPrn_Click()
{
    Skipping([this] { StoreOption(QStringLiteral("giSetMisuNotPrn"), chkMisuNotPrn->isChecked() ? 1 : 0); });
}

void frmMain::chkPrintBar_Click()
{
    // The running value is set before the store and outside Skipping, so a store that fails with
    // PosError still leaves the option in effect for this run.
    PrintBarcodeOption = chkPrintBar->isChecked() ? 1 : 0;
    Skipping([] { StoreOption(QStringLiteral("giSetPrintBarcode"), PrintBarcodeOption); });
}

void frmMain::chkCstAll_Click()
{
    PosSettings.giSetCstAll = chkCstAll->isChecked() ? 1 : 0;
    Skipping([] { StoreOption(QStringLiteral("giSetCstAll"), PosSettings.giSetCstAll); });
}

void frmMain::TotPointLbl_Click()
{
    // A link is attempted only from state 1; in any other state, including 2 when already linked,
    // the click does nothing.
    if (CstServerState != 1)
        return;
    TotPointLbl->setVisible(true);
    // The label stays disabled during the attempt so that a second click cannot start another one;
    // the last line of the handler enables it again.
    TotPointLbl->setEnabled(false);
    CstCcCmd->setVisible(true);
    CstCcCmd->setEnabled(false);
    CstCcLbl->setVisible(true);
    CstCcLbl->setText(DottedDate(PosSettings.gsCstTsDate));
    chkCstAll->setVisible(true);
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setWaitPanel(QStringLiteral("* 통합 포인트 연결중 *"), true);
        // The connection call below holds up this thread, so the wait text has to be painted
        // before it starts.
        platform::PaintWhileWaiting();
        screenExchange().OpenServerConnection();
        setWaitPanel(QString(), false);
        QApplication::restoreOverrideCursor();
    }
    // The outcome is read from CstServerState, not from a return value: 2 means linked, and
    // anything else is shown as offline, with CstCcCmd left disabled.
    if (CstServerState == 2) {
        TotPointLbl->setText(QStringLiteral("통합포인트온라인"));
        platform::SetForeColor(TotPointLbl, platform::kWinBlack);
        CstCcCmd->setText(QStringLiteral("통합고객(") + QString::number(CstServerSettings.SupTrsNo) + u')');
        // Enabled before the transfer below, so the download can be repeated by hand with this
        // button if that transfer fails.
        CstCcCmd->setEnabled(true);
        try {
            if (AfterCustomerServerLinked(this))
                CstCcLbl->setText(DottedDate(PosSettings.gsCstTsDate));
        } catch (const std::exception& e) {
            ShowCommandFailure(QStringLiteral("통합고객 자료를 받지 못했습니다. 잠시 후 다시 받으십시오."), "AfterCustomerServerLinked", e);
        }
    } else {
        TotPointLbl->setText(QStringLiteral("통합포인트오프라인"));
        platform::SetForeColor(TotPointLbl, kLinkOfflineColor);
    }
    TotPointLbl->setEnabled(true);
}

void frmMain::CmdCC_Click()
{
    try {
        // CodeReceive can end with the terminal offline, so the mode is noted first and compared
        // afterwards. Only a change from online to offline draws the mark and disables the button.
        const bool wasOnline = PosOnLineMode == 1;
        CodeReceive(this);
        if (wasOnline && PosOnLineMode != 1) {
            ShowOfflineMark(lblLine);
            CmdCC->setEnabled(false);
        }
    } catch (const std::exception& e) {
        ShowCommandFailure(QStringLiteral("코드를 받지 못했습니다. 잠시 후 다시 받으십시오."), "CodeReceive", e);
    }
}

void frmMain::txtTrsNo_LostFocus() { ApplyAccount(*this); }

void frmMain::OneMoaCmd_Click()
{
    ShowModalWindow(QStringLiteral("CstOneMoaFrm"), this);
    // Whatever closed the window, the panel shows the member now held.
    ShowOneMoaPanel(*this);
    FocusGrid();
}

void frmMain::ClearOneMoa()
{
    // The member is cleared before the panel is drawn, because ShowOneMoaPanel shows the member
    // held at that moment.
    ClearOneMoaMember();
    ShowOneMoaPanel(*this);
}

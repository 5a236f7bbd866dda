// frmMain "POS 판매 for Windows (IC)" (the login): the sales screen: the grid, totals, panels and every sale key.
// unity: alone
#include "sale/frm_main.h"
#include "sale/screen_switch_marks.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/db_settings.h"
#include "exchange/screen_exchange.h"
#include "lookup/goods_lookup.h"
#include "platform/colors.h"
#include "platform/event_gate.h"
#include "platform/wait_line.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/account_panel.h"
#include "sale/login_sequence.h"
#include "sale/sale_periods.h"
#include "sale/screen_commands.h"
#include "sale/screen_load.h"
#include "sale/word_index_fill.h"
#include "sale/work_date.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/card_result.h"
#include "slips/korea_key.h"
#include "slips/text_date_routines.h"
#include "ui/window_routines.h"
#include "van/van_components.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

int16_t SalesScreenActivated = 0;

namespace {

QPointer<frmMain> g_mainScreen;


// Restores the normal pointer however the step ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sets a check box's value; a change raises its click handler as the original box does.
void SetCheck(QCheckBox* box, int value) { box->setChecked(value == 1); }

} // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent)
{
    buildControls();
    // Creation: a speech program left running ended and a new one started, the polling interval,
    // the grids' rows.
    StopTts();
    StartTts();
    ports.tmrScan.setInterval(ScanIntervalFor(PosSettings.giSetInterVal));
    vaSpread1->setMaxRows(150);
    vaSpread2->setMaxRows(150);
    vaSpread2->setRow(-1);
    vaSpread2->setCol(-1);
    vaSpread2->setLock(true);
    Timer1.setInterval(1000);
    // The clock goes on through a long wait (its handler only shows the time).
    Timer1.setRunsInWaits(true);

    connect(cmdHalin, &QPushButton::clicked, this, &frmMain::cmdHalin_Click);
    connect(Combo1, &QComboBox::activated, this, &frmMain::Combo1_Click);
    connect(cmdCoin, &QPushButton::clicked, this, &frmMain::cmdCoin_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmMain::cmdPrint_Click);
    connect(cmdOIPrnSu, &QPushButton::clicked, this, &frmMain::cmdOIPrnSu_Click);
    connect(cmdTrsMast, &QPushButton::clicked, this, &frmMain::cmdTrsMast_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(cmdTerMinate, &QPushButton::clicked, this, &frmMain::cmdTerMinate_Click);
    connect(CstCcCmd, &QPushButton::clicked, this, &frmMain::CstCcCmd_Click);
    connect(OneMoaCmd, &QPushButton::clicked, this, &frmMain::OneMoaCmd_Click);
    connect(cmdRebuild, &QPushButton::clicked, this, &frmMain::cmdRebuild_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMain::cmdHelp_Click);
    connect(fraExitCmd, &QPushButton::clicked, this, &frmMain::fraExitCmd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    connect(cmdDateSet, &QPushButton::clicked, this, &frmMain::cmdDateSet_Click);
    connect(dtpWrkDate, &QDateEdit::dateChanged, this, &frmMain::dtpWrkDate_Change);
    connect(chkDanga, &QCheckBox::toggled, this, &frmMain::chkDanga_Click);
    connect(chkMisuNotPrn, &QCheckBox::toggled, this, &frmMain::chkMisuNotPrn_Click);
    connect(chkPrintBar, &QCheckBox::toggled, this, &frmMain::chkPrintBar_Click);
    connect(chkCstAll, &QCheckBox::toggled, this, &frmMain::chkCstAll_Click);
    connect(CmdCC, &QPushButton::clicked, this, &frmMain::CmdCC_Click);
    connectPanels();
    // Labels that hand the keyboard back to the grid, the points link, the picker's focus loss,
    // and the command buttons' keys.
    for (QObject* o : std::initializer_list<QObject*>{Image1, Label7, lblLine, lblHabGum, TotPointLbl, dtpWrkDate,
                                                      cmdTerMinate, cmdHelp, cmdExit, Command1, Command4,
                                                      cmdDateSet, cmdHalin, cmdCoin, cmdPrint, cmdOIPrnSu,
                                                      cmdTrsMast, cmdRebuild, CmdCC, CstCcCmd})
        o->installEventFilter(this);
    connectEntryEvents();
    SetSalePeriodLabelSink([this](const SalePeriodLabel& l) {
        // Shown again before every priced line: only a change repaints.
        lblSaleDate->setText(l.caption);
        if (!lblSaleDate->property("ForeColor").isValid() || platform::ForeColor(lblSaleDate) != l.color)
            platform::SetForeColor(lblSaleDate, l.color);
    });
    PanDcTxt->installEventFilter(this);
    new ScreenSwitchMarks(this);
    // A save whose COMMIT answer was lost waits for the server's verdict: the wait panel says so.
    SetDoubtNotice([this](const QString& text) { setWaitPanel(text, !text.isEmpty()); });
    // "CC" by the table dumps shows its tables and their rows on the same panel.
    SetCodeReceiveNotice([this](const QString& text, int percent) {
        showWaitPanelCounts(text.isEmpty() ? QString() : QStringLiteral("* 코드 데이타 불러 오는 중 *\n") + text, percent);
    });
}

frmMain::~frmMain()
{
    SetCodeReceiveNotice({});
    disconnectEntryEvents();
    SetSalePeriodLabelSink({});
    SetDoubtNotice({});
    ports.CloseAll();
    SetMainForm(nullptr);
}

void frmMain::FocusGrid()
{
    if (vaSpread1->isEnabled() && vaSpread1->isVisible())
        vaSpread1->setFocus();
}

void frmMain::ShowWorkDate(const QDate& d)
{
    const QSignalBlocker block(dtpWrkDate);
    dtpWrkDate->setDate(d);
}

void frmMain::CheckOnline()
{
    if (screenExchange().CheckOnline())
        ShowOfflineMark(lblLine);
}

void frmMain::Form_Load()
{
    ResetScreenStartValues();
    lblDate->setText(QString::fromUtf16(kPosVersionText));
    CstPickSource = 1;
    setWindowTitle(MainCaption());
    try {
        screenExchange().SyncClockFromWeb();
    } catch (const PosError&) {
        // The clock stays as it is.
    }
    // The sales grid: row height, locked columns, hidden columns.
    vaSpread1->setRowHeightUnits(-1, 22);
    for (int c : {2, 6, 7}) {
        vaSpread1->setRow(-1);
        vaSpread1->setCol(c);
        vaSpread1->setLock(true);
    }
    for (int c = 8; c <= 22; ++c) {
        vaSpread1->setCol(c);
        vaSpread1->setColHidden(true);
    }
    ScannerBuffer.clear();
    GridHasFocus = 0;
    Timer1.setEnabled(true);
    ports.SetupScannerMode();

    // Devices: their failures are shown by their own messages and the load goes on.
    ports.SetupDisplay(vaSpread1, lblNow, lblTime);
    ports.SetupScanner();

    Combo1->clear();
    Combo1->addItems(PriceLevelCaptions());
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    SalePriceLevel = 0;
    HalinFlag = 1;
    SetButtonColor(cmdHalin, 1);

    lblSaName->setText(LoginUser.PcdName);
    txtPosNo->setText(QString::number(LoginUser.PosNo));
    if (PosOnLineMode == 1) {
        lblLine->setText(QStringLiteral("온 라 인"));
    } else {
        ShowOfflineMark(lblLine);
    }
    ReceiptPrintToggle = 1;
    CoinToggle = 0;
    HalinFlag = 1;
    ShowWorkDate(platform::Today());
    SetWorkDate(dtpWrkDate->date());
    txtTrsNo->setText(QString::number(kWalkInAccountNo));
    txtTrsNo_LostFocus();

    SetMainForm(this);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!KeepsDesignSize())
        FillScreen(this);
    else if (screen && SizesMainForm(screen->geometry().size()))
        FitMainForm(0);

    if (PosSettings.giSetPrint == 0) {
        ReceiptPrintToggle = 0;
        SetButtonColor(cmdPrint, 0);
        cmdPrint->setEnabled(false);
    } else {
        SetButtonColor(cmdPrint, 1);
    }
    if (PosSettings.giSetCoin != 0) {
        CoinToggle = 1;
        SetButtonColor(cmdCoin, 1);
    } else {
        CoinToggle = 0;
        SetButtonColor(cmdCoin, 0);
        cmdCoin->setEnabled(false);
    }
    // A new screen starts with no period; an empty table then shows none.
    ClearSalePeriod();
    LoadSalePeriods();
    if (PosOnLineMode != 1)
        CmdCC->setEnabled(false);
    if (const auto van = VanCaption(PosSettings.giSetVan, PosSettings.giSetSignPad))
        lblVan->setText(*van);
    // Approvals that charge nothing must never pass for real ones.
    if (van::SimulatedRoad(PosSettings.giSetVan)) {
        lblVan->setText(lblVan->text() + u' ' + kSimulatedApprovalLine);
        platform::SetBackColor(lblVan, kSimulatedBack);
    }

    const ScreenStoreValues store = LoadScreenStoreValues();
    lblPosSpeedWait->setVisible(store.speedWait);
    SetCheck(chkDanga, store.dangaStop);
    SetCheck(chkMisuNotPrn, store.misuNotPrn);
    SetCheck(chkPrintBar, store.printBarcode);
    lblOIPrnSu->setText(QString::number(PosSettings.giSetOiPrnSu));
    ports.TestPrinterPort();
    for (QGroupBox* f : {fraChtNo, fraCST, fraTrs, fraNumber, fraOneMoa})
        f->move(fraCard->pos());
    {
        const QSignalBlocker block(chkCstAll);
        chkCstAll->setChecked(store.cstAll == 1);
    }
    const bool oneMoa = !OneMoaClientCode.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{OneMoaCmd, OneMoaNoLbl, OneMoaPointLbl})
        w->setVisible(oneMoa);
    ClearOneMoa();
    CwtStatLbl->clear();
}

void frmMain::setWaitPanel(const QString& text, bool visible)
{
    PosWaitMsgLbl->setText(text);
    PanDeltFme->setVisible(visible);
    if (visible) {
        PanDeltFme->raise();
        PanDeltFme->repaint();
    }
}

void frmMain::showWaitPanelCounts(const QString& line, int percent)
{
    if (line.isEmpty()) {
        waitLine_.reset();
        setWaitPanel(QString(), false);
        return;
    }
    if (!waitLine_) {
        setWaitPanel(QString(), true);
        waitLine_ = std::make_unique<platform::WaitLine>(PosWaitMsgLbl);
    }
    waitLine_->show(line);
    PanDeltPrg->setValue(percent);
}

void frmMain::Form_Activate()
{
    if (SalesScreenActivated == 0) {
        SalesScreenActivated = 1;
        // Painted before the slow work; keys already typed (a scan right after the login) wait
        // for the grid below instead of being handled meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        {
            WaitCursor wait;
            const QString purging = QStringLiteral("* 과거 데이타 삭제중 *");
            setWaitPanel(purging, true);
            PanDeltPrg->setValue(0);
            QElapsedTimer took;
            took.start();
            QString done;
            RunGuardedStep(QStringLiteral("과거판매삭제"), [&] {
                // The panel paints and counts at each piece; the timers' handlers and the keys wait.
                platform::ModalScope timersWait;
                done = screenExchange().PurgeOldMonths([&](int percent, const QString& counts) {
                    showWaitPanelCounts(counts.isEmpty() ? purging : purging + u'\n' + counts, percent);
                    platform::PaintWhileWaiting();
                });
            });
            waitLine_.reset();
            // A wait the cashier noticed ends with what it did, read for a moment.
            if (!done.isEmpty() && took.elapsed() > 1000) {
                PosWaitMsgLbl->setText(done);
                PanDeltFme->repaint();
                QTimer::singleShot(2000, PanDeltFme, [this] { setWaitPanel(QString(), false); });
            } else {
                setWaitPanel(QString(), false);
            }
        }
        if (PosOnLineMode == 1)
            RunGuardedStep(QStringLiteral("버전기록"), [] {
                SaveKoreaKey(QStringLiteral("gsSetPosVersion") + CurToText(Currency::fromInt(PosSettings.giSetPosNo), 1),
                             QString::fromUtf16(kPosVersionText));
            });
        RunGuardedStep(QStringLiteral("통합포인트"), [this] {
            CstServerState = 0;
            screenExchange().ReadServerSettings();
            TotPointLbl_Click();
        });
    }
    FocusGrid();
}

void frmMain::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        WritePosLog(1, kLogExit);
    } catch (const std::exception& e) {
        qWarning().noquote() << "exit audit row:" << e.what();
    }
    StopTts();
    try {
        if (CstServerState == 2)
            screenExchange().CloseServerConnection();
        else
            CstServerConn.close();   // the link a lost server left must not outlive the driver
    } catch (const std::exception&) {
    }
    ports.CloseAll();
    Timer1.setEnabled(false);
    ports.tmrScan.setEnabled(false);
}

void frmMain::closeEvent(QCloseEvent* e)
{
    // Closing the sales screen ends the program; nothing cancels it.
    Form_Unload();
    e->accept();
    MainConn.close();
    PosConn.close();
    QCoreApplication::quit();
}

void frmMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The keyboard belongs to the grid from the first moment: keys that arrive before the first
    // activation has run must not fall to a button.
    FocusGrid();
}

bool frmMain::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &frmMain::Form_Activate, Qt::QueuedConnection);
    return QWidget::event(e);
}

void frmMain::keyPressEvent(QKeyEvent* e)
{
    // Screen keys: F1 and F2 choose the modify panel's option while it is shown.
    const int key = platform::WindowsKeyCode(e);
    if (fraChtNoX->isVisible() && key == platform::vbKeyF1) {
        ChtWrite0Opt->setChecked(true);
        return;
    }
    if (fraChtNoX->isVisible() && key == platform::vbKeyF2) {
        ChtWrite1Opt->setChecked(true);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmMain::commandKey(QObject* button, int key)
{
    if (key == platform::vbKeyEscape || key == platform::vbKeyTab) {
        FocusGrid();
        return true;
    }
    QWidget* next = nullptr;
    if (button == cmdExit && key == platform::vbKeyLeft)
        next = Command1;
    else if (button == Command1 && key == platform::vbKeyRight)
        next = cmdExit;
    else if (button == Command1 && key == platform::vbKeyLeft)
        next = Command4;
    else if (button == Command4 && key == platform::vbKeyRight)
        next = Command1;
    if (next)
        next->setFocus();
    return next != nullptr;
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (panelEvent(watched, e))
        return true;
    if (watched == PanDcTxt)
        return PanDcTxtEvent(e) || QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == TotPointLbl) {
            TotPointLbl_Click();
            return true;
        }
        if (watched == Image1 || watched == Label7 || watched == lblLine || watched == lblHabGum) {
            FocusGrid();
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && watched == dtpWrkDate) {
        // The picker's own popup takes the focus too; only a real leave disables it.
        if (!dtpWrkDate->isAncestorOf(QApplication::focusWidget()))
            QMetaObject::invokeMethod(this, &frmMain::dtpWrkDate_LostFocus, Qt::QueuedConnection);
    }
    if (e->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        const int key = platform::WindowsKeyCode(static_cast<QKeyEvent*>(e));
        if (watched == cmdTerMinate) {
            cmdTerMinate_KeyDown(key);
            return key == platform::vbKeyF1 || key == platform::vbKeyEscape || key == platform::vbKeyTab;
        }
        return commandKey(watched, key);
    }
    return QWidget::eventFilter(watched, e);
}

QString MainCaption()
{
    return QString::fromUtf16(kMainCaption) + QStringLiteral("[V.") + ProgramVerInfo() + QStringLiteral("]");
}

frmMain* MainScreen()
{
    if (!g_mainScreen) {
        std::unique_ptr<frmMain> w(new frmMain);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Form_Load();
        g_mainScreen = w.release();
    }
    return g_mainScreen;
}

void ShowMainScreen()
{
    frmMain* w = nullptr;
    try {
        w = MainScreen();
    } catch (const platform::ProgramEnded&) {
        throw;
    } catch (const std::exception& e) {
        // The login window is gone and the sales screen did not come: nothing is left to work in.
        ShowFailure(QStringLiteral("판매 화면을 열지 못해 프로그램을 마칩니다. 다시 실행하십시오."), QStringLiteral("MainScreen"), e,
                    QString(), platform::vbCritical);
        screenExchange().CloseServerConnection();
        MainConn.close();
        PosConn.close();
        platform::EndProgram(1);
    }
    w->show();
    w->activateWindow();
    // The goods word index left to fill by a table check, now that the cashier can work; a step
    // waits while a sale or any other work holds a transaction on either link (a concurrent index
    // build waits for every open transaction on the goods).
    const auto busy = [] { return (PosConn.isOpen() && PosConn.transDepth() > 0) || (MainConn.isOpen() && MainConn.transDepth() > 0); };
    StartGoodsWordIndexFill(PosConn, busy);
    if (MainConn.isOpen() && !MainConn.sharesWith(PosConn))
        StartGoodsWordIndexFill(MainConn, busy);
    // The goods lookup's first statement made, and its window's first-time costs paid, while the
    // cashier has yet to press a key.
    QTimer::singleShot(0, w, [] {
        if (MainConn.isOpen() && MainConn.transDepth() == 0)
            PrepareGoodsLookup(MainConn);
        WarmGoodsLookupWindow();
    });
}

void UnloadMainScreen()
{
    delete g_mainScreen.data();
}

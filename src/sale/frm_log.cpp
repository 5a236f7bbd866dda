// frmLog "로그인" (program start): the cashier's ID and password, online or offline work, maintenance tools.
#include "sale/frm_log.h"

#include "journal/journal_member.h"
#include "payment/approval_cancel.h"

#include "core/failure_note.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "exchange/sales_in_doubt.h"
#include "platform/colors.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/login_links.h"
#include "sale/login_run.h"
#include "sale/login_sequence.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kModeChosenColor = 14012622;   // the option of the chosen mode
constexpr uint32_t kModeOtherColor = 15987699;
constexpr uint32_t kFocusColor = 0x0000FFFF;      // yellow
constexpr uint32_t kBoxColor = platform::kWinWhite;

// Set by the constructor and cleared by the destructor; null whenever no login window exists, so
// callers of Current() must test it.
frmLog* g_current = nullptr;

QString AccessCode() { return QString::fromUtf16(kMaintenanceAccessCode); }

// The hourglass from the start of the sequence until it ends or hands over to a window.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    // Runs at most once in effect: runLogin calls it early and the destructor calls it again. Qt
    // keeps override cursors on a stack, so a second pop could remove a cursor that other code had
    // set.
    void restore()
    {
        if (on_) {
            QApplication::restoreOverrideCursor();
            on_ = false;
        }
    }

private:
    bool on_ = true;
};

// A single quote never stays in a login box; the cursor keeps its place among the rest.
void RemoveQuotes(QLineEdit* box)
{
    const QString text = box->text();
    if (text.isEmpty() || !text.contains(QLatin1Char('\'')))
        return;
    // The cursor must be read before setText, which moves it to the end. Example: "a'b'" with the
    // cursor at 3 has one quote to its left, so the text becomes "ab" and the cursor goes to 3 - 1
    // = 2.
    const int pos = box->cursorPosition();
    const int before = int(text.left(pos).count(QLatin1Char('\'')));
    QString cleaned = text;
    cleaned.remove(QLatin1Char('\''));
    // setText raises textChanged and so enters this function again; the inner call finds no quote
    // and returns at once.
    box->setText(cleaned);
    box->setCursorPosition(pos - before);
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The sequence's questions and warnings as the window's message boxes.
class WindowLoginProgress : public LoginProgress {
public:
    // Shows the warning first, then asks. The answer goes back to the sequence as typed; nothing
    // is compared here.
    std::optional<QString> AskAccessCode() override
    {
        platform::MsgBox(QStringLiteral("* DB설정이 단일모드에서 실행할 수 없습니다 !"), platform::vbInformation,
                         QStringLiteral("설정오류"));
        return platform::InputBox(QStringLiteral("* 계속하려면 인증번호를 입력하세요...... ?"), QStringLiteral("인증번호"));
    }
    void WarnOldMainVersion() override
    {
        platform::MsgBox(QStringLiteral("메인프로그램과 버전호환이 맞지 않습니다..메인프로그램을 업데이트하세요"),
                         platform::vbInformation, QStringLiteral("버전정보"));
    }
    // Only reports and returns, so a login record that could not be written does not stop the
    // login from here.
    void ReportAuditError(const QString& description) override
    {
        ShowFailure(QStringLiteral("로그인 기록을 남기지 못했습니다. 판매는 그대로 할 수 있습니다."), QStringLiteral("WriteLoginLog"),
                    description, QString(), platform::vbOKOnly);
    }
    void ReportLocalCopyError(const QString& description) override
    {
        ShowFailure(QStringLiteral("서버에만 있는 이 단말기의 판매전표를 단말기로 복사하지 못했습니다.\r\n다음 로그인 때 다시 복사합니다."),
                    QStringLiteral("RestoreLocalCopies"), description, QStringLiteral("전표복사"));
    }
};

} // namespace

frmLog::frmLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("로그인"));
    g_current = this;

    // Gives back the pointer with its own type, so a control is created, named and assigned to its
    // typed member in one expression.
    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    Image1 = named(new QLabel(QStringLiteral("ZevPOS"), this), "Image1");
    QFont big = Image1->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Image1->setFont(big);
    Image1->setAlignment(Qt::AlignCenter);
    lblDate = named(new QLabel(this), "lblDate");
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = named(new QLabel(QStringLiteral("아 이 디:"), this), "Label3");
    Label4 = named(new QLabel(QStringLiteral("패스워드:"), this), "Label4");
    txtID = named(new QLineEdit(QStringLiteral("1"), this), "txtID");
    txtPwd = named(new QLineEdit(this), "txtPwd");
    txtPwd->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown for each typed character.
    txtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    optOnline = named(new QRadioButton(QStringLiteral("온라인( F1 )"), this), "optOnline");
    optOffline = named(new QRadioButton(QStringLiteral("오프라인( F2 )"), this), "optOffline");
    // The two options share this window as parent, so Qt keeps them exclusive: checking one clears
    // the other.
    optOnline->setChecked(true);
    optOnline->setAutoFillBackground(true);
    optOffline->setAutoFillBackground(true);
    cmdOK = named(new QPushButton(QStringLiteral("확인(&F3)"), this), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("취소(&F4)"), this), "cmdCancel");
    chkCcBcp = named(new QCheckBox(QStringLiteral("CC+"), this), "chkCcBcp");
    SetupCmd = named(new QPushButton(QStringLiteral("S"), this), "SetupCmd");
    cmdSet = named(new QPushButton(QStringLiteral("?"), this), "cmdSet");
    cmdSetPrn = named(new QPushButton(QStringLiteral("설정"), this), "cmdSetPrn");
    PcAnyCmd = named(new QPushButton(QStringLiteral("원격"), this), "PcAnyCmd");
    Prs = named(new QProgressBar(this), "Prs");
    Prs->setRange(0, 100);
    Prs->setValue(0);
    SendMsgLbl = named(new QLabel(this), "SendMsgLbl");
    for (QPushButton* b : {cmdOK, cmdCancel, SetupCmd, cmdSet, cmdSetPrn, PcAnyCmd}) {
        // Enter presses the button that has the focus. In the two text boxes eventFilter takes
        // Enter first, so the dialog never picks a button for it there.
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    // The tools are reached by mouse only: Tab passes them by, and a click on one leaves the focus
    // where it was.
    for (QPushButton* b : {SetupCmd, cmdSet, cmdSetPrn, PcAnyCmd})
        b->setFocusPolicy(Qt::NoFocus);

    auto* form = new QGridLayout;
    form->addWidget(Label3, 0, 0);
    form->addWidget(txtID, 0, 1);
    form->addWidget(Label4, 1, 0);
    form->addWidget(txtPwd, 1, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(optOnline);
    modes->addWidget(optOffline);
    auto* commands = new QHBoxLayout;
    commands->addWidget(cmdOK);
    commands->addWidget(cmdCancel);
    auto* tools = new QHBoxLayout;
    tools->addWidget(chkCcBcp);
    tools->addStretch();
    for (QPushButton* b : {SetupCmd, cmdSet, cmdSetPrn, PcAnyCmd})
        tools->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(lblDate);
    layout->addLayout(form);
    layout->addLayout(modes);
    layout->addLayout(commands);
    layout->addWidget(Prs);
    layout->addWidget(SendMsgLbl);
    layout->addLayout(tools);
    setFixedWidth(420);

    connect(cmdOK, &QPushButton::clicked, this, &frmLog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLog::cmdCancel_Click);
    // clicked comes from the operator or a shortcut, not from setChecked. The handlers may
    // therefore call setChecked without being entered again, and Form_Load can set chkCcBcp
    // without causing a save.
    connect(optOnline, &QRadioButton::clicked, this, &frmLog::optOnline_Click);
    connect(optOffline, &QRadioButton::clicked, this, &frmLog::optOffline_Click);
    // textChanged also follows setText, so an ID or password filled in by code passes through
    // RemoveQuotes like a typed one.
    connect(txtID, &QLineEdit::textChanged, this, &frmLog::txtID_Change);
    connect(txtPwd, &QLineEdit::textChanged, this, &frmLog::txtPwd_Change);
    connect(SetupCmd, &QPushButton::clicked, this, &frmLog::SetupCmd_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmLog::cmdSet_Click);
    connect(cmdSetPrn, &QPushButton::clicked, this, &frmLog::cmdSetPrn_Click);
    connect(PcAnyCmd, &QPushButton::clicked, this, &frmLog::PcAnyCmd_Click);
    connect(chkCcBcp, &QCheckBox::clicked, this, &frmLog::chkCcBcp_Click);

    // The window sees every key before its controls.
    installEventFilter(this);
    // Must come after all controls are created: a child added later would not be filtered, and the
    // window keys would not be seen first while it has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    platform::SetBackColor(txtID, kBoxColor);
    platform::SetBackColor(txtPwd, kBoxColor);
    showModeColors();
}

// Clears the pointer only if it still names this window, so a newer window's registration would
// survive.
frmLog::~frmLog()
{
    if (g_current == this)
        g_current = nullptr;
}

frmLog* frmLog::Current() { return g_current; }

// Each pass builds a new window, so loaded_ is false again and Form_Load runs in full.
// salesScreenFailed_ can be read after ShowModal because runLogin sets it inside the OK handler,
// which has to finish before the modal call can return.
void frmLog::ShowLogin()
{
    for (;;) {
        frmLog w;
        w.Form_Load();
        platform::ShowModal(w);
        if (!w.salesScreenFailed_)
            return;
    }
}

void frmLog::Form_Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    lblDate->setText(QString::fromUtf16(kLoginVersionCaption));
    // Zero makes the next frmMain::Form_Activate do its first-time work again: deleting old
    // months, recording the version and reading the server settings.
    SalesScreenActivated = 0;
    CstServerState = 0;
    try {
        loginLinks().SyncClockFromWeb();
    } catch (const PosError&) {
        // The clock stays as it is.
    }
    // Read after the clock has been synchronised, so the work date follows the corrected clock.
    const QDate today = platform::Today();
    WorkDate.Year = int16_t(today.year());
    WorkDate.Month = int16_t(today.month());
    WorkDate.Day = int16_t(today.day());

    // Checked before the settings are prepared, so a second copy of the program ends without
    // getting that far.
    if (!ClaimSingleInstance()) {
        platform::MsgBox(QStringLiteral("이미 프로그램이 실행중입니다 !"), platform::vbInformation,
                         QStringLiteral("실행오류"));
        platform::EndProgram();
    }

    try {
        PrepareLoginSettings();
    } catch (const PosError& e) {
        // An unreadable or unwritable settings file: the operator must know before logging in.
        // The store's own words name the file and, where one line is at fault, that line and why.
        const QString problem = SettingsStore().problem();
        const QString said = !problem.isEmpty() ? problem
                                                : QStringLiteral("설정 파일을 저장하지 못했습니다.\r\n관리자에게 참조번호를 알려 주십시오.");
        // The load goes on after this message, with whatever PosSettings holds by then.
        ShowFailure(said, QStringLiteral("PrepareLoginSettings"), e, QStringLiteral("설정 파일 오류"), platform::vbCritical);
    }
    // Each login window starts online, whatever was chosen in an earlier one. showModeColors reads
    // this variable and not the option buttons, so it has to be set first.
    PosOnLineMode = 1;
    optOnline->setChecked(true);
    showModeColors();

    const PosSettingsRec& s = PosSettings;
    // Both stored values are needed. With only one of them the boxes stay open for typing; with
    // both they are filled and locked, and Form_Activate puts the focus on OK.
    if (!s.gsSetID.isEmpty() && !s.gsSetPWD.isEmpty()) {
        txtID->setText(s.gsSetID);
        txtPwd->setText(s.gsSetPWD);
        txtID->setEnabled(false);
        txtPwd->setEnabled(false);
    }

    TestReceiptPrinterPort();
    // Any stored value but 1 counts as a clear box, for the download as for the box.
    chkCcBcp->setChecked(s.giSetCcBcp == 1);
    // Brings the value in memory to 0 or 1, so a stored 2 becomes 0. Nothing is written to the
    // settings here; chkCcBcp_Click does that when the box is clicked.
    PosSettings.giSetCcBcp = s.giSetCcBcp == 1 ? 1 : 0;

    QDir data(DataDir());
    // mkpath also creates missing parent folders and accepts a folder that is already there, so
    // this can run at every start.
    data.mkpath(QStringLiteral("ZevBackup"));
    data.mkpath(QStringLiteral("ZevBackup/Print"));

    // Needs the till number, so it has to stay after PrepareLoginSettings.
    PosPcIp = MakePosPcIp(s.giSetPosNo);
}

void frmLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Put off until the event loop runs again, when the show event has been dealt with and the
    // focus can settle on the chosen control.
    QTimer::singleShot(0, this, &frmLog::Form_Activate);
}

void frmLog::Form_Activate()
{
    // A disabled box cannot take the focus; with a stored login the OK button gets it, and Enter
    // is enough to log in.
    if (txtID->isEnabled())
        txtID->setFocus();
    else
        cmdOK->setFocus();
}

void frmLog::focusIdIfEnabled()
{
    // Unlike Form_Activate there is no fallback to OK: with a locked ID box the focus stays where
    // it is.
    if (txtID->isEnabled())
        txtID->setFocus();
}

void frmLog::showModeColors()
{
    // Only 2 means offline here; any other value is painted as online.
    const bool online = PosOnLineMode != 2;
    platform::SetBackColor(optOnline, online ? kModeChosenColor : kModeOtherColor);
    platform::SetBackColor(optOffline, online ? kModeOtherColor : kModeChosenColor);
}

void frmLog::optOnline_Click()
{
    // The mode outlives this window: the sales screen reads it for its line label and to decide
    // whether CmdCC is enabled.
    PosOnLineMode = 1;
    // Needed for F1, which comes through Form_KeyDown without a click on the option.
    optOnline->setChecked(true);
    showModeColors();
    focusIdIfEnabled();
}

void frmLog::optOffline_Click()
{
    PosOnLineMode = 2;
    optOffline->setChecked(true);
    showModeColors();
    focusIdIfEnabled();
}

void frmLog::txtID_Change() { RemoveQuotes(txtID); }
void frmLog::txtPwd_Change() { RemoveQuotes(txtPwd); }

bool frmLog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Window keys are tried before the boxes' own keys. True ends the event here; a box
        // handler's false lets the box process the key as ordinary typing.
        if (Form_KeyDown(ke->key()))
            return true;
        if (watched == txtID)
            return txtID_KeyDown(ke->key(), ke->modifiers());
        if (watched == txtPwd)
            return txtPwd_KeyDown(ke->key(), ke->modifiers());
        break;
    }
    // The focus events are only watched, not consumed: the box must still receive them to show its
    // cursor.
    case QEvent::FocusIn:
        if (watched == txtID || watched == txtPwd) {
            auto* box = static_cast<QLineEdit*>(watched);
            platform::SetBackColor(box, kFocusColor);
            // After a mouse press has placed the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
        break;
    case QEvent::FocusOut:
        if (watched == txtID || watched == txtPwd)
            platform::SetBackColor(static_cast<QWidget*>(watched), kBoxColor);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Modifiers are not looked at, so Shift+F3 works like F3. Esc is taken here so that it goes
// through cmdCancel_Click and closes the main connection, which the dialog's own Esc handling
// would not do.
bool frmLog::Form_KeyDown(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_F4: cmdCancel_Click(); return true;
    case Qt::Key_F1: optOnline_Click(); return true;
    case Qt::Key_F2: optOffline_Click(); return true;
    case Qt::Key_F3: cmdOK_Click(); return true;
    default: return false;
    }
}

bool frmLog::txtID_KeyDown(int key, Qt::KeyboardModifiers mods)
{
    // Tab counts only without Shift. Qt normally reports Shift+Tab as Key_Backtab, which is
    // handled below.
    if (IsEnter(key) || key == Qt::Key_Down || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier))) {
        txtPwd->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Backtab)
        return true;   // stays in the ID box
    return false;
}

bool frmLog::txtPwd_KeyDown(int key, Qt::KeyboardModifiers mods)
{
    // Tab and Down start the login just as Enter does; they do not move on to the OK button.
    if (IsEnter(key) || key == Qt::Key_Down || (key == Qt::Key_Tab && !(mods & Qt::ShiftModifier))) {
        cmdOK_Click();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Backtab) {
        txtID->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void frmLog::cmdCancel_Click()
{
    // An earlier login attempt in this window may have left the main connection open. loggedIn_
    // stays false, which tells a cancelled window from a completed login.
    if (MainConn.isOpen())
        MainConn.close();
    reject();
}

// The button, F3 and the password box's Enter, Tab and Down all come through here, so the guard
// against a second start covers every one of them.
void frmLog::cmdOK_Click()
{
    // The exchange lets window messages through to show its progress: OK does not start again.
    if (running_)
        return;
    // Clears the flag on every way out, exceptions included. Were it left set after a failure, OK
    // would do nothing for the rest of this window's life.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(running_);
    try {
        runLogin();
    } catch (const platform::ProgramEnded&) {
        // Caught ahead of std::exception and passed on, so an ordered end of the program is never
        // reported as a failed login.
        throw;
    } catch (const std::exception& e) {
        Prs->setValue(0);
        ShowFailure(QStringLiteral("로그인하지 못했습니다. 다시 로그인하십시오."), QStringLiteral("frmLog.runLogin"), e, QString(),
                    platform::vbOKOnly);
    }
}

void frmLog::runLogin()
{
    WaitCursor hourglass;
    WindowLoginProgress progress;
    // The texts are handed over as they stand now. If the sequence throws, the hourglass is
    // removed while the stack unwinds, before cmdOK_Click shows its message.
    const LoginOutcome outcome = RunLoginSequence({txtID->text(), txtPwd->text()}, progress, loginLinks());
    // Given back before the switch, so the message boxes and windows below do not appear under an
    // hourglass.
    hourglass.restore();
    // The first three results end the program. WrongUser and Failed return with the window still
    // open for another try, and only LoggedIn goes on past the switch.
    switch (outcome.result) {
    case LoginResult::MaintenanceLogin:
        loginLinks().ShowDbSettings(this);
        platform::EndProgram();
        return;
    case LoginResult::ConnectFailed:
        ShowConnectFailure(outcome.connectFlag, outcome.errorNumber, outcome.error, outcome.cause);
        platform::EndProgram();
        return;
    case LoginResult::AccessCodeRefused:
        platform::MsgBox(QStringLiteral("인증번호 오류...... !"), platform::vbInformation, QStringLiteral("인증실패"));
        platform::EndProgram();
        return;
    case LoginResult::WrongUser:
        platform::MsgBox(QStringLiteral("사용자ID 또는 비밀번호를 확인하세요"), platform::vbInformation,
                         QStringLiteral("로그인실패"));
        focusIdIfEnabled();
        return;
    case LoginResult::Failed:
        Prs->setValue(0);
        ShowFailure(LoginFailureText(outcome), QStringLiteral("RunLoginSequence"), outcome.error, QString(), platform::vbOKOnly);
        return;
    case LoginResult::LoggedIn:
        break;
    }

    // Approvals whose sales a stop kept from being stored: the cashier is asked to cancel them now.
    if (outcome.approvalsAsked > 0)
        TellAskedApprovals();
    // Each notice appears only when its count is above zero, and all of them come before accept(),
    // while the login window is still there.
    if (outcome.approvalsOpened > 0)
        OfferOpenApprovals();
    if (outcome.memberAsked > 0)
        journal::TellUnknownMemberRequests();
    if (outcome.salesInDoubt > 0)
        TellSalesInDoubt();
    // Set before accept(), so code that runs as the window closes already sees a completed login.
    loggedIn_ = true;
    accept();
    try {
        // Called after accept() but still inside the OK handler, so running_ stays set until this
        // call returns.
        loginLinks().ShowSalesScreen();
    } catch (const PosError& e) {
        // The login window has closed already: report, and bring it back.
        ShowFailure(QStringLiteral("판매 화면을 열지 못했습니다. 다시 로그인하십시오."), QStringLiteral("ShowSalesScreen"), e, QString(),
                    platform::vbOKOnly);
        loggedIn_ = false;
        // Makes ShowLogin go round again with a new window instead of returning to its caller.
        salesScreenFailed_ = true;
    }
}

void frmLog::SetupCmd_Click()
{
    const std::optional<QString> code =
        platform::InputBox(QStringLiteral("* 인증번호를 입력하세요...... ?"), QStringLiteral("인증번호"));
    // The optional is tested before it is read, since there may be no answer. No answer and a
    // wrong one both lead to the refusal message, whereas cmdSet_Click and cmdSetPrn_Click stay
    // silent.
    if (code && *code == AccessCode()) {
        loginLinks().ShowSetup(this);
        return;
    }
    platform::MsgBox(QStringLiteral("인증번호 오류...... !"), platform::vbInformation, QStringLiteral("인증실패"));
}

void frmLog::cmdSet_Click()
{
    const std::optional<QString> code =
        platform::InputBox(QStringLiteral("설정비밀번호를입력하세요??"), QStringLiteral("설정번호"));
    if (code && *code == AccessCode()) {
        // Only fills the boxes, even when they are locked; the login itself still has to be
        // started with OK.
        txtID->setText(QString::fromUtf16(kMaintenanceUserID));
        txtPwd->setText(AccessCode());
    }
}

void frmLog::cmdSetPrn_Click()
{
    const std::optional<QString> code = platform::InputBox(QStringLiteral("비밀번호 입력??"), QStringLiteral("비밀번호#2"));
    // This tool has a code of its own, separate from the one that SetupCmd_Click and cmdSet_Click
    // compare with.
    if (!code || *code != QString::fromUtf16(kHardwarePrintCode))
        return;
    try {
        PrintHardwareSettings();
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("설정을 출력하지 못했습니다. 프린터를 확인하십시오."), QStringLiteral("PrintHardwareSettings"), e,
                    QString(), platform::vbOKOnly);
    }
}

void frmLog::PcAnyCmd_Click()
{
    try {
        loginLinks().ShowRemoteSupport(this);
    } catch (...) {
        // Remote support is a convenience; its failures are not the login's.
    }
}

void frmLog::chkCcBcp_Click()
{
    // clicked arrives after the box has changed, so isChecked() is already the new choice. Memory
    // is updated first: if the save fails, the choice still holds for this run but has not been
    // stored.
    PosSettings.giSetCcBcp = chkCcBcp->isChecked() ? 1 : 0;
    try {
        SaveSetting(QStringLiteral("giSetCcBcp"), QString::number(PosSettings.giSetCcBcp));
    } catch (const PosError& e) {
        ShowFailure(QStringLiteral("설정을 저장하지 못했습니다. 다시 고르십시오."), QStringLiteral("giSetCcBcp"), e, QString(),
                    platform::vbOKOnly);
    }
}

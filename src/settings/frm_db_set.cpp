// frmDBSet "데이타베이스 설정" (login window's maintenance (login_links.cpp)): the two database connections and the local database.
#include "settings/frm_db_set.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "settings/driver_box.h"
#include "settings/frm_config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds one connection group and hands the five new controls back through the
// reference-to-pointer parameters, so the caller's members are set once it returns. The
// constructor calls it once for the main database and once for the POS one. The controls all have
// the frame as parent, so Qt deletes them along with it.
QGroupBox* makeConnFrame(const QString& title, QComboBox*& driver, QLineEdit*& server, QLineEdit*& db,
                         QLineEdit*& uid, QLineEdit*& pwd, QStyle* starStyle, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(frame);
    driver = MakeDriverBox(frame);
    server = new QLineEdit(frame);
    db = new QLineEdit(frame);
    uid = new QLineEdit(frame);
    pwd = new QLineEdit(frame);
    pwd->setEchoMode(QLineEdit::Password);
    pwd->setStyle(starStyle);
    // The rows copy the pointers, so this table has to come after the controls are created. Its
    // order is also the order from top to bottom in the grid.
    const std::pair<QString, QWidget*> rows[] = {
        {QStringLiteral("DB종류"), driver},
        {QStringLiteral("컴퓨터명"), server},
        {QStringLiteral("데이타명"), db},
        {QStringLiteral("사용자명"), uid},
        {QStringLiteral("비밀번호"), pwd},
    };
    int r = 0;
    for (const auto& [label, w] : rows) {
        grid->addWidget(new QLabel(label, frame), r, 0);
        grid->addWidget(w, r, 1);
        ++r;
    }
    // A SQLite database is a file: the server and its login play no part.
    auto sync = [driver, server, uid, pwd] {
        // The comparison uses the item's data, not the caption the user sees, and ignores case, so
        // a driver name stored in other capitals still counts as SQLite.
        bool file = driver->currentData().toString().compare(QString::fromUtf16(kDriverSQLite),
                                                            Qt::CaseInsensitive) == 0;
        // Disabling a box keeps its text, and boxValues reads it all the same. Switching to SQLite
        // and back therefore loses nothing that was typed.
        server->setEnabled(!file);
        uid->setEnabled(!file);
        pwd->setEnabled(!file);
    };
    // The lambda holds copies of the pointers, so it stays usable after this function returns. The
    // frame as context object ends the connection when the frame is destroyed.
    QObject::connect(driver, &QComboBox::currentIndexChanged, frame, sync);
    // The signal fires only when the index changes, so the first state has to be set by hand.
    // Otherwise a list that starts on SQLite would show its server and login boxes enabled.
    sync();
    return frame;
}

// Reads one group into a ConnParts. The initializer follows the member order server, driver, uid,
// pwd, database, which differs from the parameter order. All the values are strings, so a swapped
// pair would still compile and would put, say, the user name in the database field.
ConnParts boxValues(QComboBox* driver, QLineEdit* server, QLineEdit* db, QLineEdit* uid, QLineEdit* pwd)
{
    return ConnParts{server->text(), driver->currentData().toString(), uid->text(), pwd->text(), db->text()};
}

// The reverse of boxValues. If ShowDriver changes the current index, the handler set up in
// makeConnFrame runs and enables or disables the server and login boxes to suit.
void showValues(const ConnParts& v, QComboBox* driver, QLineEdit* server, QLineEdit* db, QLineEdit* uid,
                QLineEdit* pwd)
{
    ShowDriver(driver, v.driver);
    server->setText(v.server);
    db->setText(v.database);
    uid->setText(v.uid);
    pwd->setText(v.pwd);
}

// Restores the normal pointer however the creation ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs one matching restore. Pairing them
    // in constructor and destructor keeps that balance even when an exception leaves the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Builds the controls, names them, connects them and then loads the values, so a constructed
// window is already filled. Form_Load catches PosError itself, so a failed load gives a message
// and an open window instead of a failed construction.
frmDBSet::frmDBSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBSet"));
    setWindowTitle(QStringLiteral("데이타베이스 설정"));
    setModal(true);
    // Both password boxes share this one style object. QWidget::setStyle does not take ownership,
    // so the style must live as long as the boxes do.
    QStyle* starStyle = MakeStarPasswordStyle(this);

    auto* top = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    Frame1 = makeConnFrame(QStringLiteral("메인 컴퓨터"), cboMainDriver, txtMainServer, txtMainDB, txtMainUID,
                           txtMainPWD, starStyle, this);
    Frame2 = makeConnFrame(QStringLiteral("POS 설정"), cboPOSDriver, txtPOSServer, txtPOSDB, txtPOSUID, txtPOSPWD,
                           starStyle, this);
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    top->addLayout(frames);

    auto* grid = new QGridLayout;
    txtZevID = new QLineEdit(this);
    txtZevPwd = new QLineEdit(this);
    txtInterVal = new QLineEdit(this);
    txtCDCount = new QLineEdit(this);
    CMDSET = new QPushButton(QStringLiteral("SET"), this);
    CMDSET->setToolTip(QStringLiteral("카드전문번호저장"));
    grid->addWidget(new QLabel(QStringLiteral("아이디"), this), 0, 0);
    grid->addWidget(txtZevID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("비밀번호"), this), 0, 2);
    grid->addWidget(txtZevPwd, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("주걱스캐너 사용시 :"), this), 1, 0);
    grid->addWidget(txtInterVal, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("카드전문번호"), this), 2, 0);
    grid->addWidget(txtCDCount, 2, 1);
    grid->addWidget(CMDSET, 2, 2);
    auto* warning = new QLabel(QStringLiteral("-->사전동의없이 건들지 마세요.!!"), this);
    warning->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(warning, 2, 3);
    top->addLayout(grid);

    auto* checks = new QGridLayout;
    // The box gets the window as parent and the grid only places it, so deleting or rebuilding the
    // layout would not delete the box.
    auto check = [this, checks](const QString& caption, int row, int col) {
        auto* c = new QCheckBox(caption, this);
        checks->addWidget(c, row, col);
        return c;
    };
    chkCcBcp = check(QStringLiteral("CC - BCP 사용안함"), 0, 0);
    chkHandScaner = check(QStringLiteral("주걱스캐너사용시"), 0, 1);
    chkNoDate = check(QStringLiteral("판매날짜변경불가"), 1, 0);
    chkJunPrnNone = check(QStringLiteral("전표번호해제"), 1, 1);
    chkPrnCom = check(QStringLiteral("프린터(COM3) 사용"), 2, 0);
    chkLog = check(QStringLiteral("로그사용"), 2, 1);
    chkSale20 = check(QStringLiteral("요일 할인 설정(20%)"), 3, 0);
    chkKeyCheck = check(QStringLiteral("키보드문제 발생시"), 3, 1);
    chkAutoUpdate = check(QStringLiteral("자동업데이트"), 4, 0);
    chkSound = check(QStringLiteral("소리"), 4, 1);
    chkMultiTable = check(QStringLiteral("분할DB사용"), 5, 0);
    top->addLayout(checks);

    Frame3 = new QGroupBox(QStringLiteral("고객점수"), this);
    auto* opts = new QHBoxLayout(Frame3);
    optCst1 = new QRadioButton(QStringLiteral("올림"), Frame3);
    optCst2 = new QRadioButton(QStringLiteral("반올림"), Frame3);
    optCst3 = new QRadioButton(QStringLiteral("절사"), Frame3);
    opts->addWidget(optCst1);
    opts->addWidget(optCst2);
    opts->addWidget(optCst3);
    top->addWidget(Frame3);

    auto* buttons = new QHBoxLayout;
    cmdCreateData = new QPushButton(QStringLiteral("DB생성"), this);
    cmdConfig = new QPushButton(QStringLiteral("설정"), this);
    cmdSave = new QPushButton(QStringLiteral("저장후 종료"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one. With this off, Enter neither saves nor starts creating a database.
    for (auto* b : {cmdCreateData, cmdConfig, cmdSave}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // This button sits beside its text box, outside the row handled by the loop above, so it needs
    // the same setting separately.
    CMDSET->setAutoDefault(false);
    top->addLayout(buttons);

    // Object names as the window bears them, so tests and tools find the controls by name.
    const std::pair<QObject*, const char*> names[] = {
        {Frame1, "Frame1"}, {cboMainDriver, "cboMainDriver"}, {txtMainServer, "txtMainServer"},
        {txtMainDB, "txtMainDB"}, {txtMainUID, "txtMainUID"}, {txtMainPWD, "txtMainPWD"},
        {Frame2, "Frame2"}, {cboPOSDriver, "cboPOSDriver"}, {txtPOSServer, "txtPOSServer"},
        {txtPOSDB, "txtPOSDB"}, {txtPOSUID, "txtPOSUID"}, {txtPOSPWD, "txtPOSPWD"},
        {txtZevID, "txtZevID"}, {txtZevPwd, "txtZevPwd"}, {txtInterVal, "txtInterVal"},
        {txtCDCount, "txtCDCount"}, {CMDSET, "CMDSET"}, {chkCcBcp, "chkCcBcp"},
        {chkHandScaner, "chkHandScaner"}, {chkNoDate, "chkNoDate"}, {chkJunPrnNone, "chkJunPrnNone"},
        {chkPrnCom, "chkPrnCom"}, {chkLog, "chkLog"}, {chkSale20, "chkSale20"},
        {chkKeyCheck, "chkKeyCheck"}, {chkAutoUpdate, "chkAutoUpdate"}, {chkSound, "chkSound"},
        {chkMultiTable, "chkMultiTable"}, {Frame3, "Frame3"}, {optCst1, "optCst1"},
        {optCst2, "optCst2"}, {optCst3, "optCst3"}, {cmdCreateData, "cmdCreateData"},
        {cmdConfig, "cmdConfig"}, {cmdSave, "cmdSave"},
    };
    for (const auto& [o, n] : names)
        o->setObjectName(QString::fromLatin1(n));

    connect(cmdSave, &QPushButton::clicked, this, &frmDBSet::cmdSave_Click);
    connect(cmdConfig, &QPushButton::clicked, this, &frmDBSet::cmdConfig_Click);
    connect(cmdCreateData, &QPushButton::clicked, this, &frmDBSet::cmdCreateData_Click);
    connect(CMDSET, &QPushButton::clicked, this, &frmDBSet::CMDSET_Click);
    // The clicked signal comes from the user's action and not from setChecked. That lets
    // showRounding display a value without these slots writing ZevSetCstIrt back.
    connect(optCst1, &QRadioButton::clicked, this, &frmDBSet::optCst1_Click);
    connect(optCst2, &QRadioButton::clicked, this, &frmDBSet::optCst2_Click);
    connect(optCst3, &QRadioButton::clicked, this, &frmDBSet::optCst3_Click);

    // Has to stay last: loading writes into the controls made above, and their pointers are unset
    // until then.
    Form_Load();
}

// Takes a snapshot of the controls with the text exactly as typed; nothing is trimmed, converted
// or checked here. The rounding choice is not part of it, because the optCst slots write that
// straight to ZevSetCstIrt.
DbSetForm frmDBSet::form() const
{
    DbSetForm f;
    f.main = boxValues(cboMainDriver, txtMainServer, txtMainDB, txtMainUID, txtMainPWD);
    f.pos = boxValues(cboPOSDriver, txtPOSServer, txtPOSDB, txtPOSUID, txtPOSPWD);
    f.zevId = txtZevID->text();
    f.zevPwd = txtZevPwd->text();
    f.interVal = txtInterVal->text();
    f.cdCount = txtCDCount->text();
    f.ccBcp = chkCcBcp->isChecked();
    f.handScaner = chkHandScaner->isChecked();
    f.noDate = chkNoDate->isChecked();
    f.junPrnNone = chkJunPrnNone->isChecked();
    f.prnCom = chkPrnCom->isChecked();
    f.log = chkLog->isChecked();
    f.sale20 = chkSale20->isChecked();
    f.keyCheck = chkKeyCheck->isChecked();
    f.autoUpdate = chkAutoUpdate->isChecked();
    f.sound = chkSound->isChecked();
    f.multiTable = chkMultiTable->isChecked();
    return f;
}

// The mirror of form(). A field added to DbSetForm needs a line in both, or a save would write its
// default in place of the loaded value. The rounding buttons are filled separately by
// showRounding.
void frmDBSet::setForm(const DbSetForm& f)
{
    showValues(f.main, cboMainDriver, txtMainServer, txtMainDB, txtMainUID, txtMainPWD);
    showValues(f.pos, cboPOSDriver, txtPOSServer, txtPOSDB, txtPOSUID, txtPOSPWD);
    txtZevID->setText(f.zevId);
    txtZevPwd->setText(f.zevPwd);
    txtInterVal->setText(f.interVal);
    txtCDCount->setText(f.cdCount);
    chkCcBcp->setChecked(f.ccBcp);
    chkHandScaner->setChecked(f.handScaner);
    chkNoDate->setChecked(f.noDate);
    chkJunPrnNone->setChecked(f.junPrnNone);
    chkPrnCom->setChecked(f.prnCom);
    chkLog->setChecked(f.log);
    chkSale20->setChecked(f.sale20);
    chkKeyCheck->setChecked(f.keyCheck);
    chkAutoUpdate->setChecked(f.autoUpdate);
    chkSound->setChecked(f.sound);
    chkMultiTable->setChecked(f.multiTable);
}

// Shows value as a position in the list optCst1, optCst2, optCst3: 1 checks optCst2, while 3 or -1
// leaves all of them unchecked.
void frmDBSet::showRounding(int value)
{
    QRadioButton* opts[] = {optCst1, optCst2, optCst3};
    for (int i = 0; i < 3; ++i) {
        // A value the window does not offer selects none; auto-exclusive buttons would keep one.
        opts[i]->setAutoExclusive(false);
        // With exclusivity off, checking one button does not clear the others, so the loop must
        // visit every button. With value 0 and optCst3 checked before, both are checked after the
        // first pass, and optCst3 is cleared when i reaches 2.
        opts[i]->setChecked(i == value);
        opts[i]->setAutoExclusive(true);
    }
}

namespace {

// The window's numbered frame, "오류번호 : n" and "오류내용 : " with Korean words and the
// reference; the store's or engine's own text goes to the log.
void ShowNumberedFailure(const QString& said, const QString& where, const PosError& e, const QString& title)
{
    // NoteFailure is evaluated as an argument, so the failure is noted before the box opens, and
    // the reference it returns is part of the text shown.
    platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(where, e), true), platform::vbCritical, title);
}

} // namespace

// There are two ways to fail. A failed connection comes back through connectFailed, so the loaded
// values are still shown and the message follows them. A thrown PosError skips setForm, which
// leaves the controls as they were built.
void frmDBSet::Form_Load()
{
    try {
        std::optional<PosError> connectFailed;
        setForm(LoadDbSetForm(&connectFailed));
        showRounding(ZevSetCstIrt);
        if (connectFailed)
            ShowConnectFailure(0, *connectFailed);
    } catch (const PosError& e) {
        ShowNumberedFailure(QStringLiteral("설정을 읽지 못했습니다. 설정 파일을 확인하십시오."), QStringLiteral("LoadDbSetForm"), e,
                            windowTitle());
    }
}

// These numbers must match the button positions in showRounding: 0 rounds up, 1 rounds to nearest,
// 2 cuts off. The value changes at the click, not when the window is saved.
void frmDBSet::optCst1_Click() { ZevSetCstIrt = 0; }
void frmDBSet::optCst2_Click() { ZevSetCstIrt = 1; }
void frmDBSet::optCst3_Click() { ZevSetCstIrt = 2; }

// Hands the snapshot from form() to SaveDbSetForm and closes the window only on Saved. The other
// results and a PosError leave it open with the input intact, so the user can correct it and try
// again.
void frmDBSet::cmdSave_Click()
{
    try {
        QString error;
        switch (SaveDbSetForm(form(), &error)) {
        case DbSetSaveResult::Saved:
            accept();
            return;
        case DbSetSaveResult::BadInterval:
            platform::MsgBox(QStringLiteral("주걱스캐너 사용시 값은 -32768 부터 32767 까지 입력하세요"),
                             platform::vbInformation, windowTitle());
            // The focus goes back to the rejected box. The limits named in the message are those
            // of a signed 16-bit number, so 32768 is already too large.
            txtInterVal->setFocus();
            return;
        case DbSetSaveResult::BadText:
            // Here the text set by SaveDbSetForm is shown to the user as it stands, so it must be
            // worded for the user.
            platform::MsgBox(error, platform::vbExclamation, windowTitle());
            return;
        case DbSetSaveResult::DbSettingsNotStored:
            // The store's keys are written; the window stays so the engineer can try again.
            ShowFailure(QStringLiteral("분할DB사용, 고객점수 설정을 메인 데이타베이스에 저장하지 못했습니다.\r\n"
                                       "메인 데이타베이스 연결을 확인한 뒤 다시 저장하십시오."),
                        QStringLiteral("SaveDbSetForm"), error, QStringLiteral("저장오류"));
            return;
        }
    } catch (const PosError& e) {
        ShowNumberedFailure(QStringLiteral("설정을 저장하지 못했습니다. 다시 저장하십시오."), QStringLiteral("SaveDbSetForm"), e,
                            QStringLiteral("저장오류"));
    }
}

// Stores only the card message number and leaves the window open. The same box is also part of
// form(), so cmdSave_Click passes it on as well. No message follows a success.
void frmDBSet::CMDSET_Click()
{
    try {
        StoreCardMsgNo(txtCDCount->text());
    } catch (const PosError& e) {
        ShowNumberedFailure(QStringLiteral("카드 메시지 번호를 저장하지 못했습니다. 다시 저장하십시오."), QStringLiteral("StoreCardMsgNo"), e,
                            QStringLiteral("저장오류"));
    }
}

// Used by both cmdConfig_Click and cmdCreateData_Click before they do anything else. The answer
// must match exactly, including case and spaces. When InputBox returns no value, empty text is
// compared instead, so that case takes the same path as a typed answer.
bool frmDBSet::askSettingsPassword()
{
    auto answer = platform::InputBox(QStringLiteral("설정 비밀번호를 입력하세요"), QStringLiteral("설정 비밀번호 입력"),
                                     QStringLiteral("0"));
    if (answer.value_or(QString()) != QString::fromUtf16(kMaintenanceAccessCode)) {
        platform::MsgBox(QStringLiteral("설정 비밀번호가 일치하지 않습니다."), platform::vbInformation,
                         QStringLiteral("설치비밀번호 불일치!"));
        return false;
    }
    return true;
}

// The child window lives on the stack inside the try block, so it is destroyed on every way out,
// before this window. The boxes here are not loaded again afterwards and keep showing what they
// held.
void frmDBSet::cmdConfig_Click()
{
    if (!askSettingsPassword())
        return;
    try {
        frmConfig config(this);
        platform::ShowModal(config);
    } catch (const PosError& e) {
        ShowNumberedFailure(QStringLiteral("설정작업 창을 열지 못했습니다. 다시 여십시오."), QStringLiteral("frmConfig"), e,
                            QStringLiteral("설정작업"));
    }
}

// Works from what the POS boxes hold at this moment, saved or not, and does not save them. The
// values are declared outside the try block so that the handler can name the server and database
// in the log.
void frmDBSet::cmdCreateData_Click()
{
    ConnParts v;
    try {
        if (!askSettingsPassword())
            return;
        v = boxValues(cboPOSDriver, txtPOSServer, txtPOSDB, txtPOSUID, txtPOSPWD);
        // An empty text means the fields passed. Otherwise it is the message for the user, and
        // nothing has been created yet.
        QString problem = CheckCreateFields(v);
        if (!problem.isEmpty()) {
            platform::MsgBox(problem);
            return;
        }
        CreateDbResult result;
        {
            // The inner scope restores the pointer before any message box opens. If the creation
            // throws, unwinding restores it before the handler below runs.
            WaitCursor wait;
            result = CreateLocalDatabase(v);
        }
        // A database that already exists is an ordinary result and not an exception, so it gets
        // its own message with no error number or log reference.
        if (result == CreateDbResult::Exists)
            platform::MsgBox(QStringLiteral("해당파일이 존재합니다..확인후 다시하세요!"));
    } catch (const PosError& e) {
        // The log names the database asked for (never the password) beside the engine's words.
        const QString ref = NoteFailure(QStringLiteral("CreateLocalDatabase ") + v.server + u' ' + v.database, e);
        // The user sees the error number and the log reference, which leads to the entry holding
        // the details.
        platform::MsgBox(QStringLiteral("Error: %1 ").arg(e.number())
                             + WithFailureRef(QStringLiteral("데이타베이스를 만들지 못했습니다. 입력한 값을 확인하십시오."), ref),
                         platform::vbOKOnly, QStringLiteral("데이타베이스생성오류!"));
    }
}

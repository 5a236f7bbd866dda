// The login window: its load, keys, colours and tools without databases; the login sequence on
// both engines is in frm_log_sequence_test.cpp.
#include "login_support.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "db/cst_server.h"
#include "db/dialect.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/coin_dispenser.h"
#include "platform/colors.h"
#include "support/env_var.h"
#include "support/failure_box.h"
#include "support/pty_pair.h"
#include "support/scripted_services.h"
#include "support/table_rows.h"
#include "support/wait_for.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks what the login window does before any database is opened: how loading treats stored
// settings, how keys, focus and colours work together, and how the tools guarded by a code react.
// Tests store settings first, then call Form_Load directly, and go on by sending keys or calling
// the click handlers; those that look at the focus activate the window before that. Message boxes,
// prepared answers and link calls are recorded by the fixture, so windows that would wait for a
// person return at once. The mode, the settings and the connections are global and are checked
// there as well as on the controls.
constexpr uint32_t kYellow = 0x0000FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
// Background of the mode button that is in force; kOther is that of the button not chosen. Both
// change together when the mode does.
constexpr uint32_t kChosen = 14012622;
constexpr uint32_t kOther = 15987699;

void ShowActive(frmLog& w)
{
    w.show();
    w.activateWindow();
    // A failure here ends the helper, not the calling test. Focus can be checked only once the
    // window is active, which is why the tests wait for it.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));
    QCoreApplication::processEvents();
}

// Delivers text as an input method does, in one piece and without key presses. A filter that
// looked at keys alone would miss it, and Korean names are entered this way.
void CommitText(QWidget* box, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
}

// Pairs each box's text with its title so that a whole sequence of boxes can be compared in one
// check; the style is left out.
std::vector<std::pair<QString, QString>> Boxes(const platform::ScriptedMessages& m)
{
    std::vector<std::pair<QString, QString>> out;
    for (const platform::MsgCall& c : m.boxes)
        out.emplace_back(c.text, c.title);
    return out;
}

// ---- Without databases ----

class LoginWindow : public LoginWindowTest {};

TEST_F(LoginWindow, ControlsAndCaptions)
{
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("로그인"));
    EXPECT_EQ(w.lblDate->text(), QStringLiteral("Ver 2021.07.07 (IC)"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("아 이 디:"));
    EXPECT_EQ(w.Label4->text(), QStringLiteral("패스워드:"));
    // Without a stored login the ID box starts with "1"; the question button's test relies on this
    // to show that a refused code changed nothing.
    EXPECT_EQ(w.txtID->text(), QStringLiteral("1"));
    EXPECT_EQ(w.txtPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.optOnline->text(), QStringLiteral("온라인( F1 )"));
    EXPECT_EQ(w.optOffline->text(), QStringLiteral("오프라인( F2 )"));
    EXPECT_TRUE(w.optOnline->isChecked());
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("확인(&F3)"));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("취소(&F4)"));
    EXPECT_EQ(w.chkCcBcp->text(), QStringLiteral("CC+"));
    EXPECT_EQ(w.SetupCmd->text(), QStringLiteral("S"));
    EXPECT_EQ(w.cmdSet->text(), QStringLiteral("?"));
    EXPECT_EQ(w.cmdSetPrn->text(), QStringLiteral("설정"));
    EXPECT_EQ(w.PcAnyCmd->text(), QStringLiteral("원격"));
    EXPECT_EQ(w.Prs->value(), 0);
    // Mode 1 is online and 2 is offline. Loading sets the number, the checked button and both
    // colours, and they must agree.
    EXPECT_EQ(PosOnLineMode, 1);
    EXPECT_EQ(platform::BackColor(w.optOnline), kChosen);
    EXPECT_EQ(platform::BackColor(w.optOffline), kOther);
}

TEST_F(LoginWindow, LoadSetsTheRunsStartingValues)
{
    // Values other than 0, so that the zeros expected after loading prove a reset and not just an
    // untouched start.
    SalesScreenActivated = 1;
    CstServerState = 2;
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(SalesScreenActivated, 0);
    EXPECT_EQ(CstServerState, 0);
    EXPECT_EQ(WorkDate.Year, 2021);
    EXPECT_EQ(WorkDate.Month, 7);
    EXPECT_EQ(WorkDate.Day, 15);
    // The last part is the terminal number plus 10: number 1, the default, gives 11.
    EXPECT_EQ(PosPcIp, QStringLiteral("192.168.0.11"));
    EXPECT_TRUE(links.calls.contains(QStringLiteral("SyncClockFromWeb")));
    EXPECT_TRUE(QDir(DataDir()).exists(QStringLiteral("ZevBackup/Print")));
    EXPECT_TRUE(services.msg.boxes.empty());
}

// With no settings stored yet, loading writes a full set of defaults, dated with the scripted
// clock's day. The tests that store "Update" beforehand do so to keep out of this path.
TEST_F(LoginWindow, FirstRunStoresTheDefaults)
{
    frmLog w;
    w.Form_Load();
    const std::pair<const char*, const char*> stored[] = {
        {"Update", "20210715"},    {"giSetPosNo", "1"},       {"gsSetPrnPort", "LPT1"},
        {"giSetVan", "3"},         {"gsSetScan", "9600,N,8,1"}, {"giSetScanPort", "1"},
        {"giSetPos", "0"},         {"giSetDisp", "0"},        {"gsCodeDate", ""},
    };
    for (auto [key, value] : stored)
        EXPECT_EQ(GetSetting(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetVerInfo")), QStringLiteral("8.0.0"));
}

// A configured terminal's file is never taken for a first run: without "Update" its values are
// used, and a file that cannot be read is reported; neither is written over.
TEST_F(LoginWindow, StoredSettingsAreKeptOrReportedNeverReplaced)
{
    const QString ini = QStringLiteral("[ZevPosSet]\r\ngiSetPosNo=7\r\ngsSetDanId=T-77\r\n");
    // The byte order mark FF FE followed by the text's 16-bit units, two bytes each, hence size()
    // * 2.
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(ini.utf16()), ini.size() * 2);
    const struct {
        const char* name;
        QByteArray bytes;
        bool reported;
        // The number expected after loading: 7 when the file was accepted, 1 when it was refused
        // and the defaults are used.
        int16_t posNo;
        int line = 0;   // the line the box names
    } cases[] = {
        {"no Update key", ini.toLatin1(), false, 7},
        {"re-saved as UTF-16", utf16, true, 1},
        {"a line without =", "[ZevPosSet]\r\ngiSetPosNo=7\r\nstray text\r\ngsSetDanId=T-77\r\n", true, 1, 3},
        {"bytes that are not UTF-8", "[ZevPosSet]\r\ngiSetPosNo=7\r\ngsSetDanId=T\xe9-77\r\n", true, 1, 3},
        {"a value cut at ;", "[ZevPosSet]\r\ngiSetPosNo=7\r\ngsSetDanId=T-77;8\r\n", true, 1, 3},
    };
    for (const auto& c : cases) {
        // Fresh folders for each round, so that no file or lock of the previous case is found.
        IsolatedDirs own;
        services.msg.boxes.clear();
        // The settings are held outside the window; without this reset, the values of the round
        // before could hide a file that was not read.
        ResetLoginProcessState();
        QDir().mkpath(ConfigDir());
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        {
            // The inner block destroys the window before the file is examined, so a write made on
            // closing would be noticed too.
            frmLog w;
            w.Form_Load();
            EXPECT_EQ(PosSettings.giSetPosNo, c.posNo) << c.name;
            // Shows that the number in use reached the derived value as well: 7 gives 17, and the
            // default 1 gives 11.
            EXPECT_EQ(PosPcIp, QStringLiteral("192.168.0.%1").arg(c.posNo + 10)) << c.name;
        }
        if (c.reported) {
            ASSERT_EQ(services.msg.boxes.size(), 1u) << c.name;
            // The file's path is for support: the daily log keeps it under the box's reference.
            EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("설정 파일을 읽을 수 없어 저장된 설정을 불러오지 못했습니다.")))
                << services.msg.boxes[0].text.toStdString();
            ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), SettingsFilePath(), QStringLiteral("설정 파일 오류"));
            // What is wrong and where, for the operator to mend.
            if (c.line > 0) {
                EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("%1번째 줄: ").arg(c.line)))
                    << services.msg.boxes[0].text.toStdString();
            }
            EXPECT_EQ(services.msg.boxes[0].style, platform::vbCritical) << c.name;
            QFile back(SettingsFilePath());
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            // The bytes are compared whole. A refused file must stay as it was, since it still
            // holds the terminal's only configuration.
            EXPECT_EQ(back.readAll(), c.bytes) << c.name;
        } else {
            EXPECT_TRUE(services.msg.boxes.empty()) << c.name;
            SettingsStore stored;
            EXPECT_EQ(stored.value(QStringLiteral("giSetPosNo")), QStringLiteral("7")) << c.name;
            EXPECT_EQ(stored.value(QStringLiteral("gsSetDanId")), QStringLiteral("T-77")) << c.name;
            // An accepted file that lacks "Update" must not get one by being loaded, which would
            // mean that the defaults had been stored over it.
            EXPECT_FALSE(stored.contains(QStringLiteral("Update"))) << c.name;
        }
    }
}

TEST_F(LoginWindow, EmptyPrinterPortLoadsAsLpt1WithoutBeingRewritten)
{
    // With "Update" present, loading does not take this for a first run, so the empty port and the
    // 0 below are read as stored values.
    SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
    SaveSetting(QStringLiteral("gsSetPrnPort"), QString());
    SaveSetting(QStringLiteral("giSetScanPort"), QStringLiteral("0"));
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(PosSettings.giSetScanPort, 1);
    // A new store reads what is in the file, while PosSettings holds the values in use. The
    // replacements LPT1 and 1 must appear in the second and not in the first.
    SettingsStore fresh;
    EXPECT_EQ(fresh.value(QStringLiteral("gsSetPrnPort")), QString());
    EXPECT_EQ(fresh.value(QStringLiteral("giSetScanPort")), QStringLiteral("0"));
}

TEST_F(LoginWindow, SecondCopyEndsWithItsMessage)
{
    QDir().mkpath(ConfigDir());
    // The test plays the running copy by holding the lock file that the program itself uses.
    QLockFile running(QDir(ConfigDir()).filePath(QStringLiteral("zevpos.lock")));
    // A wait of 0 means that the lock is either free at once or the test stops.
    ASSERT_TRUE(running.tryLock(0));
    frmLog w;
    EXPECT_THROW(w.Form_Load(), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("이미 프로그램이 실행중입니다 !"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("실행오류"));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbInformation);
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));   // the running copy's settings untouched
}

TEST_F(LoginWindow, FixedLoginFillsAndLocksBothBoxes)
{
    SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
    SaveSetting(QStringLiteral("gsSetID"), QStringLiteral("demo"));
    SaveSetting(QStringLiteral("gsSetPWD"), QStringLiteral("1234"));
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(w.txtID->text(), QStringLiteral("demo"));
    EXPECT_EQ(w.txtPwd->text(), QStringLiteral("1234"));
    EXPECT_FALSE(w.txtID->isEnabled());
    EXPECT_FALSE(w.txtPwd->isEnabled());
    ShowActive(w);
    // Both boxes are disabled and cannot take the focus, so it goes to OK and one key completes
    // the login. It arrives through the event loop, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return w.cmdOK->hasFocus(); }));
}

TEST_F(LoginWindow, QuotesNeverStayInTheBoxes)
{
    frmLog w;
    w.Form_Load();
    ShowActive(w);
    for (QLineEdit* box : {w.txtID, w.txtPwd}) {
        box->setFocus();
        box->clear();
        // The same rule is checked on two ways in: single keys here, which turn ab'c' into abc,
        // and committed text below, which adds 홍길동 without its quote.
        QTest::keyClicks(box, QStringLiteral("ab'c'"));
        EXPECT_EQ(box->text(), QStringLiteral("abc"));
        CommitText(box, QStringLiteral("홍'길동"));
        EXPECT_EQ(box->text(), QStringLiteral("abc홍길동"));
        // A lone quote committed after the first character must vanish and leave the cursor at 1.
        // Putting the cleaned text back with setText() alone would send the cursor to the end.
        box->setCursorPosition(1);
        CommitText(box, QStringLiteral("'"));
        EXPECT_EQ(box->text(), QStringLiteral("abc홍길동"));
        EXPECT_EQ(box->cursorPosition(), 1);
    }
}

TEST_F(LoginWindow, KeysMoveBetweenTheBoxesAndChooseTheMode)
{
    frmLog w;
    w.Form_Load();
    ShowActive(w);
    ASSERT_TRUE(WaitFor([&] { return w.txtID->hasFocus(); }));
    EXPECT_EQ(platform::BackColor(w.txtID), kYellow);
    EXPECT_EQ(platform::BackColor(w.txtPwd), kWhite);

    // Up and Shift+Tab have nowhere to go from the first box, so the focus stays where it is.
    QTest::keyClick(w.txtID, Qt::Key_Up);
    EXPECT_TRUE(w.txtID->hasFocus());
    QTest::keyClick(w.txtID, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.txtID->hasFocus());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Tab}) {
        // The round before left the focus in the password box, so it is put back to make each key
        // prove its own move.
        w.txtID->setFocus();
        QTest::keyClick(w.txtID, key);
        EXPECT_TRUE(w.txtPwd->hasFocus()) << key;
    }
    EXPECT_EQ(platform::BackColor(w.txtID), kWhite);
    EXPECT_EQ(platform::BackColor(w.txtPwd), kYellow);
    QTest::keyClick(w.txtPwd, Qt::Key_Up);
    EXPECT_TRUE(w.txtID->hasFocus());

    // F1 and F2 work while a box has the focus; the focus goes back to the ID box.
    w.txtPwd->setFocus();
    QTest::keyClick(w.txtPwd, Qt::Key_F2);
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_TRUE(w.optOffline->isChecked());
    EXPECT_EQ(platform::BackColor(w.optOffline), kChosen);
    EXPECT_EQ(platform::BackColor(w.optOnline), kOther);
    EXPECT_TRUE(w.txtID->hasFocus());
    QTest::keyClick(w.txtID, Qt::Key_F1);
    EXPECT_EQ(PosOnLineMode, 1);
    EXPECT_TRUE(w.optOnline->isChecked());
    EXPECT_EQ(platform::BackColor(w.optOnline), kChosen);
}

TEST_F(LoginWindow, EscapeAndF4Cancel)
{
    // A new window for each key, because cancelling closes the one it was pressed in.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F4}) {
        frmLog w;
        w.Form_Load();
        ShowActive(w);
        QTest::keyClick(w.txtID, key);
        EXPECT_FALSE(w.isVisible()) << key;
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_FALSE(w.loggedIn());
    }
}

TEST_F(LoginWindow, MaintenanceLoginOpensDatabaseSettingsWithoutADatabase)
{
    frmLog w;
    w.Form_Load();   // first run: no connection is configured at all
    w.txtID->setText(QStringLiteral("QUILBERT"));
    w.txtPwd->setText(QStringLiteral("27158830264"));
    // The settings window is shown instead of a login, and the program then ends so that new
    // settings take effect on a fresh start. Neither database is touched on this path.
    EXPECT_THROW(w.cmdOK_Click(), platform::ProgramEnded);
    EXPECT_EQ(links.calls.last(), QStringLiteral("frmDBSet"));
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
    EXPECT_TRUE(services.msg.boxes.empty());

    // Letter case counts: "quilbert" is an ordinary login and goes to the database.
    frmLog other;
    other.txtID->setText(QStringLiteral("quilbert"));
    other.txtPwd->setText(QStringLiteral("27158830264"));
    // Both logins end the program, so the exception alone does not tell them apart. The box does:
    // an ordinary login tries to connect, and with nothing configured that fails.
    EXPECT_THROW(other.cmdOK_Click(), platform::ProgramEnded);
    ASSERT_FALSE(services.msg.boxes.empty());
    EXPECT_EQ(services.msg.boxes.back().title, QStringLiteral("DB연결실패"));
}

TEST_F(LoginWindow, MaintenanceLoginShowsTheRealDatabaseSettingsWindow)
{
    SetLoginLinks(nullptr);
    frmLog w;
    w.Form_Load();
    QString seen;
    // The window is modal: look at it and close it from the event loop it runs.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The timer fires inside the settings window's own event loop. The check against w keeps
        // the poll from closing the login window should that be the modal one.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &w) {
            seen = modal->windowTitle();
            modal->close();
        }
    });
    poll.start(10);
    w.txtID->setText(QStringLiteral("QUILBERT"));
    w.txtPwd->setText(QStringLiteral("27158830264"));
    // Blocks until the poll has closed the settings window, and throws after that, so the title is
    // already in hand when the next line reads it.
    EXPECT_THROW(w.cmdOK_Click(), platform::ProgramEnded);
    EXPECT_EQ(seen, QStringLiteral("데이타베이스 설정"));
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
}

TEST_F(LoginWindow, ReceiptPrinterOnASerialPortIsTestedAtLoad)
{
    struct Case {
        int16_t printer;
        QByteArray sent;
    };
    // Which bytes go out depends on the printer number: 4 gets a Korean test word in code page
    // 949, 5 gets a two-byte sequence.
    const Case cases[] = {{4, ToCp949(QStringLiteral("테스트"))}, {5, QByteArray("\x1b\x69", 2)}};
    for (const Case& c : cases) {
        PtyPair line;
        ASSERT_TRUE(line.ok()) << line.error.toStdString();
        // Directs COM3 to one end of a pseudo-terminal pair; what the window writes there is read
        // back from the other end.
        EnvVar port("ZEVPOS_PORT_3", line.a);
        SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
        SaveSetting(QStringLiteral("gsSetPrnPort"), QStringLiteral("COM3"));
        SaveSetting(QStringLiteral("giSetPrint"), QString::number(c.printer));
        ReleaseSingleInstance();
        frmLog w;
        w.Form_Load();
        // Asks for exactly as many bytes as are expected, so the read knows when it is complete.
        EXPECT_EQ(line.readPeer(int(c.sent.size())), c.sent) << c.printer;
    }
    // A port that is not there leaves no trace.
    SaveSetting(QStringLiteral("gsSetPrnPort"), QStringLiteral("COM9"));
    EnvVar missing("ZEVPOS_PORT_9", dirs.filePath(QStringLiteral("no-such-port")));
    ReleaseSingleInstance();
    frmLog w;
    w.Form_Load();
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_F(LoginWindow, SetupButtonAsksForTheAccessCode)
{
    frmLog w;
    w.Form_Load();
    // Taken in order by the three clicks: the right code, the same code with a space after it, and
    // a cancelled question.
    services.msg.inputAnswers = {QStringLiteral("27158830264"), QStringLiteral("27158830264 "), std::nullopt};
    w.SetupCmd_Click();
    w.SetupCmd_Click();
    w.SetupCmd_Click();
    ASSERT_EQ(services.msg.inputs.size(), 3u);
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("* 인증번호를 입력하세요...... ?"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("인증번호"));
    // The comparison is exact, so the trailing space is refused. Cancelling is told in the same
    // box as a wrong code, which makes one opening and two refusals.
    EXPECT_EQ(links.calls.count(QStringLiteral("frmSetup")), 1);
    const std::pair<QString, QString> refused{QStringLiteral("인증번호 오류...... !"), QStringLiteral("인증실패")};
    EXPECT_EQ(Boxes(services.msg), (std::vector<std::pair<QString, QString>>{refused, refused}));
}

TEST_F(LoginWindow, QuestionButtonFillsTheMaintenanceLogin)
{
    frmLog w;
    w.Form_Load();
    // Unlike the setup button, a wrong answer here is passed over in silence and leaves both boxes
    // as they were. The right one fills in the maintenance login, which the user still has to
    // confirm with OK.
    services.msg.inputAnswers = {QStringLiteral("wrong"), QStringLiteral("27158830264")};
    w.cmdSet_Click();
    EXPECT_EQ(w.txtID->text(), QStringLiteral("1"));
    EXPECT_EQ(w.txtPwd->text(), QString());
    EXPECT_TRUE(services.msg.boxes.empty());
    w.cmdSet_Click();
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("설정비밀번호를입력하세요??"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("설정번호"));
    EXPECT_EQ(w.txtID->text(), QStringLiteral("QUILBERT"));
    EXPECT_EQ(w.txtPwd->text(), QStringLiteral("27158830264"));
}

TEST_F(LoginWindow, SettingsPrintoutNeedsItsPassword)
{
    frmLog w;
    w.Form_Load();
    const QString file = dirs.filePath(QStringLiteral("lpt1.out"));
    EnvVar lpt("ZEVPOS_PORT_LPT1", file);
    // The first answer opens the other tools but not this one, which has a password of its own.
    // Refused, it must not even create the output file.
    services.msg.inputAnswers = {QStringLiteral("27158830264"), QStringLiteral("18064927308")};
    w.cmdSetPrn_Click();
    EXPECT_FALSE(QFile::exists(file));
    w.cmdSetPrn_Click();
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("비밀번호 입력??"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("비밀번호#2"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), HardwareSettingsBytes());
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_F(LoginWindow, UnreachablePrinterIsReportedAndTheWindowStays)
{
    frmLog w;
    w.Form_Load();
    // LPT1 is directed into a folder that does not exist, so opening it fails in the same way on
    // any machine.
    EnvVar lpt("ZEVPOS_PORT_LPT1", dirs.filePath(QStringLiteral("no/such/dir/lp0")));
    services.msg.inputAnswers = {QStringLiteral("18064927308")};
    w.cmdSetPrn_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    // The wording is left open; what counts is that the failure is told in one box and does not
    // leave the click as an exception.
    EXPECT_FALSE(services.msg.boxes[0].text.isEmpty());
}

TEST_F(LoginWindow, RemoteSupportFailureIsIgnored)
{
    struct Failing : RecordingLoginLinks {
        void ShowRemoteSupport(QWidget*) override { throw PosError(5, QStringLiteral("no remote")); }
    } failing;
    SetLoginLinks(&failing);
    frmLog w;
    w.Form_Load();
    // The error thrown by the link must end inside the click handler, with no box and no
    // exception.
    w.PcAnyCmd_Click();
    EXPECT_TRUE(services.msg.boxes.empty());
    // The same window is then used with the recording links, which shows that the button still
    // works after a failure.
    SetLoginLinks(&links);
    w.PcAnyCmd_Click();
    EXPECT_EQ(links.calls.last(), QStringLiteral("PcAnyFrm"));
}

TEST_F(LoginWindow, DownloadSwitchIsStoredAtOnce)
{
    SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
    SaveSetting(QStringLiteral("giSetCcBcp"), QStringLiteral("7"));   // neither 0 nor 1: clear
    frmLog w;
    w.Form_Load();
    EXPECT_FALSE(w.chkCcBcp->isChecked());
    EXPECT_EQ(PosSettings.giSetCcBcp, 0);
    w.chkCcBcp->click();
    // Read through a new store right after the click, while the window is still open: the switch
    // is saved by the click itself and does not wait for a login.
    EXPECT_EQ(SettingsStore().value(QStringLiteral("giSetCcBcp")), QStringLiteral("1"));
    EXPECT_EQ(PosSettings.giSetCcBcp, 1);
    w.chkCcBcp->click();
    EXPECT_EQ(SettingsStore().value(QStringLiteral("giSetCcBcp")), QStringLiteral("0"));
}

} // namespace

// The login window: its load, keys, colours, tools and the login sequence with each of its
// outcomes, on both engines.
#include "login_support.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/settings_store.h"
#include "db/dialect.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "devices/coin_dispenser.h"
#include "exchange/cst_server.h"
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

constexpr uint32_t kYellow = 0x0000FFFF;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kChosen = 14012622;
constexpr uint32_t kOther = 15987699;

void ShowActive(frmLog& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));
    QCoreApplication::processEvents();
}

void CommitText(QWidget* box, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
}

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
    EXPECT_EQ(PosOnLineMode, 1);
    EXPECT_EQ(platform::BackColor(w.optOnline), kChosen);
    EXPECT_EQ(platform::BackColor(w.optOffline), kOther);
}

TEST_F(LoginWindow, LoadSetsTheRunsStartingValues)
{
    SalesScreenActivated = 1;
    CstServerState = 2;
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(SalesScreenActivated, 0);
    EXPECT_EQ(CstServerState, 0);
    EXPECT_EQ(WorkDate.Year, 2021);
    EXPECT_EQ(WorkDate.Month, 7);
    EXPECT_EQ(WorkDate.Day, 15);
    EXPECT_EQ(PosPcIp, QStringLiteral("192.168.0.11"));
    EXPECT_TRUE(links.calls.contains(QStringLiteral("SyncClockFromWeb")));
    EXPECT_TRUE(QDir(DataDir()).exists(QStringLiteral("ZevBackup/Print")));
    EXPECT_TRUE(services.msg.boxes.empty());
}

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
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(ini.utf16()), ini.size() * 2);
    const struct {
        const char* name;
        QByteArray bytes;
        bool reported;
        int16_t posNo;
    } cases[] = {
        {"no Update key", ini.toLatin1(), false, 7},
        {"re-saved as UTF-16", utf16, true, 1},
    };
    for (const auto& c : cases) {
        IsolatedDirs own;
        services.msg.boxes.clear();
        ResetLoginProcessState();
        QDir().mkpath(ConfigDir());
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        {
            frmLog w;
            w.Form_Load();
            EXPECT_EQ(PosSettings.giSetPosNo, c.posNo) << c.name;
            EXPECT_EQ(PosPcIp, QStringLiteral("192.168.0.%1").arg(c.posNo + 10)) << c.name;
        }
        if (c.reported) {
            ASSERT_EQ(services.msg.boxes.size(), 1u) << c.name;
            EXPECT_EQ(services.msg.boxes[0].text, UnreadableSettingsMessage(SettingsFilePath())) << c.name;
            EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("설정 파일 오류")) << c.name;
            EXPECT_EQ(services.msg.boxes[0].style, platform::vbCritical) << c.name;
            QFile back(SettingsFilePath());
            ASSERT_TRUE(back.open(QIODevice::ReadOnly));
            EXPECT_EQ(back.readAll(), c.bytes) << c.name;
        } else {
            EXPECT_TRUE(services.msg.boxes.empty()) << c.name;
            SettingsStore stored;
            EXPECT_EQ(stored.value(QStringLiteral("giSetPosNo")), QStringLiteral("7")) << c.name;
            EXPECT_EQ(stored.value(QStringLiteral("gsSetDanId")), QStringLiteral("T-77")) << c.name;
            EXPECT_FALSE(stored.contains(QStringLiteral("Update"))) << c.name;
        }
    }
}

TEST_F(LoginWindow, EmptyPrinterPortLoadsAsLpt1WithoutBeingRewritten)
{
    SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
    SaveSetting(QStringLiteral("gsSetPrnPort"), QString());
    SaveSetting(QStringLiteral("giSetScanPort"), QStringLiteral("0"));
    frmLog w;
    w.Form_Load();
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(PosSettings.giSetScanPort, 1);
    SettingsStore fresh;
    EXPECT_EQ(fresh.value(QStringLiteral("gsSetPrnPort")), QString());
    EXPECT_EQ(fresh.value(QStringLiteral("giSetScanPort")), QStringLiteral("0"));
}

TEST_F(LoginWindow, SecondCopyEndsWithItsMessage)
{
    QDir().mkpath(ConfigDir());
    QLockFile running(QDir(ConfigDir()).filePath(QStringLiteral("zevpos.lock")));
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
        QTest::keyClicks(box, QStringLiteral("ab'c'"));
        EXPECT_EQ(box->text(), QStringLiteral("abc"));
        CommitText(box, QStringLiteral("홍'길동"));
        EXPECT_EQ(box->text(), QStringLiteral("abc홍길동"));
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

    QTest::keyClick(w.txtID, Qt::Key_Up);
    EXPECT_TRUE(w.txtID->hasFocus());
    QTest::keyClick(w.txtID, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.txtID->hasFocus());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Tab}) {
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
    EXPECT_THROW(w.cmdOK_Click(), platform::ProgramEnded);
    EXPECT_EQ(links.calls.last(), QStringLiteral("frmDBSet"));
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
    EXPECT_TRUE(services.msg.boxes.empty());

    // Letter case counts: "quilbert" is an ordinary login and goes to the database.
    frmLog other;
    other.txtID->setText(QStringLiteral("quilbert"));
    other.txtPwd->setText(QStringLiteral("27158830264"));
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
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &w) {
            seen = modal->windowTitle();
            modal->close();
        }
    });
    poll.start(10);
    w.txtID->setText(QStringLiteral("QUILBERT"));
    w.txtPwd->setText(QStringLiteral("27158830264"));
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
    const Case cases[] = {{4, ToCp949(QStringLiteral("테스트"))}, {5, QByteArray("\x1b\x69", 2)}};
    for (const Case& c : cases) {
        PtyPair line;
        ASSERT_TRUE(line.ok()) << line.error.toStdString();
        EnvVar port("ZEVPOS_PORT_3", line.a);
        SaveSetting(QStringLiteral("Update"), QStringLiteral("20210701"));
        SaveSetting(QStringLiteral("gsSetPrnPort"), QStringLiteral("COM3"));
        SaveSetting(QStringLiteral("giSetPrint"), QString::number(c.printer));
        ReleaseSingleInstance();
        frmLog w;
        w.Form_Load();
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
    services.msg.inputAnswers = {QStringLiteral("27158830264"), QStringLiteral("27158830264 "), std::nullopt};
    w.SetupCmd_Click();
    w.SetupCmd_Click();
    w.SetupCmd_Click();
    ASSERT_EQ(services.msg.inputs.size(), 3u);
    EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("* 인증번호를 입력하세요...... ?"));
    EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("인증번호"));
    EXPECT_EQ(links.calls.count(QStringLiteral("frmSetup")), 1);
    const std::pair<QString, QString> refused{QStringLiteral("인증번호 오류...... !"), QStringLiteral("인증실패")};
    EXPECT_EQ(Boxes(services.msg), (std::vector<std::pair<QString, QString>>{refused, refused}));
}

TEST_F(LoginWindow, QuestionButtonFillsTheMaintenanceLogin)
{
    frmLog w;
    w.Form_Load();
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
    EnvVar lpt("ZEVPOS_PORT_LPT1", dirs.filePath(QStringLiteral("no/such/dir/lp0")));
    services.msg.inputAnswers = {QStringLiteral("18064927308")};
    w.cmdSetPrn_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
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
    w.PcAnyCmd_Click();
    EXPECT_TRUE(services.msg.boxes.empty());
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
    EXPECT_EQ(SettingsStore().value(QStringLiteral("giSetCcBcp")), QStringLiteral("1"));
    EXPECT_EQ(PosSettings.giSetCcBcp, 1);
    w.chkCcBcp->click();
    EXPECT_EQ(SettingsStore().value(QStringLiteral("giSetCcBcp")), QStringLiteral("0"));
}

// ---- The login sequence on both engines ----

class LoginSequence : public LoginDbTest {};

TEST_P(LoginSequence, OnlineLoginOpensBothDatabasesAndShowsTheSalesScreen)
{
    storeSettings();
    auto w = loadWindow();
    links.calls.clear();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));

    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes[0].text.toStdString();
    EXPECT_TRUE(w->loggedIn());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("UploadOfflineSales"), QStringLiteral("DownloadMasterData"),
                                        QStringLiteral("frmMain")}));
    EXPECT_EQ(LoginUser.LogID, QStringLiteral("demo"));
    EXPECT_EQ(LoginUser.PcdName, QStringLiteral("김하나"));
    EXPECT_EQ(LoginUser.PosNo, 3);
    EXPECT_EQ(MainConn.connText(), mainText);
    EXPECT_EQ(PosConn.connText(), localText);
    EXPECT_FALSE(MainConn.sharesWith(PosConn));
    // The local database has its base tables and the month's tables; the row is on the main one.
    EXPECT_TRUE(TableExists(local, QStringLiteral("GdsCode")));
    EXPECT_TRUE(TableExists(local, QStringLiteral("PanChit2107")));
    EXPECT_TRUE(TableExists(conn(), QStringLiteral("PanChit2107")));
    EXPECT_EQ(loginRows(conn()), 1);
    EXPECT_EQ(loginRows(local), 0);
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QStringLiteral("20210715"));
}

TEST_P(LoginSequence, OfflineLoginWorksOnTheLocalDatabaseAlone)
{
    // The local database is a copy of the store's masters.
    for (const char* table : {"LogOn", "PsnCode", "ZevRegistry"})
        CreateCatalogueTable(local, QString::fromLatin1(table), QString::fromLatin1(table));
    local.execute(QStringLiteral("Insert Into LogOn (LogID, LogPwd, LogPsnKey) Values ('kim', '55', 3)"));
    setReg(local, QStringLiteral("ZevMultiTable"), 1);
    setReg(local, QStringLiteral("ZevMainVersion"), 210);
    storeSettings();
    auto w = loadWindow();
    QTest::keyClick(w->txtID, Qt::Key_F2);
    links.calls.clear();
    login(*w, QStringLiteral("kim"), QStringLiteral("55"));

    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_TRUE(w->loggedIn());
    EXPECT_EQ(links.calls, QStringList{QStringLiteral("frmMain")});   // no upload, no download
    EXPECT_EQ(MainConn.connText(), localText);
    EXPECT_EQ(PosConn.connText(), localText);
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
    EXPECT_EQ(loginRows(local), 1);
    EXPECT_EQ(loginRows(conn()), 0);
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QString());
}

TEST_P(LoginSequence, WrongPasswordKeepsTheWindowOpen)
{
    storeSettings();
    auto w = loadWindow();
    ShowActive(*w);
    links.calls.clear();
    w->txtID->setText(QStringLiteral("demo"));
    w->txtPwd->setText(QStringLiteral("9999"));
    w->txtPwd->setFocus();
    QTest::keyClick(w->txtPwd, Qt::Key_Return);

    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("사용자ID 또는 비밀번호를 확인하세요"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("로그인실패"));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbInformation);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->loggedIn());
    EXPECT_TRUE(w->txtID->hasFocus());
    EXPECT_TRUE(links.calls.isEmpty());
    EXPECT_TRUE(LoginUser.LogID.isEmpty());
    EXPECT_EQ(loginRows(conn()), 0);
    // The connections stay as the sequence left them; the next OK runs it all again.
    EXPECT_TRUE(MainConn.isOpen());
    EXPECT_TRUE(PosConn.isOpen());
    w->txtPwd->setText(QStringLiteral("1234"));
    QTest::keyClick(w->txtPwd, Qt::Key_F3);
    EXPECT_TRUE(w->loggedIn());
}

TEST_P(LoginSequence, SingleTableDatabaseAsksForTheAccessCode)
{
    struct Case {
        std::optional<int> multiTable;
        std::optional<QString> answer;
        bool goesOn;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("27158830264"), true},
        {0, QStringLiteral("27158830264"), true},
        {0, QStringLiteral("12345"), false},
        {std::nullopt, std::nullopt, false},
    };
    storeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("(cancel)")).toStdString());
        setReg(conn(), QStringLiteral("ZevMultiTable"), c.multiTable);
        services.msg.boxes.clear();
        services.msg.inputs.clear();
        services.msg.inputAnswers = {c.answer};
        auto w = loadWindow();
        if (c.goesOn) {
            login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
            EXPECT_TRUE(w->loggedIn());
            ASSERT_EQ(services.msg.boxes.size(), 1u);
        } else {
            EXPECT_THROW(login(*w, QStringLiteral("demo"), QStringLiteral("1234")), platform::ProgramEnded);
            ASSERT_EQ(services.msg.boxes.size(), 2u);
            EXPECT_EQ(services.msg.boxes[1].text, QStringLiteral("인증번호 오류...... !"));
            EXPECT_EQ(services.msg.boxes[1].title, QStringLiteral("인증실패"));
        }
        EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("* DB설정이 단일모드에서 실행할 수 없습니다 !"));
        EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("설정오류"));
        ASSERT_EQ(services.msg.inputs.size(), 1u);
        EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("* 계속하려면 인증번호를 입력하세요...... ?"));
        EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("인증번호"));
    }
}

TEST_P(LoginSequence, OldMainVersionWarnsAndGoesOn)
{
    storeSettings();
    for (std::optional<int> version : {std::optional<int>(), std::optional<int>(199)}) {
        setReg(conn(), QStringLiteral("ZevMainVersion"), version);
        services.msg.boxes.clear();
        auto w = loadWindow();
        login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_EQ(services.msg.boxes[0].text,
                  QStringLiteral("메인프로그램과 버전호환이 맞지 않습니다..메인프로그램을 업데이트하세요"));
        EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("버전정보"));
        EXPECT_TRUE(w->loggedIn());
    }
}

TEST_P(LoginSequence, UnreachableDatabaseEndsTheProgram)
{
    storeSettings();
    PosSettings.gsSetMainDB = QStringLiteral("driver={Nothing};database=x");
    SaveSettings();
    auto w = loadWindow();
    EXPECT_THROW(login(*w, QStringLiteral("demo"), QStringLiteral("1234")), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("DB연결실패"));
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("오류번호 : ")));
}

TEST_P(LoginSequence, DownloadRunsOnceADay)
{
    storeSettings();
    auto first = loadWindow();
    login(*first, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_EQ(links.calls.count(QStringLiteral("DownloadMasterData")), 1);

    // A second login the same day (a new run: the settings are loaded again) does not download;
    // the next day it does, through the server's window when "CC+" is ticked.
    ResetLoginProcessState();
    links.calls.clear();
    auto second = loadWindow();
    login(*second, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_TRUE(second->loggedIn());
    EXPECT_FALSE(links.calls.contains(QStringLiteral("DownloadMasterData")));
    EXPECT_FALSE(links.calls.contains(QStringLiteral("ShowMsgReceive")));

    ResetLoginProcessState();
    links.calls.clear();
    services.clock.advanceSecs(24 * 3600);
    auto third = loadWindow();
    third->chkCcBcp->click();
    links.calls.clear();
    login(*third, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("UploadOfflineSales"), QStringLiteral("ShowMsgReceive"),
                                        QStringLiteral("frmMain")}));
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QStringLiteral("20210716"));
}

TEST_P(LoginSequence, OkPressedWhileTheExchangeRunsIsIgnored)
{
    storeSettings();
    struct Reentering : RecordingLoginLinks {
        frmLog* w = nullptr;
        void UploadOfflineSales() override
        {
            RecordingLoginLinks::UploadOfflineSales();
            w->cmdOK_Click();   // a click that the exchange's progress loop let through
        }
    } reentering;
    SetLoginLinks(&reentering);
    auto w = loadWindow();
    reentering.w = w.get();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_TRUE(w->loggedIn());
    EXPECT_EQ(reentering.calls.count(QStringLiteral("UploadOfflineSales")), 1);
    EXPECT_EQ(reentering.calls.count(QStringLiteral("frmMain")), 1);
    EXPECT_EQ(loginRows(conn()), 1);
}

TEST_P(LoginSequence, IdenticalConnectionSettingsNeverDownload)
{
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = mainText;
    SaveSettings();
    auto w = loadWindow();
    links.calls.clear();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_TRUE(w->loggedIn());
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("UploadOfflineSales"), QStringLiteral("frmMain")}));
}

TEST_P(LoginSequence, CoinDispenserOpensOnItsPort)
{
    struct Case {
        int16_t pos, coin, port;
        int16_t opened;   // 0: not opened
    };
    const Case cases[] = {{1, 2, 0, 2}, {1, 2, 5, 5}, {0, 2, 5, 0}, {1, 1, 5, 0}};
    platform::ScriptedCoinDispenser coins;
    platform::setCoinDispenser(&coins);
    for (const Case& c : cases) {
        PosSettings.gsSetMainDB = mainText;
        PosSettings.gsSetPosDB = localText;
        PosSettings.giSetPos = c.pos;
        PosSettings.giSetCoin = c.coin;
        PosSettings.giSetCoinPortNo = c.port;
        SaveSettings();
        coins.opened.clear();
        auto w = loadWindow();
        login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
        EXPECT_TRUE(w->loggedIn());
        EXPECT_EQ(coins.opened, c.opened ? std::vector<int16_t>{c.opened} : std::vector<int16_t>{})
            << c.pos << " " << c.coin << " " << c.port;
    }
    platform::setCoinDispenser(nullptr);
}

TEST_P(LoginSequence, OtherErrorsStopTheSequenceAndResetTheProgress)
{
    storeSettings();
    // A table of the local database's name held by a view stops the schema builder.
    local.execute(QStringLiteral("Create View GdsCode As Select 1 As x"));
    auto w = loadWindow();
    w->Prs->setValue(40);
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_FALSE(w->loggedIn());
    EXPECT_EQ(w->Prs->value(), 0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbOKOnly);
    EXPECT_TRUE(links.calls.filter(QStringLiteral("frmMain")).isEmpty());
}

TEST_P(LoginSequence, AuditFailureStillLogsIn)
{
    storeSettings();
    struct DropLogs : RecordingLoginLinks {
        Connection* db = nullptr;
        void UploadOfflineSales() override
        {
            RecordingLoginLinks::UploadOfflineSales();
            db->execute(QStringLiteral("Drop Table PosLogs2107"));
        }
    } dropping;
    dropping.db = &conn();
    SetLoginLinks(&dropping);
    auto w = loadWindow();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_TRUE(w->loggedIn());
    EXPECT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(dropping.calls.last(), QStringLiteral("frmMain"));
}

// A step of the login that fails is told in plain words: the upload that it goes on at the next
// login, the download what to check; the engine's words are in the daily log under the reference.
TEST_P(LoginSequence, FailedUploadOrDownloadIsToldInKoreanWithTheDetailLogged)
{
    storeSettings();
    struct Failing : RecordingLoginLinks {
        QString step;
        void UploadOfflineSales() override
        {
            RecordingLoginLinks::UploadOfflineSales();
            if (step == u"upload")
                throw PosError(-1, QStringLiteral("ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist"));
        }
        void DownloadMasterData() override
        {
            RecordingLoginLinks::DownloadMasterData();
            if (step == u"download")
                throw PosError(-1, QStringLiteral("ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist"));
        }
    };
    const struct {
        const char* step;
        const char16_t* said;
    } cases[] = {
        {"upload", u"전표를 서버에 보내지 못했습니다. 다시 로그인하면 이어서 보냅니다. (참조 "},
        {"download", u"서버의 코드 자료를 받지 못했습니다. 연결을 확인한 뒤 다시 로그인하십시오. (참조 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Failing failing;
        failing.step = QLatin1String(c.step);
        SetLoginLinks(&failing);
        auto w = loadWindow();
        FailureLog log;
        services.msg.boxes.clear();
        login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
        EXPECT_FALSE(w->loggedIn());
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QString::fromUtf16(c.said))) << services.msg.boxes[0].text.toStdString();
        ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"pangods2107\" does not exist"));
        EXPECT_TRUE(failing.calls.filter(QStringLiteral("frmMain")).isEmpty());
        w.reset();
        SetLoginLinks(&links);
    }
}

TEST_P(LoginSequence, SalesScreenTitleAfterARealHandOver)
{
    SetLoginLinks(nullptr);   // the real links: the sales screen is a real window
    storeSettings();
    auto w = loadWindow();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    ASSERT_TRUE(w->loggedIn());
    frmMain* screen = MainScreen();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("POS 판매 for Windows (IC) [V.8.0.0]"));
    // The real upload ran on the way (nothing to send): its last text stands on the window.
    EXPECT_EQ(w->SendMsgLbl->text(), QStringLiteral("* Send End *"));
}

TEST_P(LoginSequence, SaleWrittenOfflineReachesTheMainDatabaseAtTheOnlineLogin)
{
    SetLoginLinks(nullptr);
    storeSettings();
    // A sale the terminal wrote while offline, unsent.
    const QDate today = services.clock.today();
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    const QString sfx = MonthSuffix(MonthCode(today.year(), today.month()));
    for (const char* base : {"PanChit", "PanGods"})
        CreateCatalogueTable(local, QLatin1String(base), QLatin1String(base) + sfx);
    testrows::InsertRow(local, QStringLiteral("PanChit") + sfx, QStringLiteral("PanChit"),
                        {{QStringLiteral("PctYear"), today.year()}, {QStringLiteral("PctMon"), today.month()},
                         {QStringLiteral("PctDay"), today.day()}, {QStringLiteral("PctDate"), date},
                         {QStringLiteral("PctChtNo"), 101530}, {QStringLiteral("PctPosNo"), 3},
                         {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), 5000},
                         {QStringLiteral("PctWrtdate"), date}, {QStringLiteral("PctWrttime"), QStringLiteral("101500")},
                         {QStringLiteral("PctJunsong"), 0}});
    testrows::InsertRow(local, QStringLiteral("PanGods") + sfx, QStringLiteral("PanGods"),
                        {{QStringLiteral("PcgYear"), today.year()}, {QStringLiteral("PcgMon"), today.month()},
                         {QStringLiteral("PcgDay"), today.day()}, {QStringLiteral("PcgDate"), date},
                         {QStringLiteral("PcgChtNo"), 101530}, {QStringLiteral("PcgSeqNo"), 1},
                         {QStringLiteral("PcgGdsKey"), 101}, {QStringLiteral("PcgGum"), 5000},
                         {QStringLiteral("PcgJunsong"), 0}});
    auto w = loadWindow();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    ASSERT_TRUE(w->loggedIn());
    EXPECT_EQ(w->SendMsgLbl->text(), QStringLiteral("* Send End *"));
    EXPECT_EQ(w->Prs->value(), 100);
    EXPECT_TRUE(w->cmdOK->isEnabled());   // the controls are given back
    Connection main;
    main.open(mainText, ShareMode::Separate);
    EXPECT_EQ(main.query(QStringLiteral("SELECT count(*) FROM PanChit") + sfx + QStringLiteral(" WHERE PctChtNo=101530 "
                                                                                            "AND PctJunsong=1"))
                  .getInt(0),
              1);
    EXPECT_EQ(main.query(QStringLiteral("SELECT count(*) FROM PanGods") + sfx).getInt(0), 1);
    EXPECT_EQ(local.query(QStringLiteral("SELECT PctJunsong FROM PanChit") + sfx).getInt(0), 1);
}

ZEVPOS_DB_TEST(LoginSequence);

} // namespace

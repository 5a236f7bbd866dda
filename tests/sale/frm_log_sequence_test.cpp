// The login window's sequence on both engines: each outcome of the login, the upload and the
// download it runs, and what the cashier is told when a step fails.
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
#include "support/word_index_rows.h"

#include "db/table_catalogue.h"
#include "db/word_index.h"
#include "exchange/master_download.h"
#include "lookup/goods_help_query.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Drives whole logins through the window's own controls and compares what they leave behind: rows
// in the main and local databases, stored settings, message boxes and the ordered list of calls
// made through the login links. A test prepares settings and tables first, then loads a window,
// then presses OK, because the window works from what was stored before it loaded. Recording links
// stand in for the exchange and the sales screen unless a test passes nullptr to SetLoginLinks,
// which brings in the real ones. Connections, settings and the logged-in user live outside the
// window, so a test that plays a new program run resets them between windows.
void SequenceShowActive(frmLog& w)
{
    w.show();
    w.activateWindow();
    // A failed ASSERT leaves this helper but not the test that called it. The wait is needed
    // because Qt reports hasFocus() as true only inside the active window, and activation arrives
    // later through the event loop.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w; }));
    // Delivers focus and paint events that the activation left in the queue before a test sends
    // its first key.
    QCoreApplication::processEvents();
}

// Empty on purpose: the databases, scripted services, recording links and login helpers are
// inherited, and the subclass gives these tests a suite name of their own.
class LoginSequence : public LoginDbTest {};

TEST_P(LoginSequence, OnlineLoginOpensBothDatabasesAndShowsTheSalesScreen)
{
    storeSettings();
    auto w = loadWindow();
    // Loading already records link calls such as SyncClockFromWeb, so the list is emptied here and
    // the exact comparison below covers just what OK starts.
    links.calls.clear();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));

    // GoogleTest evaluates the text after << when the check fails, so boxes[0] is not read while
    // the list is empty.
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes[0].text.toStdString();
    EXPECT_TRUE(w->loggedIn());
    EXPECT_FALSE(w->isVisible());
    // The list is compared whole, so it fixes the order too: unsent sales go up before the masters
    // come down, and the sales screen opens last.
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("UploadOfflineSales"), QStringLiteral("DownloadMasterData"),
                                        QStringLiteral("frmMain")}));
    EXPECT_EQ(LoginUser.LogID, QStringLiteral("demo"));
    EXPECT_EQ(LoginUser.PcdName, QStringLiteral("김하나"));
    EXPECT_EQ(LoginUser.PosNo, 3);
    EXPECT_EQ(MainConn.connText(), mainText);
    EXPECT_EQ(PosConn.connText(), localText);
    // Two different connection texts must end in two separate connections; the offline login below
    // is the opposite case, where both names share one.
    EXPECT_FALSE(MainConn.sharesWith(PosConn));
    // The local database has its base tables and the month's tables; the row is on the main one.
    EXPECT_TRUE(TableExists(local, QStringLiteral("GdsCode")));
    EXPECT_TRUE(TableExists(local, QStringLiteral("PanChit2107")));
    EXPECT_TRUE(TableExists(conn(), QStringLiteral("PanChit2107")));
    EXPECT_EQ(loginRows(conn()), 1);
    EXPECT_EQ(loginRows(local), 0);
    // A completed download stores its day in gsCodeDate. This is the mark that keeps a later login
    // on the same day from downloading again.
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QStringLiteral("20210715"));
}

// F2 switches the window to offline mode. MainConn and PosConn are then both opened on the local
// text, so code that addresses the main database reads and writes the local one without knowing
// it.
TEST_P(LoginSequence, OfflineLoginWorksOnTheLocalDatabaseAlone)
{
    // The local database is a copy of the store's masters.
    for (const char* table : {"LogOn", "PsnCode", "ZevRegistry"})
        CreateCatalogueTable(local, QString::fromLatin1(table), QString::fromLatin1(table));
    local.execute(QStringLiteral("Insert Into LogOn (LogID, LogPwd, LogPsnKey) Values ('kim', '55', 3)"));
    // These two registry values keep the login quiet. Without the first it would ask for the
    // access code, and without the second it would warn about the version, and the empty box list
    // expected below would fail.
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
    // No masters were fetched, so the day must not be marked as done; otherwise the next online
    // login that day would skip its download.
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QString());
}

TEST_P(LoginSequence, WrongPasswordKeepsTheWindowOpen)
{
    storeSettings();
    auto w = loadWindow();
    // The test checks later that the focus returned to the ID box, which can be seen only in an
    // active window.
    SequenceShowActive(*w);
    links.calls.clear();
    w->txtID->setText(QStringLiteral("demo"));
    w->txtPwd->setText(QStringLiteral("9999"));
    w->txtPwd->setFocus();
    // Return in the password box starts the sequence by itself; no button is involved.
    QTest::keyClick(w->txtPwd, Qt::Key_Return);

    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QStringLiteral("사용자ID 또는 비밀번호를 확인하세요"));
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("로그인실패"));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbInformation);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->loggedIn());
    EXPECT_TRUE(w->txtID->hasFocus());
    // The user is checked after both databases are open but before the exchange, so a refused
    // login sends nothing, fetches nothing and, as the next lines show, sets no user and writes no
    // login row.
    EXPECT_TRUE(links.calls.isEmpty());
    EXPECT_TRUE(LoginUser.LogID.isEmpty());
    EXPECT_EQ(loginRows(conn()), 0);
    // The connections stay as the sequence left them; the next OK runs it all again.
    EXPECT_TRUE(MainConn.isOpen());
    EXPECT_TRUE(PosConn.isOpen());
    w->txtPwd->setText(QStringLiteral("1234"));
    // F3 pressed inside the box also acts as OK. The same window completes the login, so a refusal
    // must leave no state that blocks a second attempt.
    QTest::keyClick(w->txtPwd, Qt::Key_F3);
    EXPECT_TRUE(w->loggedIn());
}

// A database whose registry lacks ZevMultiTable, or holds 0 there, first gets a settings error and
// then a question for the access code. The right answer lets the login go on after that one box; a
// wrong answer or a cancelled question adds a second box and ends the program.
TEST_P(LoginSequence, SingleTableDatabaseAsksForTheAccessCode)
{
    struct Case {
        // nullopt is the case without a number in the registry, and it must behave exactly like 0.
        std::optional<int> multiTable;
        // nullopt plays the cashier cancelling the question, which counts as a wrong answer.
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
        // The database outlives the round, so the value is set anew for each case, as are the
        // recorded boxes and answers below; leftovers would upset the counts.
        setReg(conn(), QStringLiteral("ZevMultiTable"), c.multiTable);
        services.msg.boxes.clear();
        services.msg.inputs.clear();
        services.msg.inputAnswers = {c.answer};
        auto w = loadWindow();
        if (c.goesOn) {
            login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
            EXPECT_TRUE(w->loggedIn());
            // An ASSERT rather than an EXPECT, since boxes[0] is read after the branch and must
            // exist.
            ASSERT_EQ(services.msg.boxes.size(), 1u);
        } else {
            // The end of the program reaches the test as a ProgramEnded exception, so the checks
            // after it can still look at what was shown.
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
    // A missing version and 199 both bring the warning, while the 210 stored by the offline test
    // passes without a box. The warning never stops the login.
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
    // Replaces just the main text that storeSettings() put in place, and saves it before the
    // window is loaded, so the failure comes from opening the main database and from nothing else.
    PosSettings.gsSetMainDB = QStringLiteral("driver={Nothing};database=x");
    SaveSettings();
    auto w = loadWindow();
    EXPECT_THROW(login(*w, QStringLiteral("demo"), QStringLiteral("1234")), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("DB연결실패"));
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(QStringLiteral("오류번호 : ")));
    // The login window tells it in Korean; the engine's words, naming the driver, are in the log.
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QStringLiteral("Nothing"), QStringLiteral("DB연결실패"));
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
    // Moves the scripted clock from 15 to 16 July 2021. The stored 20210715 then no longer equals
    // today, and the download is due again.
    services.clock.advanceSecs(24 * 3600);
    auto third = loadWindow();
    third->chkCcBcp->click();
    links.calls.clear();
    login(*third, QStringLiteral("demo"), QStringLiteral("1234"));
    // With the box ticked, ShowMsgReceive takes the place of DownloadMasterData between the same
    // two neighbours, and the day is still marked afterwards.
    EXPECT_EQ(links.calls, (QStringList{QStringLiteral("UploadOfflineSales"), QStringLiteral("ShowMsgReceive"),
                                        QStringLiteral("frmMain")}));
    EXPECT_EQ(GetSetting(QStringLiteral("gsCodeDate")), QStringLiteral("20210716"));
}

// The upload can let clicks through while it runs, so OK may arrive a second time inside the
// first. The links here press it at that very point, and one upload, one sales screen and one
// login row prove that the inner press did nothing.
TEST_P(LoginSequence, OkPressedWhileTheExchangeRunsIsIgnored)
{
    storeSettings();
    struct Reentering : RecordingLoginLinks {
        frmLog* w = nullptr;
        void UploadOfflineSales() override
        {
            RecordingLoginLinks::UploadOfflineSales();
            // If the window let this press through, the sequence would start again from inside
            // itself, reach this override again and never come to an end.
            w->cmdOK_Click();   // a click that the exchange's progress loop let through
        }
    } reentering;
    SetLoginLinks(&reentering);
    // Declared after the links object, so the window is destroyed before the links it calls. Its
    // address is handed over on the next line, in time for the upload, which runs only after OK.
    auto w = loadWindow();
    reentering.w = w.get();
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    EXPECT_TRUE(w->loggedIn());
    EXPECT_EQ(reentering.calls.count(QStringLiteral("UploadOfflineSales")), 1);
    EXPECT_EQ(reentering.calls.count(QStringLiteral("frmMain")), 1);
    EXPECT_EQ(loginRows(conn()), 1);
}

// When both settings name the same database, a download would copy it onto itself. The step is
// left out even though no day is stored yet; the upload step is still called.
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
    // A port of 0 opens 2, and a port of 5 opens 5. With pos 0, or with coin 1 instead of 2,
    // nothing is opened although port 5 is set.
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
        // Compares the whole list, so a login that opened the right port twice would fail as well.
        EXPECT_EQ(coins.opened, c.opened ? std::vector<int16_t>{c.opened} : std::vector<int16_t>{})
            << c.pos << " " << c.coin << " " << c.port;
    }
    // The scripted dispenser is a local object; the global pointer to it has to be cleared before
    // the test returns.
    platform::setCoinDispenser(nullptr);
}

TEST_P(LoginSequence, OtherErrorsStopTheSequenceAndResetTheProgress)
{
    storeSettings();
    // A table of the local database's name held by a view stops the schema builder.
    local.execute(QStringLiteral("Create View GdsCode As Select 1 As x"));
    auto w = loadWindow();
    // A bar that already stands at 40 makes the 0 expected below meaningful: it can come only from
    // a reset during the failed login.
    w->Prs->setValue(40);
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    // An error in the schema step neither leaves the window as an exception nor ends the program,
    // unlike a database that cannot be opened. The sequence stops, tells it in one box and never
    // reaches the sales screen.
    EXPECT_FALSE(w->loggedIn());
    EXPECT_EQ(w->Prs->value(), 0);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbOKOnly);
    EXPECT_TRUE(links.calls.filter(QStringLiteral("frmMain")).isEmpty());
}

// Writing the login row is not allowed to keep a cashier from selling: its failure is told in one
// box, and the sales screen still opens as the last step.
TEST_P(LoginSequence, AuditFailureStillLogsIn)
{
    storeSettings();
    struct DropLogs : RecordingLoginLinks {
        Connection* db = nullptr;
        void UploadOfflineSales() override
        {
            RecordingLoginLinks::UploadOfflineSales();
            // The upload lies between the making of the month's tables and the writing of the
            // login row. Dropping the table here therefore lets every earlier step succeed and
            // makes the row itself fail.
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
            // The base class has recorded the call before this throws, so the list still shows how
            // far the sequence came. An empty step would make neither override fail.
            if (step == u"upload")
                throw PosError(-1, QStringLiteral("ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist"));
        }
        bool DownloadMasterData() override
        {
            RecordingLoginLinks::DownloadMasterData();
            if (step == u"download")
                throw PosError(-1, QStringLiteral("ERROR:  column \"pcgmon\" of relation \"pangods2107\" does not exist"));
            return true;
        }
    };
    const struct {
        const char* step;
        // The expected text stops right after the opening of the reference, because the reference
        // differs from box to box; startsWith() compares the fixed part.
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
        // The window is destroyed and the fixture's links are put back before the round's own
        // links object leaves scope, so that nothing keeps a pointer to it.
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
    // Stops here on a failed login, since the sales screen is used through a pointer from the next
    // line on.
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
    // The login would create the month's tables too late for this test: the unsent sale has to be
    // in them before OK is pressed.
    for (const char* base : {"PanChit", "PanGods"})
        CreateCatalogueTable(local, QLatin1String(base), QLatin1String(base) + sfx);
    // PctJunsong 0 marks the slip as not yet sent. The upload is expected to turn it into 1 in the
    // local table and to store 1 in the main one.
    testrows::InsertRow(local, QStringLiteral("PanChit") + sfx, QStringLiteral("PanChit"),
                        {{QStringLiteral("PctYear"), today.year()}, {QStringLiteral("PctMon"), today.month()},
                         {QStringLiteral("PctDay"), today.day()}, {QStringLiteral("PctDate"), date},
                         {QStringLiteral("PctChtNo"), 101530}, {QStringLiteral("PctPosNo"), 3},
                         {QStringLiteral("PctPsnKey"), 7}, {QStringLiteral("PctHab"), 5000},
                         {QStringLiteral("PctWrtdate"), date}, {QStringLiteral("PctWrttime"), QStringLiteral("101500")},
                         {QStringLiteral("PctJunsong"), 0}});
    // The goods line belongs to the slip through the same date and the number 101530, and carries
    // an unsent flag of its own.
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
    // Reads through a new connection, which sees committed rows only, so an upload left in an open
    // transaction would not pass.
    Connection main;
    main.open(mainText, ShareMode::Separate);
    EXPECT_EQ(main.query(QStringLiteral("SELECT count(*) FROM PanChit") + sfx + QStringLiteral(" WHERE PctChtNo=101530 "
                                                                                            "AND PctJunsong=1"))
                  .getInt(0),
              1);
    EXPECT_EQ(main.query(QStringLiteral("SELECT count(*) FROM PanGods") + sfx).getInt(0), 1);
    // The local slip must be marked as well; left at 0 it would still count as unsent at the next
    // login.
    EXPECT_EQ(local.query(QStringLiteral("SELECT PctJunsong FROM PanChit") + sfx).getInt(0), 1);
}

// Counts the paint events a widget gets while a condition holds.
class PaintCounter : public QObject {
public:
    // The condition is asked again at each paint, not once at construction. It is kept as a
    // function, so whatever it refers to must live as long as the counter.
    PaintCounter(QWidget* w, std::function<bool()> when) : when_(std::move(when)) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && when_())
            ++paints;
        // Returning false passes the event on, so the widget still paints itself and counting
        // changes nothing.
        return false;
    }

private:
    std::function<bool()> when_;
};

// The first online login of the day at a store of a grocery's 50,000 goods: the download shows
// each table on the login window with its bar rising, the window painting while the goods load,
// and the login reaches the sales screen with the goods renewed and their word index ready; the
// upload's last text and bar stand again at the end.
TEST_P(LoginSequence, DownloadOfAGroceryCatalogueShowsItsProgressAndReachesTheSalesScreen)
{
    constexpr int kGoods = 50000;
    SetLoginLinks(nullptr);
    storeSettings();
    const QDate today = services.clock.today();
    const QStringList tables = MasterTables(MonthCode(today.year(), today.month()));
    // Creates just the masters that the main database lacks. The last name in the list carries the
    // month, so its columns are looked up under the plain name TrsMast.
    for (const QString& t : tables)
        if (!TableExists(conn(), t))
            CreateCatalogueTable(conn(), t == tables.last() ? u"TrsMast"_qs : t, t, false);
    CreateCatalogueTable(conn(), u"CstCode"_qs, u"CstCode"_qs);
    QStringList names, values;
    // Builds one value expression per catalogue column, so the insert keeps fitting when a column
    // is added. Row 4999 gets key 4999, a name ending in 4999 and barcode 8804999; other text
    // columns are empty and the remaining ones are 0.
    for (const db::ColumnDef& c : db::FindTableDef(u"GdsCode")->columns) {
        const QString name = QLatin1String(c.name);
        names << name;
        values << (name == u"GcdKey" || name == u"GcdNo"             ? u"g"_qs
                   : name == u"GcdName"                               ? u"'고을 가정용 김치 ' || g"_qs
                   : name == u"GcdBarcode"                            ? u"'880' || g"_qs
                   : c.type == db::SqlType::Char || c.type == db::SqlType::Text ? u"''"_qs
                                                                      : u"0"_qs);
    }
    const QString insert = u"INSERT INTO GdsCode ("_qs + names.join(u',') + u") SELECT "_qs + values.join(u',') + u" FROM "_qs;
    // PostgreSQL numbers the rows with generate_series. The other engine counts in a recursive
    // query named s, which stops adding once g has reached kGoods, so both give 1 to 50000.
    conn().execute(isPostgres() ? insert + QStringLiteral("generate_series(1, %1) g").arg(kGoods)
                                : QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < %1) ").arg(kGoods)
                                      + insert + u"s"_qs);

    auto w = loadWindow();
    SequenceShowActive(*w);
    QStringList shown = tables;
    shown << u"CstCode"_qs;
    // Each table by its name, its rows so far beside it.
    auto table = [&] { return w->SendMsgLbl->text().section(u' ', 0, 0); };
    auto downloading = [&] { return shown.contains(table()); };
    QList<int> bars, goodsBars;
    QStringList goodsCounts;
    // A value is booked under whatever table the label names at that moment, so the window has to
    // change the text before it moves the bar.
    QObject::connect(w->Prs, &QProgressBar::valueChanged, [&](int v) {
        if (!downloading())
            return;
        bars << v;
        if (table() == u"GdsCode") {
            goodsBars << v;
            goodsCounts << w->SendMsgLbl->text();
        }
    });
    PaintCounter painted(w->Prs, [&] { return table() == u"GdsCode"; });
    login(*w, QStringLiteral("demo"), QStringLiteral("1234"));
    ASSERT_TRUE(w->loggedIn()) << (services.msg.boxes.empty() ? std::string() : services.msg.boxes[0].text.toStdString());
    EXPECT_TRUE(services.msg.boxes.empty()) << services.msg.boxes[0].text.toStdString();
    EXPECT_TRUE(MainScreen()->isVisible());
    // The bar rises through the download, step by step inside the goods, which are painted as
    // they load.
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end())) << testing::PrintToString(std::vector<int>(bars.begin(), bars.end()));
    // value() with index -1 gives 0 on an empty list, so a download that never moved the bar fails
    // here instead of reading out of range.
    EXPECT_EQ(bars.value(bars.size() - 1), 100);
    // The set drops repeated values: at least five different positions must appear while the goods
    // load, not one jump from start to end.
    EXPECT_GE(QSet<int>(goodsBars.begin(), goodsBars.end()).size(), 5);
    EXPECT_GE(painted.paints, 5);
    EXPECT_GE(goodsCounts.filter(QRegularExpression(u"^GdsCode \\d+"_qs)).size(), 5) << goodsCounts.join(u',').toStdString();
    EXPECT_EQ(w->SendMsgLbl->text(), QStringLiteral("* Send End *"));
    EXPECT_EQ(w->Prs->value(), 100);
    EXPECT_TRUE(w->cmdOK->isEnabled());
    // The goods are the main database's, with their word index ready as the sales screen shows.
    EXPECT_EQ(local.query(u"SELECT count(*) FROM GdsCode"_qs).getInt(0), kGoods);
    EXPECT_FALSE(GoodsWordIndexFillPending(local));
    EXPECT_TRUE(GoodsWordIndexWhole(local));
    GoodsSearchRequest r;
    // Two words that must both match. The first is found inside 김치; the second fits numbers that
    // begin with 4999, which gives 4999 itself and 49990 to 49999, eleven keys, but not 14999.
    r.SearchText = u"치 4999"_qs;
    auto found = [&] {
        QList<int> keys;
        const GoodsStatement st = BuildGoodsQuery(r, local.dialect(), GoodsWordTableReady(local));
        for (Recordset rs = local.query(st.Sql, st.Args); !rs.eof(); rs.moveNext())
            keys << rs.getInt(0);
        // Sorted because the test is about which goods are found, not the order in which the query
        // returns them.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const QList<int> want{4999, 49990, 49991, 49992, 49993, 49994, 49995, 49996, 49997, 49998, 49999};
    EXPECT_TRUE(GoodsWordTableReady(local));
    EXPECT_EQ(found(), want);
}

// A TEST_P suite runs only for the parameters it is instantiated with. Tests are picked up by
// suite name, so a new one needs no entry here.
ZEVPOS_DB_TEST(LoginSequence);

} // namespace

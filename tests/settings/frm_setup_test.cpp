// The settings window on a main database of each engine: load, Save that ends the program, Cancel
// with and without a copy, the connection tests by colour, the card network's buttons, the
// focus rules, the card-company command and the per-terminal copy commands.
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/schema.h"
#include "platform/colors.h"
#include "sale/login_links.h"
#include "settings/frm_setup.h"
#include "settings/setup_copy.h"
#include "settings_fixture.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"
#include "support/modal_closer.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using platform::ProgramEnded;

namespace {

// Drives the settings window through its own widgets and handlers and checks the outcome in the
// recorded message boxes, the settings file, PosSettings in memory, and the ZevKorea and ExtCode
// tables. The fixture stores known settings before a test builds the window, since the window
// reads them in its constructor. A save, or a Cancel after a copy, ends the program by throwing
// ProgramEnded, so tests that expect the end call the handler directly instead of using click().
// Faults come from an UnwritableSettings object for the file and from a statement hook for the
// database.
constexpr uint32_t kOkFore = 0x00008000;
constexpr uint32_t kFailedFore = 0x000040C0;

// The values stored in SetUp are the baseline the tests compare against: terminal 3, card network
// 1, printer port LPT1 and gsSetDanId T-100. Finding LPT1 in the store after a save was refused
// therefore means that the typed port did not reach it.
class SetupWindowTest : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns only from that function, so
        // without this check the lines below would go on with a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        prepare({"ZevKorea", "ExtCode"});
        SaveSetting(QStringLiteral("gsSetMainDB"), EncodeText(mainText));
        SaveSetting(QStringLiteral("gsSetPrnPort"), QStringLiteral("LPT1"));
        SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("3"));
        SaveSetting(QStringLiteral("giSetVan"), QStringLiteral("1"));
        SaveSetting(QStringLiteral("gsSetDanId"), QStringLiteral("T-100"));
    }
    void TearDown() override
    {
        // Hooks set by the tests capture local counters by reference. Removing the hook first
        // keeps a test that returned early on an ASSERT from leaving one that a later statement
        // would call after those locals are gone.
        SetStatementHook({});
        ClearPosSettings();
        DbTest::TearDown();
    }
    std::vector<platform::MsgCall>& boxes() { return services.msg.boxes; }
    // Row keys end in the terminal number, so the pattern %3 counts terminal 3's rows and % counts
    // the whole table. %3 would match terminal 13 as well; the tests here use single digits.
    int koreaRows(const QString& like)
    {
        return conn().query(QStringLiteral("SELECT count(*) FROM ZevKorea WHERE regKey LIKE ?"), {like}).getInt(0);
    }
    // Focus events reach a box only while its window is the active one, so tests of the enter and
    // leave rules wait here until the activation has really happened.
    void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }

    IsolatedDirs dirs;
};

TEST_P(SetupWindowTest, LoadShowsTheStoredSettingsAndSaveStoresThemAndEnds)
{
    frmSetup w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("포스 설정 작업"));
    EXPECT_TRUE(boxes().empty());
    const ConnParts p = ParseConnText(mainText);
    EXPECT_EQ(w.txtMainDB->text(), p.database);
    EXPECT_EQ(w.txtPosDB->text(), p.database);   // no local text: the main values
    EXPECT_EQ(w.txtMainPWD->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.txtPosNo->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.SetVanOpt[1]->isChecked());
    EXPECT_TRUE(w.JangbiFme->isHidden());
    EXPECT_TRUE(w.JangbiLbl->text().contains(QStringLiteral("< SMARTRO >")));
    EXPECT_EQ(w.txtInterVal->text(), QStringLiteral("50"));

    // The new user's errand: another printer port, then Save.
    w.txtPrnPort->setText(QStringLiteral("COM2:9600,N,8,1"));
    w.SetPrintOpt[2]->click();
    EXPECT_THROW(w.cmdSave_Click(), ProgramEnded);   // the end unwinds past no signal
    EXPECT_FALSE(w.SetupMainConn.isOpen());
    // Reloading fills PosSettings from the store, so the checks below prove the write and not just
    // values the window left in memory.
    LoadSettings();
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("COM2:9600,N,8,1"));
    EXPECT_EQ(PosSettings.giSetPrint, 2);
    EXPECT_EQ(PosSettings.gsSetMainDB, mainText);
    EXPECT_EQ(PosSettings.gsSetPosDB, mainText);
    EXPECT_EQ(PosSettings.giSetInterVal, 50);
    EXPECT_EQ(PosSettings.gsSetDanId, QStringLiteral("T-100"));
}

// A settings file that refuses the write: the save says so in Korean with a reference, the store's
// own words (naming the file) in the log, and the program does not end.
TEST_P(SetupWindowTest, ASaveTheStoreRefusesIsToldInKorean)
{
    // The window is built before the file is made to refuse; the other way round, opening it would
    // add a box of its own and the count of one would not hold.
    frmSetup w;
    {
        const UnwritableSettings broken;
        w.cmdSave_Click();
    }
    ASSERT_EQ(boxes().size(), 1u);
    ExpectFailureBox(boxes()[0], FailureLog().text(), QStringLiteral("ZevVelda.ini"), QStringLiteral("저장오류"));
}

// A settings file that cannot be read: the window says so in Korean with a reference when it
// opens instead of showing blanks as the stored settings; the store's words, naming the file, in
// the log.
TEST_P(SetupWindowTest, ASettingsFileThatCannotBeReadIsToldWhenItOpens)
{
    const UnwritableSettings broken;
    frmSetup w;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("저장된 설정을 읽지 못했습니다."))) << boxes()[0].text.toStdString();
    ExpectFailureBox(boxes()[0], FailureLog().text(), QStringLiteral("ZevVelda.ini"), QStringLiteral("포스 설정 작업"));
}

// A terminal's copy the settings file refuses: told in Korean under "저장오류", the file named only
// in the log, and nothing counts as copied.
TEST_P(SetupWindowTest, ATerminalsCopyTheStoreRefusesIsToldInKorean)
{
    // Terminal 5 gets real rows first. Without them the command would stop at the message for a
    // missing copy and not reach the write that is refused here. The 0 returned is the number of
    // rows that failed.
    ASSERT_EQ(WritePcSetMainDB(conn(), 5, ReadPcSetRegistry()), 0);
    frmSetup w;
    w.txtPosNo->setText(QStringLiteral("5"));
    {
        const UnwritableSettings broken;
        w.PcLoadCmd->click();
    }
    ASSERT_GE(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* PC[5]의 설정값을 불러와서 저장할까요 ?"));
    EXPECT_TRUE(boxes()[1].text.startsWith(QStringLiteral("5번 포스의 설정값을 저장하지 못했습니다."))) << boxes()[1].text.toStdString();
    ExpectFailureBox(boxes()[1], FailureLog().text(), QStringLiteral("ZevVelda.ini"), QStringLiteral("저장오류"));
    // PcCopied decides whether Cancel ends the program, so a refused copy has to leave it at 0.
    EXPECT_EQ(w.PcCopied, 0);
}

TEST_P(SetupWindowTest, RefusedValuesStoreNothingAndSayWhy)
{
    frmSetup w;
    w.txtPrnPort->setText(QStringLiteral("COM9"));
    // Two fields are changed but only the password is at fault: a semicolon would split the
    // connection text, which is made of name=value parts joined by semicolons. That COM9 is not
    // stored either shows that the values are checked before the printer port is written.
    w.txtMainPWD->setText(QStringLiteral("a;b"));
    w.cmdSave->click();   // refused: no end
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("데이타베이스 설정에는 ; 와 = 를 쓸 수 없습니다."));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("LPT1"));
    w.txtMainPWD->setText(QStringLiteral("ok"));
    w.txtPrnWait->setText(QStringLiteral("70000"));
    w.cmdSave->click();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("-32768 부터 32767 까지 입력하세요"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("LPT1"));
}

TEST_P(SetupWindowTest, CancelWithoutACopyStoresNothingAndKeepsTheClicksInMemory)
{
    // The stored 9 for giSetDisp is corrected to 0 in memory as the window opens. The interval of
    // 0 is there to show that opening and cancelling write no replacement value to the file.
    SaveSetting(QStringLiteral("giSetInterVal"), QStringLiteral("0"));
    SaveSetting(QStringLiteral("giSetDisp"), QStringLiteral("9"));
    frmSetup w;
    w.SetVanOpt[10]->click();
    w.txtPrnPort->setText(QStringLiteral("COM5"));
    w.cmdExit->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(PosSettings.giSetVan, 10);
    EXPECT_EQ(PosSettings.giSetDisp, 0);   // the correction of the show
    EXPECT_EQ(GetSetting(QStringLiteral("giSetVan")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetInterVal")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("LPT1"));
}

// Opening the window, entering and leaving each box and cancelling leave the settings file as it
// was, byte for byte: also a line typed by hand that the file format reads as a list.
TEST_P(SetupWindowTest, OpeningAndCancellingLeavesTheSettingsFileAsItWas)
{
    ExpectOpenAndCloseLeaveTheFile<frmSetup>([](frmSetup& w) {
        // The helper writes this setting unquoted, which the file format reads as a list. The box
        // has to show the parts joined with commas again, not just the first one.
        EXPECT_EQ(w.txtScan->text(), QStringLiteral("9600,N,8,1"));
        w.cmdExit->click();
    });
}

TEST_P(SetupWindowTest, ConnectionTestsShowTheirOutcomeByColour)
{
    frmSetup w;
    w.ZevMainCmd->click();
    for (QLineEdit* e : {w.txtMainServer, w.txtMainDB, w.txtMainUID, w.txtMainPWD})
        EXPECT_EQ(platform::ForeColor(e), kOkFore);
    EXPECT_TRUE(w.ZevMainCmd->isEnabled());
    // A wrong database: failed; no file is made where a path was mistyped.
    const QString wrong = isSqlite() ? dirs.filePath(QStringLiteral("typo.db")) : QStringLiteral("nosuchdb");
    // SQLite in its default mode creates a missing file when it opens one, so a mistyped path
    // could pass as a new, empty database. The check below that no such file exists guards against
    // that.
    w.txtPosDB->setText(wrong);
    w.ZevPosCmd->click();
    EXPECT_EQ(platform::ForeColor(w.txtPosDB), kFailedFore);
    EXPECT_EQ(platform::ForeColor(w.txtMainDB), kOkFore);   // the other frame keeps its colour
    EXPECT_FALSE(QFile::exists(wrong));
    w.txtPosDB->setText(w.txtMainDB->text());
    w.ZevPosCmd->click();
    EXPECT_EQ(platform::ForeColor(w.txtPosPWD), kOkFore);
    EXPECT_TRUE(boxes().empty());
}

TEST_P(SetupWindowTest, AUserWhosePasswordHoldsQuotesConnectsAfterSave)
{
    if (isSqlite())
        GTEST_SKIP() << "a SQLite file has no login";
    // Roles belong to the whole PostgreSQL server and not to one database, so one left by an
    // interrupted run would make CREATE ROLE fail.
    conn().execute(QStringLiteral("DROP ROLE IF EXISTS \"o'user\""));
    conn().execute(QStringLiteral("CREATE ROLE \"o'user\" LOGIN SUPERUSER PASSWORD 'pa''ss\"w'"));
    {
        frmSetup w;
        activate(w);
        w.txtMainUID->setFocus();
        w.txtMainUID->setText(QStringLiteral(" o'user "));
        w.txtMainPWD->setFocus();
        w.txtMainPWD->setText(QStringLiteral("pa'ss\"w"));
        w.txtPosNo->setFocus();   // leaving the boxes keeps the quotes
        EXPECT_EQ(w.txtMainUID->text(), QStringLiteral("o'user"));
        EXPECT_EQ(w.txtMainPWD->text(), QStringLiteral("pa'ss\"w"));
        EXPECT_THROW(w.cmdSave_Click(), ProgramEnded);
    }
    LoadSettings();
    EXPECT_EQ(ParseConnText(PosSettings.gsSetMainDB).pwd, QStringLiteral("pa'ss\"w"));
    // Opening with the stored text proves that the user name survives saving, scrambling and
    // parsing. A server with trust login ignores the password, so that one is checked on the
    // parsed text above.
    Connection c;
    c.open(PosSettings.gsSetMainDB, ShareMode::Separate);
    EXPECT_EQ(c.query(QStringLiteral("SELECT current_user")).getText(0), QStringLiteral("o'user"));
    c.close();
    conn().execute(QStringLiteral("DROP ROLE \"o'user\""));
}

TEST_P(SetupWindowTest, FocusColoursCleaningAndRanges)
{
    frmSetup w;
    activate(w);
    struct Case {
        QLineEdit* box;
        const char16_t* typed;
        const char16_t* shown;
    };
    // Each case types one text and gives what the box shows once left. 12a keeps its leading
    // digits and 1.9 its whole part; 0 becomes 1 in txtPosNo but stays 0 in txtSignPortNo, and an
    // empty txtCoinPortNo becomes 2. Outer spaces go, and a quote turns into a backtick in
    // txtSaupNo but stays in the password.
    const Case cases[] = {
        {w.txtPosNo, u"12a", u"12"},   {w.txtPosNo, u"0", u"1"},    {w.txtCoinPortNo, u"", u"2"},
        {w.txtScanPort, u"1.9", u"1"}, {w.txtSignPortNo, u"0", u"0"}, {w.txtSaupNo, u" a'bc ", u"a`bc"},
        {w.txtMainPWD, u" x'y ", u"x'y"},
    };
    for (const Case& c : cases) {
        c.box->setFocus();
        ASSERT_TRUE(WaitFor([&] { return c.box->hasFocus(); }));
        EXPECT_EQ(platform::BackColor(c.box), 0x0080FFFFu);
        c.box->setText(QString::fromUtf16(c.typed));
        w.txtZevID->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.txtZevID->hasFocus(); }));
        EXPECT_EQ(c.box->text(), QString::fromUtf16(c.shown));
        EXPECT_EQ(platform::BackColor(c.box), platform::kWinWhite);
    }
}

TEST_P(SetupWindowTest, CardNetworkButtons)
{
    frmSetup w;
    // "IP,Port" follows the last clicked network; networks without an agent change nothing.
    w.SetVanOpt[6]->click();
    w.IpPortCmd->click();
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("T-100"));
    w.SetVanOpt[10]->click();
    EXPECT_EQ(PosSettings.giSetVan, 10);
    w.IpPortCmd->click();
    EXPECT_EQ(w.txtDanNo->text(), QString());
    EXPECT_EQ(w.txtServerIP->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("1515"));
    // "S" puts the values of the opening back.
    w.CardSetsCmd->click();
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("T-100"));
    w.SetVanDanChk->click();
    EXPECT_EQ(PosSettings.giSetVanDan, 1);
    // The device notes toggle.
    w.JangbiCmd->click();
    EXPECT_FALSE(w.JangbiFme->isHidden());
    w.JangbiCmd->click();
    EXPECT_TRUE(w.JangbiFme->isHidden());
}

TEST_P(SetupWindowTest, CardTableAsksBuildsAndReportsAFailure)
{
    const auto count401 = [&] {
        return conn().query(QStringLiteral("SELECT count(*) FROM ExtCode WHERE EcdIO = 401")).getInt(0);
    };
    frmSetup w;
    // One queued answer refuses the first question. Later clicks find none queued and go ahead, so
    // the same button builds the rows further down.
    services.msg.answers = {platform::vbNo};
    w.CardTableCmd->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* 카드사 테이블을 만들까요 ?"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("카드정보"));
    EXPECT_EQ(boxes()[0].style, platform::vbInformation | platform::vbYesNo);
    EXPECT_EQ(count401(), 0);

    w.SetVanOpt[5]->click();   // the last clicked network is built
    w.CardTableCmd->click();
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[2].text, QStringLiteral("* 작업 완료 !"));
    EXPECT_EQ(count401(), 36);
    EXPECT_FALSE(w.SetupMainConn.isOpen());

    int inserts = 0;
    SetStatementHook([&](const QString& sql) {
        // The fifth insert fails, when the old rows are deleted and four new ones are in. Finding
        // 36 rows afterwards means the delete and the inserts were undone together; a partial
        // commit would leave 4.
        if (sql.startsWith(QStringLiteral("INSERT INTO ExtCode")) && ++inserts == 5)
            throw PosError(-1, QStringLiteral("장애"));
    });
    w.SetVanOpt[1]->click();
    w.CardTableCmd->click();
    SetStatementHook({});
    ASSERT_EQ(boxes().size(), 5u);
    EXPECT_TRUE(boxes()[4].text.startsWith(QStringLiteral("카드사 테이블을 만들지 못했습니다.")));
    ExpectFailureBox(boxes()[4], FailureLog().text(), QStringLiteral("[-1]장애"), QStringLiteral("카드정보"));
    EXPECT_EQ(count401(), 36);
    EXPECT_TRUE(w.CardTableCmd->isEnabled());
}

TEST_P(SetupWindowTest, CopyCommandsNeedATerminalNumberAndAskFirst)
{
    frmSetup w;
    // setText and click() move no focus by themselves, so the rule that turns 0 into 1 on leaving
    // the box does not step in. The commands have to reject these numbers on their own.
    for (const char16_t* no : {u"0", u"", u"abc", u"-2"}) {
        w.txtPosNo->setText(QString::fromUtf16(no));
        for (QPushButton* b : {w.PcSaveCmd, w.PcLoadCmd, w.PcDeltCmd})
            b->click();
    }
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(koreaRows(QStringLiteral("%")), 0);

    w.txtPosNo->setText(QStringLiteral("3"));
    services.msg.answers = {platform::vbNo};
    w.PcSaveCmd->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* 설정값을 저장후 PC[3]로 저장할까요 ?"));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("PC저장"));
    EXPECT_EQ(koreaRows(QStringLiteral("%")), 0);
    EXPECT_EQ(w.PcCopied, 0);

    w.txtPrnPort->setText(QStringLiteral("COM7"));
    // The command stores the window's values as well as copying them, so COM7 is found in the
    // settings file too. The 52 rows are 51 settings and the version row.
    w.PcSaveCmd->click();
    EXPECT_EQ(boxes().size(), 2u);   // the question only
    EXPECT_EQ(koreaRows(QStringLiteral("%3")), 52);
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("COM7"));
    EXPECT_EQ(w.PcCopied, 1);
    // Cancel now ends the program.
    EXPECT_THROW(w.cmdExit_Click(), ProgramEnded);
}

TEST_P(SetupWindowTest, LoadBringsATerminalsCopyAndRefusesOneWithoutRows)
{
    // Terminal 5's copy, written by another terminal.
    std::vector<QString> values = ReadPcSetRegistry();
    values[9] = QStringLiteral("COM8");   // gsSetPrnPort
    values[18] = QStringLiteral("10");    // giSetVan
    ASSERT_EQ(WritePcSetMainDB(conn(), 5, values), 0);
    // One missing row in an otherwise full copy tests the rule for single gaps: the stored value
    // stays, whereas a terminal with no rows at all is refused.
    conn().execute(QStringLiteral("DELETE FROM ZevKorea WHERE regKey = 'gsSetDanId5'"));

    frmSetup w;
    w.txtPosNo->setText(QStringLiteral("7"));
    w.PcLoadCmd->click();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("* PC[7]의 설정값을 불러와서 저장할까요 ?"));
    EXPECT_EQ(boxes()[1].text, QStringLiteral("* 메인DB에 PC[7]의 설정값이 없습니다."));
    EXPECT_EQ(w.PcCopied, 0);
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("LPT1"));
    EXPECT_EQ(w.txtPosNo->text(), QStringLiteral("3"));   // shown again from the store

    w.txtPosNo->setText(QStringLiteral("5"));
    w.PcLoadCmd->click();
    EXPECT_EQ(boxes().size(), 3u);
    EXPECT_EQ(w.PcCopied, 1);
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("COM8"));
    EXPECT_EQ(w.txtPrnPort->text(), QStringLiteral("COM8"));
    EXPECT_TRUE(w.SetVanOpt[10]->isChecked());
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("T-100"));   // no row: the stored value stays
    EXPECT_EQ(DecodeText(GetSetting(QStringLiteral("gsSetMainDB"))), mainText);
}

TEST_P(SetupWindowTest, FailedCopiesAreReportedAndDeleteAsks)
{
    frmSetup w;
    int inserts = 0;
    SetStatementHook([&](const QString& sql) {
        // Out of 52 inserts, numbers 10, 20, 30, 40 and 50 fail. A failed row does not stop the
        // others, so 5 are reported and 47 are written.
        if (sql.startsWith(QStringLiteral("INSERT INTO ZevKorea")) && (++inserts % 10) == 0)
            throw PosError(-1, QStringLiteral("장애"));
    });
    w.PcSaveCmd->click();
    SetStatementHook({});
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("* 설정값 5개를 복사하지 못했습니다."));
    EXPECT_EQ(koreaRows(QStringLiteral("%3")), 47);

    services.msg.answers = {platform::vbNo};
    w.PcDeltCmd->click();
    EXPECT_EQ(boxes()[2].text, QStringLiteral("* PC[3]의 설정값을 삭제할까요 ?"));
    EXPECT_EQ(koreaRows(QStringLiteral("%3")), 47);
    w.PcDeltCmd->click();
    EXPECT_EQ(koreaRows(QStringLiteral("%3")), 1);   // the version row stays
    EXPECT_EQ(QApplication::focusWidget() == w.cmdExit || !w.isVisible(), true);
}

TEST_P(SetupWindowTest, TheLoginWindowsSetupCommandOpensIt)
{
    // Has to be in place before ShowSetup, which comes back only after the window it opens is
    // closed.
    ModalCloser closer("frmSetup");
    loginLinks().ShowSetup(nullptr);
    EXPECT_EQ(closer.title, QStringLiteral("포스 설정 작업"));
}

} // namespace

ZEVPOS_DB_TEST(SetupWindowTest);

// The older settings window on a main database of each engine: the load with its replacements and
// store settings, the card network and sign-pad rules, the apply behind the access code, cancel,
// Esc, and its card-company command.
#include "core/pos_error.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/schema.h"
#include "settings/frm_config.h"
#include "settings_fixture.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

const QString kAccessCode = QStringLiteral("27158830264");

// Runs each test against an engine given as the test parameter. The base classes supply mainText,
// conn(), services and prepare(); this class adds the settings and rows that the window loads.
class ConfigWindowTest : public SettingsWindowTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        prepare({"ZevRegistry", "ExtCode"});
        // The window opens MainConn from this stored text, kept in encoded form. The
        // unreachable-database test swaps it for another.
        SaveSetting(QStringLiteral("gsSetMainDB"), EncodeText(mainText));
        // gsSetPrnPort, the printer wait and the scanner port are left out on purpose: the load
        // has to fill them with LPT1, 1 and 1. giSetJulsa is 1 here while PosJulRound below is 0,
        // so the apply test can tell which of the two wins.
        const std::pair<const char16_t*, const char16_t*> keys[] = {
            {u"giSetPosNo", u"2"},  {u"giSetVan", u"5"},       {u"gsSetDanId", u"D-1"}, {u"gsSetServerIp", u"10.0.0.9"},
            {u"gsSetServerPort", u"7000"}, {u"giSetJulsa", u"1"}, {u"giSetPrint", u"3"}, {u"gsSetScan", u"9600,N,8,1"},
        };
        for (const auto& [k, v] : keys)
            SaveSetting(QString::fromUtf16(k), QString::fromUtf16(v));
        for (const auto& [k, v] : {std::pair{u"PosCstJumsu", 25}, {u"PosPrnFreeze", 1}, {u"PosCardFreeze", 0},
                                   {u"PosJulRound", 0}})
            conn().execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt) VALUES (?, ?)"),
                           {QString::fromUtf16(k), v});
    }
    void TearDown() override
    {
        // The hook outlives a test that stops early, so it is removed before the base teardown can
        // run a statement through it.
        SetStatementHook({});
        // PosSettings is shared by the whole process; clearing it keeps one test's values from
        // reaching the next.
        ClearPosSettings();
        DbTest::TearDown();
    }
    // Every message box shown, oldest first. Tests clear it before the step they check, so that a
    // size of 1 counts that step alone.
    std::vector<platform::MsgCall>& boxes() { return services.msg.boxes; }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers every
    // setting the fixture saves.
    IsolatedDirs dirs;
};

TEST_P(ConfigWindowTest, LoadShowsTheRecordTheStoreSettingsAndItsReplacements)
{
    {
        // The window lives only in this block, because the checks after it need its destructor to
        // have run.
        frmConfig w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("설정작업"));
        EXPECT_TRUE(MainConn.isOpen());
        EXPECT_EQ(w.txtPosNo->text(), QStringLiteral("2"));
        EXPECT_EQ(w.ComVan->currentText(), QStringLiteral("스마트로"));
        EXPECT_EQ(w.cboPrint->currentText(), QStringLiteral("STP-131"));
        EXPECT_EQ(w.txtPrnPort->text(), QStringLiteral("LPT1"));
        EXPECT_EQ(w.txtPrnWait->text(), QStringLiteral("1"));
        EXPECT_EQ(w.txtScanPort->text(), QStringLiteral("1"));
        EXPECT_EQ(w.txtServerIP->text(), QStringLiteral("10.0.0.9"));   // as stored, after the network list
        EXPECT_EQ(w.txtPosJumsu->text(), QStringLiteral("25"));
        EXPECT_TRUE(w.chkCard->isChecked());
        EXPECT_FALSE(w.chkBarCd->isChecked());
        // The customer points box takes no key.
        QTest::keyClicks(w.txtPosJumsu, QStringLiteral("9"));
        EXPECT_EQ(w.txtPosJumsu->text(), QStringLiteral("25"));
        w.cmdExit->click();
        // The list was not cleared after the window was built, so one box also shows that the load
        // raised none. ASSERT guards the indexing that follows.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QStringLiteral("설정이 적용되지 않았습니다."));
        EXPECT_EQ(boxes()[0].title, QStringLiteral("프로그램 재시작"));
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    // Cancel stores nothing; the record keeps the load's replacements; MainConn is released.
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QString());
}

TEST_P(ConfigWindowTest, NetworkAndSignPadRules)
{
    frmConfig w;
    w.chkSignPad->setChecked(true);
    w.ComVan->setCurrentIndex(5);
    // setCurrentIndex emits no activated signal and setChecked no clicked signal, so this test
    // runs the handlers by hand after each change.
    w.ComVan_Click();
    // The network handler gives 5801 even with the pad ticked; 5500 comes below from the pad's own
    // handler, so whichever ran last decides the port.
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("5801"));
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("D-1"));
    w.chkSignPad->setChecked(false);
    w.chkSignPad_Click();
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("5801"));
    w.chkSignPad->setChecked(true);
    w.chkSignPad_Click();
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("5500"));   // the loaded network is SMARTRO
    // Another network chosen: the pad still follows the loaded one.
    w.ComVan->setCurrentIndex(8);
    w.ComVan_Click();
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("10015"));
    // Network 8 only empties the box. The loaded D-1 is kept, and choosing network 2 below brings
    // it back along with the stored port 7000.
    EXPECT_EQ(w.txtDanNo->text(), QString());
    w.chkSignPad->setChecked(false);
    w.chkSignPad_Click();
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("5801"));
    w.ComVan->setCurrentIndex(2);
    w.ComVan_Click();
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("D-1"));
    EXPECT_EQ(w.txtPortNo->text(), QStringLiteral("7000"));
    w.txtDanNo->setText(QStringLiteral("X"));
    w.Command1->click();
    EXPECT_EQ(w.txtDanNo->text(), QStringLiteral("D-1"));
}

TEST_P(ConfigWindowTest, ApplyNeedsTheExactCode)
{
    // No answer at all, the right code with a trailing space, and a wrong code. The second shows
    // that the answer is compared without trimming.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(), std::optional<QString>(kAccessCode + u' '), std::optional<QString>(QStringLiteral("0"))}) {
        frmConfig w;
        // Differs from the stored 2, so a store that slipped through would show up as 9.
        w.txtPosNo->setText(QStringLiteral("9"));
        boxes().clear();
        services.msg.inputAnswers = {answer};
        w.cmdOk->click();
        // The prompts are not cleared between rounds, so the latest one is read.
        ASSERT_EQ(services.msg.inputs.back().text, QStringLiteral("설정 비밀번호를 입력하세요"));
        EXPECT_EQ(services.msg.inputs.back().title, QStringLiteral("설정 비밀번호 입력"));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QStringLiteral("설정이 적용되지 않았습니다."));
        EXPECT_EQ(boxes()[0].title, QStringLiteral("설정적용 실패"));
        // Rejected is also a QDialog's result before it is closed, so this shows that nothing was
        // accepted, not that the window closed.
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_EQ(GetSetting(QStringLiteral("giSetPosNo")), QStringLiteral("2"));
    }
}

TEST_P(ConfigWindowTest, ApplyStoresTheControlsAndTheStoresCutOffRule)
{
    frmConfig w;
    w.txtPosNo->setText(QStringLiteral("4"));
    w.txtJulsa->setText(QStringLiteral("7"));   // not read: the store's rule is
    // A blank box is treated like an empty one: the apply puts LPT1 back, in the box as well as in
    // the store, and the cleared wait becomes 1.
    w.txtPrnPort->setText(QStringLiteral("  "));
    w.txtPrnWait->clear();
    w.txtDanNo->setText(QStringLiteral(" T 9 "));
    w.txtSaupNo->setText(QStringLiteral(" 123-45 "));
    w.cboDisplay->setCurrentIndex(5);
    w.chkBarCd->setChecked(true);
    services.msg.inputAnswers = {kAccessCode};
    w.cmdOk->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("설정을 적용하려면 프로그램을 다시 시작해야 합니다."));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("프로그램 종료"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.txtPrnPort->text(), QStringLiteral("LPT1"));
    // Refills the record from the store, so the checks below see what was written and not what the
    // window left in memory.
    LoadSettings();
    EXPECT_EQ(PosSettings.giSetPosNo, 4);
    // Neither the typed 7 nor the stored 1 survives; the 0 comes from the PosJulRound row.
    EXPECT_EQ(PosSettings.giSetJulsa, 0);
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(PosSettings.giSetPrnWait, 1);
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetDanId")), QStringLiteral(" T 9 "));   // stored as typed
    EXPECT_EQ(PosSettings.gsSaupNo, QStringLiteral("123-45"));
    EXPECT_EQ(PosSettings.giSetDisp, 5);
    EXPECT_EQ(PosSettings.giSetVan, 5);
    // The apply leaves this row at its seeded 0 although chkBarCd was ticked.
    EXPECT_EQ(conn().query(QStringLiteral("SELECT regInt FROM ZevRegistry WHERE regKey = 'PosCardFreeze'")).getInt(0), 0);

    // A number beyond 16 bits is refused and nothing is stored.
    frmConfig again;
    again.txtCoinPortNo->setText(QStringLiteral("40000"));
    // 6 is a valid number, yet the store must keep 4: one refused box stops the others from being
    // written too.
    again.txtPosNo->setText(QStringLiteral("6"));
    services.msg.inputAnswers = {kAccessCode};
    again.cmdOk->click();
    EXPECT_EQ(boxes().back().text, QStringLiteral("-32768 부터 32767 까지 입력하세요"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetPosNo")), QStringLiteral("4"));
}

// Opening the window, entering and leaving each box and cancelling leave the settings file as it
// was, byte for byte: also a line typed by hand that the file format reads as a list.
TEST_P(ConfigWindowTest, OpeningAndCancellingLeavesTheSettingsFileAsItWas)
{
    ExpectOpenAndCloseLeaveTheFile<frmConfig>([](frmConfig& w) {
        // Read as a list, this text would be four items, and the box must still show it whole with
        // its commas.
        EXPECT_EQ(w.txtScan->text(), QStringLiteral("9600,N,8,1"));
        w.cmdExit->click();
    });
}

TEST_P(ConfigWindowTest, EscClosesWithoutAWord)
{
    frmConfig w;
    // Shown first, since a window never shown would pass the visibility check below anyway. The
    // key goes to a child box and has to travel up to the dialog.
    w.show();
    QTest::keyClick(w.txtScan, Qt::Key_Escape);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(boxes().empty());
}

TEST_P(ConfigWindowTest, CardCompaniesOfTheLoadedNetwork)
{
    // Queries the table afresh on each call. The ordering makes the first name predictable, and
    // trimming drops any padding an engine returns.
    const auto names = [&] {
        QStringList l;
        Recordset rs = conn().query(QStringLiteral("SELECT EcdName FROM ExtCode WHERE EcdIO = 401 ORDER BY EcdKey"));
        for (; !rs.eof(); rs.moveNext())
            l << rs.getText(0).trimmed();
        return l;
    };
    {
        frmConfig w;
        w.ComVan->setCurrentIndex(1);   // the list changes the record only in the apply
        w.Command2->click();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, QStringLiteral("완료!!"));
        EXPECT_EQ(boxes()[0].style, platform::vbOKOnly);
        const QStringList l = names();
        ASSERT_EQ(l.size(), 36);
        EXPECT_EQ(l[0], QStringLiteral("국민카드사"));
    }
    // With network 0 loaded, the command shows no box and the 36 rows from the first run stay.
    SaveSetting(QStringLiteral("giSetVan"), QStringLiteral("0"));
    frmConfig w;
    boxes().clear();
    w.Command2->click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(names().size(), 36);
}

// Opened on a main database that cannot be reached: the connection box, in Korean with a
// reference, and the window opens without the database's values.
TEST_P(ConfigWindowTest, LoadTellsWhenTheMainDatabaseCannotBeOpened)
{
    ConnParts p = ParseConnText(mainText);
    p.driver = QStringLiteral("SQLite");
    p.server.clear();
    // SQLite can create a missing file but not a missing folder, so the open fails the same way
    // whichever engine the test runs on.
    p.database = QStringLiteral("/nonexistent-folder/sub/main.db");
    SaveSetting(QStringLiteral("gsSetMainDB"), EncodeText(MakeConnText(p)));
    // Closed so that the window cannot go on with a connection opened from the earlier text.
    MainConn.close();
    frmConfig w;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("오류번호 : "))) << boxes()[0].text.toStdString();
    ExpectFailureBox(boxes()[0], FailureLog().text(), QStringLiteral("/nonexistent-folder/sub/main.db"), QStringLiteral("DB연결실패"));
    EXPECT_FALSE(MainConn.isOpen());
}

// The card companies' table refused and the settings file refused, in turn: Korean words with a
// reference, the engine's or the store's own in the daily log, the old contents kept.
TEST_P(ConfigWindowTest, FailedStepsAreToldInKoreanWithTheirDetailLogged)
{
    // Thrown by the hook whatever the engine, as a recognisable text to look for in the log.
    const QString engine = QStringLiteral("ERROR:  relation \"extcode\" does not exist");
    const struct {
        const char* name;
        std::function<void(frmConfig&)> act;
        const char* title;   // nullptr: the box chose its own
        QString detail;
    } cases[] = {
        {"card companies",
         [&](frmConfig& w) {
             // Only statements naming ExtCode fail. The window is already built when this runs, so
             // its load is not affected.
             SetStatementHook([&](const QString& sql) {
                 if (sql.contains(QStringLiteral("ExtCode"), Qt::CaseInsensitive))
                     throw PosError(1234, engine);
             });
             w.Command2->click();
             SetStatementHook({});
         },
         nullptr, engine},
        {"apply",
         [this](frmConfig& w) {
             services.msg.inputAnswers = {kAccessCode};
             // A named object, so the settings stay unwritable through the click and until the
             // lambda returns.
             const UnwritableSettings broken;
             w.cmdOk->click();
         },
         "저장오류", QStringLiteral("ZevVelda.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmConfig w;
        boxes().clear();
        c.act(w);
        ASSERT_FALSE(boxes().empty());
        // The failure box is the last one shown. An empty title stands for the case where the box
        // picks its own.
        ExpectFailureBox(boxes().back(), FailureLog().text(), c.detail, c.title ? QString::fromUtf8(c.title) : QString());
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
}

} // namespace

// Without an instantiation GoogleTest would run none of the TEST_P bodies above.
ZEVPOS_DB_TEST(ConfigWindowTest);

// The database settings window: loading and saving the connection texts and switches, the two
// database settings on the main database, the card message number, the settings password, and
// creating the local database on either engine.
#include "core/paths.h"
#include "core/scrambler.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "settings/db_set.h"
#include "settings/frm_config.h"
#include "settings/frm_db_set.h"
#include "settings_fixture.h"
#include "support/db_fixture.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"
#include "support/modal_closer.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QRegularExpression>
#include <functional>
#include <memory>

using platform::MsgCall;

namespace {

// Lets the tables below hold plain UTF-16 literals and turn them into strings where they are used.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// The settings password the window accepts. The wrong-password test also tries one that differs in
// the last digit alone.
const QString kCode = QStringLiteral("27158830264");

// Text that is no number counts as 0 and is accepted. Only a number outside -32768 to 32767 gives
// no value, and the window then refuses to save. 1E30 is read with its exponent and so is out of
// range, not 1.
TEST(IntervalValue, SixteenBitsOrNothing)
{
    EXPECT_EQ(IntervalValue(QStringLiteral("50")), std::optional<int16_t>(50));
    EXPECT_EQ(IntervalValue(QStringLiteral("abc")), std::optional<int16_t>(0));
    EXPECT_EQ(IntervalValue(QStringLiteral("12.5")), std::optional<int16_t>(12));
    EXPECT_EQ(IntervalValue(QStringLiteral("-32768")), std::optional<int16_t>(-32768));
    EXPECT_EQ(IntervalValue(QStringLiteral("32768")), std::nullopt);
    EXPECT_EQ(IntervalValue(QStringLiteral("1E30")), std::nullopt);
}

// ---- The window on a main database of each engine ----

class DbSetTest : public DbTest {
protected:
    // Each test starts with no stored settings, an empty ZevRegistry table and ZevSetCstIrt at 0.
    // Tests then store what they need before they build the window, because its constructor does
    // the loading.
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base's SetUp ends only that function. Without this
        // check the lines below would go on without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ClearPosSettings();
        ZevSetCstIrt = 0;
        CreateCatalogueTable(conn(), QStringLiteral("ZevRegistry"), QStringLiteral("ZevRegistry"));
        // The window opens a server database only when a password is given; trust login ignores it.
        ConnParts p = ParseConnText(connText());
        if (isPostgres())
            p.pwd = QStringLiteral("x");
        // Made into text and parsed back, so that mainValues holds exactly what the window will
        // read from the stored text.
        mainText = MakeConnText(p);
        mainValues = ParseConnText(mainText);
    }
    void TearDown() override
    {
        // This value is global and outlives the window, so it is reset on both sides of each test.
        ZevSetCstIrt = 0;
        ClearPosSettings();
        DbTest::TearDown();
    }

    // Stores a connection text scrambled, as the window does; storedConn undoes it. Tests that
    // compare with GetSetting directly look at the scrambled form.
    static void storeConn(const char16_t* key, const QString& text) { SaveSetting(S(key), EncodeText(text)); }
    static QString storedConn(const char16_t* key) { return DecodeText(GetSetting(S(key))); }

    // Deletes first, so the key has exactly one row whatever was there before. The other columns
    // get fixed values, by which the save test later sees that only regInt was changed.
    void putReg(const QString& key, int value)
    {
        conn().execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey = ?"), {key});
        conn().execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt, regChar, regText, regSss1, regSss2, "
                                      "regSss3, regSss4, regSss5) VALUES (?, ?, 'c', 't', 1, 2, 3, 4, 5)"),
                       {key, value});
    }
    // The row's regInt, or nullopt when the key has no row.
    std::optional<int> regInt(const QString& key)
    {
        Recordset rs = conn().query(QStringLiteral("SELECT regInt FROM ZevRegistry WHERE regKey = ?"), {key});
        if (rs.recordCount() == 0)
            return std::nullopt;
        // No row and a stored 0 are different answers. Several tests rely on that to show that a
        // refused save wrote nothing.
        return rs.getInt(0);
    }

    std::vector<MsgCall>& boxes() { return services.msg.boxes; }

    // Being a member, this is made before SetUp and goes after TearDown, so it covers the settings
    // calls in both.
    IsolatedDirs dirs;
    QString mainText;
    ConnParts mainValues;
};

TEST_P(DbSetTest, LoadShowsStoredTextsSwitchesAndDatabaseSettings)
{
    // The password itself contains "=". Only the first one after the name separates, so the value
    // is "pw=hidden".
    const QString posText = QStringLiteral("server=;driver={SQLite};uid=;pwd=pw=hidden;database=/pos/local.db");
    storeConn(u"gsSetMainDB", mainText);
    storeConn(u"gsSetPosDB", posText);
    // Most values differ from what an empty store shows. The 2 for giSetCcBcp checks that a switch
    // is on for a number other than 1 too.
    const std::pair<const char16_t*, const char16_t*> keys[] = {
        {u"giSetCcBcp", u"2"},   {u"gsSetID", u"CASHIER"}, {u"gsSetPWD", u"7788"},  {u"giSetKeyCheck", u"1"},
        {u"giSetHandScaner", u"0"}, {u"giSetinterval", u"120"}, {u"gcSetCdCount", u"004512"},
        {u"giSetAutoUpdate", u"1"}, {u"giSetNoDate", u"0"},  {u"giSetJunPrnNone", u"1"}, {u"giSetSale20", u"1"},
        {u"giSetLog", u"0"},     {u"giSetSound", u"1"},     {u"giSetPrnCom", u"1"},
    };
    for (const auto& [k, v] : keys)
        SaveSetting(S(k), S(v));
    putReg(QStringLiteral("ZevMultiTable"), 1);
    putReg(QStringLiteral("ZevSetCstIrt"), 1);

    frmDBSet w;
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("데이타베이스 설정"));
    EXPECT_EQ(w.txtMainServer->text(), mainValues.server);
    EXPECT_EQ(w.txtMainDB->text(), mainValues.database);
    EXPECT_EQ(w.txtMainUID->text(), mainValues.uid);
    EXPECT_EQ(w.txtMainPWD->text(), mainValues.pwd);
    EXPECT_EQ(w.cboMainDriver->currentData().toString(), mainValues.driver);
    EXPECT_EQ(w.txtMainPWD->echoMode(), QLineEdit::Password);
    // The local text: a value holding "=" shows whole.
    EXPECT_EQ(w.cboPOSDriver->currentData().toString(), QStringLiteral("SQLite"));
    EXPECT_EQ(w.txtPOSServer->text(), QString());
    EXPECT_EQ(w.txtPOSPWD->text(), QStringLiteral("pw=hidden"));
    EXPECT_EQ(w.txtPOSDB->text(), QStringLiteral("/pos/local.db"));
    // MainConn is opened on the main text, whichever text the boxes hold.
    ASSERT_TRUE(MainConn.isOpen());
    EXPECT_EQ(ParseConnText(MainConn.connText()).database, mainValues.database);

    EXPECT_TRUE(w.chkCcBcp->isChecked());
    EXPECT_EQ(w.txtZevID->text(), QStringLiteral("CASHIER"));
    EXPECT_EQ(w.txtZevPwd->text(), QStringLiteral("7788"));
    EXPECT_EQ(w.txtZevPwd->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(w.chkKeyCheck->isChecked());
    EXPECT_FALSE(w.chkHandScaner->isChecked());
    EXPECT_EQ(w.txtInterVal->text(), QStringLiteral("120"));
    // The stored text is read as a number, so 004512 loses its zeros.
    EXPECT_EQ(w.txtCDCount->text(), QStringLiteral("4512"));
    EXPECT_TRUE(w.chkAutoUpdate->isChecked());
    EXPECT_FALSE(w.chkNoDate->isChecked());
    EXPECT_TRUE(w.chkJunPrnNone->isChecked());
    EXPECT_TRUE(w.chkSale20->isChecked());
    EXPECT_FALSE(w.chkLog->isChecked());
    EXPECT_TRUE(w.chkSound->isChecked());
    EXPECT_TRUE(w.chkPrnCom->isChecked());
    EXPECT_TRUE(w.chkMultiTable->isChecked());
    // Loading sets the global as well as the option buttons: 1 selects the second one.
    EXPECT_EQ(ZevSetCstIrt, 1);
    EXPECT_FALSE(w.optCst1->isChecked());
    EXPECT_TRUE(w.optCst2->isChecked());
    EXPECT_FALSE(w.optCst3->isChecked());
}

// Opening the window, entering and leaving each box and closing it with Esc leave the settings
// file as it was, byte for byte: also a line typed by hand that the file format reads as a list.
TEST_P(DbSetTest, OpeningAndClosingLeavesTheSettingsFileAsItWas)
{
    storeConn(u"gsSetMainDB", mainText);
    SaveSetting(QStringLiteral("giSetinterval"), QStringLiteral("120"));
    // Esc goes to whichever box has the keyboard and not to the window, so this also shows that no
    // box keeps the key for itself.
    ExpectOpenAndCloseLeaveTheFile<frmDBSet>(
        [](frmDBSet&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
}

TEST_P(DbSetTest, RoundingOptionFollowsTheStoredValue)
{
    storeConn(u"gsSetMainDB", mainText);
    // The buttons stand for 0, 1 and 2. With 3 none of them is checked, yet saving must keep the
    // 3, so the value cannot be worked out from the buttons at that point.
    for (int value : {0, 1, 2, 3}) {
        putReg(QStringLiteral("ZevSetCstIrt"), value);
        frmDBSet w;
        EXPECT_EQ(ZevSetCstIrt, value);
        EXPECT_EQ(w.optCst1->isChecked(), value == 0) << value;
        EXPECT_EQ(w.optCst2->isChecked(), value == 1) << value;
        EXPECT_EQ(w.optCst3->isChecked(), value == 2) << value;
        // Saving writes the value back unchanged, also one the window does not offer.
        w.cmdSave->click();
        EXPECT_EQ(regInt(QStringLiteral("ZevSetCstIrt")), value);
    }
}

// With no local text the boxes fall back to the main database's values. They are then ordinary
// contents of the boxes, so saving stores them as the local text.
TEST_P(DbSetTest, EmptyLocalTextShowsTheMainValuesAndSavesThem)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    EXPECT_EQ(w.txtPOSServer->text(), mainValues.server);
    EXPECT_EQ(w.txtPOSDB->text(), mainValues.database);
    EXPECT_EQ(w.txtPOSUID->text(), mainValues.uid);
    EXPECT_EQ(w.txtPOSPWD->text(), mainValues.pwd);
    EXPECT_EQ(w.cboPOSDriver->currentData().toString(), mainValues.driver);
    EXPECT_TRUE(MainConn.isOpen());
    w.cmdSave->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(storedConn(u"gsSetPosDB"), mainText);
    EXPECT_EQ(storedConn(u"gsSetMainDB"), mainText);
}

// Shows the defaults: an interval of 50, a card message number of 0 and the first rounding option.
// Without a main text no connection is tried, so there is no failure box either.
TEST_P(DbSetTest, NothingStoredOpensNoConnectionAndShowsDefaults)
{
    frmDBSet w;
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_EQ(w.txtMainDB->text(), QString());
    EXPECT_EQ(w.txtInterVal->text(), QStringLiteral("50"));
    EXPECT_EQ(w.txtCDCount->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.chkMultiTable->isChecked());
    EXPECT_TRUE(w.optCst1->isChecked());
}

TEST_P(DbSetTest, SaveStoresScrambledTextsEverySwitchAndTheDatabaseSettings)
{
    storeConn(u"gsSetMainDB", mainText);
    // Only one of the two keys has a row. Saving must therefore update ZevMultiTable and insert
    // ZevSetCstIrt.
    putReg(QStringLiteral("ZevMultiTable"), 0);
    frmDBSet w;
    ASSERT_TRUE(MainConn.isOpen());
    w.cboPOSDriver->setCurrentIndex(w.cboPOSDriver->findData(QStringLiteral("SQLite")));
    w.txtPOSServer->setText(QString());
    // The blanks belong to the value and must survive; the expected text below shows how.
    w.txtPOSUID->setText(QStringLiteral(" sa "));
    w.txtPOSPWD->setText(QString());
    w.txtPOSDB->setText(QStringLiteral("/data/pos 1.db"));
    w.txtZevID->setText(QStringLiteral("판매1"));
    w.txtZevPwd->setText(QStringLiteral("0000"));
    w.txtInterVal->setText(QStringLiteral("70"));
    QCheckBox* checks[] = {w.chkCcBcp, w.chkHandScaner, w.chkNoDate, w.chkJunPrnNone, w.chkPrnCom, w.chkLog,
                           w.chkSale20, w.chkKeyCheck, w.chkAutoUpdate, w.chkSound, w.chkMultiTable};
    for (auto* c : checks)
        c->setChecked(true);
    w.optCst3->click();
    // A click on an option changes the global at once, while the database is left alone until the
    // save.
    EXPECT_EQ(ZevSetCstIrt, 2);
    EXPECT_EQ(regInt(QStringLiteral("ZevSetCstIrt")), std::nullopt);   // nothing stored before saving

    w.cmdSave->click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Blanks at the ends of a value are kept in braces; inner ones need none.
    const QString posText = QStringLiteral("server=;driver={SQLite};uid={ sa };pwd=;database=/data/pos 1.db");
    // Compared in scrambled form, which shows that the text is not stored readable. The settings
    // record below holds it in plain form.
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPosDB")), EncodeText(posText));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetMainDB")), EncodeText(mainText));
    EXPECT_EQ(PosSettings.gsSetPosDB, posText);
    EXPECT_EQ(PosSettings.giSetInterVal, 70);
    // Ten keys for eleven boxes: chkMultiTable is kept in ZevRegistry and is checked there.
    const char16_t* ones[] = {u"giSetSound", u"giSetAutoUpdate", u"giSetKeyCheck", u"giSetSale20", u"giSetLog",
                              u"giSetPrnCom", u"giSetJunPrnNone", u"giSetNoDate", u"giSetHandScaner", u"giSetCcBcp"};
    for (auto* k : ones)
        EXPECT_EQ(GetSetting(S(k)), QStringLiteral("1")) << QString::fromUtf16(k).toStdString();
    EXPECT_EQ(GetSetting(QStringLiteral("giSetinterval")), QStringLiteral("70"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetID")), QStringLiteral("판매1"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPWD")), QStringLiteral("0000"));
    EXPECT_EQ(regInt(QStringLiteral("ZevSetCstIrt")), 2);
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), 1);

    // Cleared again, every switch stores 0.
    frmDBSet again;
    for (auto* c : {again.chkCcBcp, again.chkHandScaner, again.chkNoDate, again.chkJunPrnNone, again.chkPrnCom,
                    again.chkLog, again.chkSale20, again.chkKeyCheck, again.chkAutoUpdate, again.chkSound,
                    again.chkMultiTable}) {
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        c->setChecked(false);
    }
    again.cmdSave->click();
    for (auto* k : ones)
        EXPECT_EQ(GetSetting(S(k)), QStringLiteral("0")) << QString::fromUtf16(k).toStdString();
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), 0);
    // Only regInt changes on an existing row.
    Recordset rs = conn().query(QStringLiteral("SELECT regChar, regSss5 FROM ZevRegistry WHERE regKey = 'ZevMultiTable'"));
    EXPECT_EQ(rs.getText(0).trimmed(), QStringLiteral("c"));
    EXPECT_EQ(rs.getInt(1), 5);
}

TEST_P(DbSetTest, SaveWithEmptyBoxesStoresEmptyValues)
{
    frmDBSet w;
    w.txtInterVal->setText(QStringLiteral("abc"));
    w.cmdSave->click();
    EXPECT_EQ(storedConn(u"gsSetMainDB"), QStringLiteral("server=;driver={SQLite};uid=;pwd=;database="));
    EXPECT_EQ(storedConn(u"gsSetPosDB"), QStringLiteral("server=;driver={SQLite};uid=;pwd=;database="));
    // The box held "abc", which counts as 0. The key is spelled differently here than in the tests
    // above and still finds the value, so its letter case does not matter.
    EXPECT_EQ(GetSetting(QStringLiteral("giSetInterVal")), QStringLiteral("0"));
    frmDBSet again;
    // A stored 0 is shown as the default of 50, the same as no value at all.
    EXPECT_EQ(again.txtInterVal->text(), QStringLiteral("50"));
}

// The interval is judged before anything is written. The switch ticked here and the row in
// ZevRegistry must both be missing afterwards, and the window stays open for a correction.
TEST_P(DbSetTest, IntervalOutOfRangeStoresNothing)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    w.txtInterVal->setText(QStringLiteral("40000"));
    w.chkSound->setChecked(true);
    w.cmdSave->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("주걱스캐너 사용시 값은 -32768 부터 32767 까지 입력하세요"));
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetSound")), QString());
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), std::nullopt);
}

// Whatever an engineer types survives the window, the scrambled store, the reader and the
// connection: a password on the main database (any is taken by SQLite and by the test cluster's
// trust login), and a password and a file name on the local one.
TEST_P(DbSetTest, AnyTypedValueSurvivesTheStoreAndOpensTheConnection)
{
    // Each value holds something that means something in a connection text or could get lost on
    // the way: separators, braces, single or in pairs, quotes, a tab, blanks at the ends, Hangul.
    const QString values[] = {
        QStringLiteral("ab=cd"), QStringLiteral("a;b=c"), QStringLiteral("{x}"), QStringLiteral("}{"),
        QStringLiteral("}}"), QStringLiteral("{"), QStringLiteral(" 비밀 번호 "), QStringLiteral("it's \"q\""),
        QStringLiteral("=;{}"), QStringLiteral("탭\t"),
    };
    QTemporaryDir files;
    for (const QString& v : values) {
        const std::string name = v.toStdString();
        storeConn(u"gsSetMainDB", mainText);
        // The value is part of the file name too, so opening the database shows whether the name
        // came through unchanged.
        const QString file = files.filePath(QStringLiteral("pos ") + v + QStringLiteral(".db"));
        {
            // The block ends this window before the next one is built, so the second can take
            // nothing from the first but what was stored.
            frmDBSet w;
            w.txtMainPWD->setText(v);
            w.cboPOSDriver->setCurrentIndex(w.cboPOSDriver->findData(QStringLiteral("SQLite")));
            w.txtPOSServer->clear();
            w.txtPOSUID->clear();
            w.txtPOSPWD->setText(v);
            w.txtPOSDB->setText(file);
            w.cmdSave->click();
            ASSERT_TRUE(boxes().empty()) << name << ": " << boxes()[0].text.toStdString();
            EXPECT_EQ(w.result(), QDialog::Accepted) << name;
        }
        const ConnParts main = ParseConnText(storedConn(u"gsSetMainDB"));
        EXPECT_EQ(main.pwd, v) << name;
        EXPECT_EQ(main.database, mainValues.database) << name;
        const ConnParts pos = ParseConnText(storedConn(u"gsSetPosDB"));
        EXPECT_EQ(pos.pwd, v) << name;
        EXPECT_EQ(pos.database, file) << name;
        {
            frmDBSet again;
            EXPECT_EQ(again.txtMainPWD->text(), v) << name;
            EXPECT_EQ(again.txtPOSPWD->text(), v) << name;
            EXPECT_EQ(again.txtPOSDB->text(), file) << name;
        }
        Connection mainConn;
        // Separate asks for a connection of its own. An already open one would prove nothing about
        // the stored text.
        mainConn.open(storedConn(u"gsSetMainDB"), ShareMode::Separate);
        EXPECT_TRUE(TableExists(mainConn, QStringLiteral("ZevRegistry"))) << name;   // this test's database
        Connection posConn;
        posConn.open(storedConn(u"gsSetPosDB"), ShareMode::Separate);
        // SQLite creates a missing file when it opens a database, so the file stands under exactly
        // the name that reached it.
        EXPECT_TRUE(QFileInfo::exists(file)) << name;
    }
}

// The scrambled form covers a limited set of characters. The texts are checked before the first
// write, so one bad character leaves the old connection text, the switches and the database
// settings as they were, and the box names the character.
TEST_P(DbSetTest, TextsTheStoreCannotKeepAreRefusedAndNothingIsStored)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    w.txtMainPWD->setText(QStringLiteral("Grüße"));
    w.chkSound->setChecked(true);
    w.cmdSave->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, ScrambleRefusal(QStringLiteral("ü")));
    EXPECT_EQ(boxes()[0].title, QStringLiteral("데이타베이스 설정"));
    EXPECT_EQ(boxes()[0].style, platform::vbExclamation);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(storedConn(u"gsSetMainDB"), mainText);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetSound")), QString());
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), std::nullopt);

    // Without the character the same save goes through.
    w.txtMainPWD->setText(QStringLiteral("Grusse"));
    w.cmdSave->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(ParseConnText(storedConn(u"gsSetMainDB")).pwd, QStringLiteral("Grusse"));
}

TEST_P(DbSetTest, SetStoresTheCardMessageNumberAtOnce)
{
    SaveSetting(QStringLiteral("gcSetCdCount"), QStringLiteral("10"));
    frmDBSet w;
    // Only the number at the start counts: the zeros before it and the letters after it are
    // dropped, leaving 123.5.
    w.txtCDCount->setText(QStringLiteral("000123.5xyz"));
    EXPECT_EQ(w.CMDSET->text(), QStringLiteral("SET"));
    EXPECT_EQ(w.CMDSET->toolTip(), QStringLiteral("카드전문번호저장"));
    w.CMDSET->click();
    // Stored by the SET button itself, without the window's save and without closing it.
    EXPECT_EQ(GetSetting(QStringLiteral("gcSetCdCount")), QStringLiteral("123.5"));
    EXPECT_EQ(PosSettings.gcSetCdCount, Currency::fromInt(10));   // the record is left alone
    EXPECT_TRUE(boxes().empty());
}

struct PasswordCase {
    const char* name;
    // No value stands for a cancelled input box, which is not the same as an empty answer. The
    // window treats both as a wrong password.
    std::optional<QString> answer;
};

// The two buttons ask the same question and refuse in the same way. Four wrong answers are tried
// on each, every time in a new window.
TEST_P(DbSetTest, WrongSettingsPasswordChangesNothing)
{
    storeConn(u"gsSetMainDB", mainText);
    const PasswordCase cases[] = {{"cancel", std::nullopt}, {"empty", QString()}, {"default", QStringLiteral("0")},
                                  {"near", QStringLiteral("27158830265")}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        for (bool create : {false, true}) {
            frmDBSet w;
            // The local boxes are filled in properly, so that nothing but the password can stop
            // the creation.
            w.cboPOSDriver->setCurrentIndex(w.cboPOSDriver->findData(QStringLiteral("SQLite")));
            w.txtPOSDB->setText(dir.filePath(QStringLiteral("new.db")));
            boxes().clear();
            services.msg.inputs.clear();
            services.msg.inputAnswers = {c.answer};
            (create ? w.cmdCreateData : w.cmdConfig)->click();
            ASSERT_EQ(services.msg.inputs.size(), 1u) << c.name;
            EXPECT_EQ(services.msg.inputs[0].text, QStringLiteral("설정 비밀번호를 입력하세요"));
            EXPECT_EQ(services.msg.inputs[0].title, QStringLiteral("설정 비밀번호 입력"));
            ASSERT_EQ(boxes().size(), 1u) << c.name;
            EXPECT_EQ(boxes()[0].text, QStringLiteral("설정 비밀번호가 일치하지 않습니다.")) << c.name;
            EXPECT_EQ(boxes()[0].title, QStringLiteral("설치비밀번호 불일치!"));
            EXPECT_EQ(boxes()[0].style, platform::vbInformation);
            // The older window would have released this connection on closing, so an open one
            // shows that it never came up.
            EXPECT_TRUE(MainConn.isOpen()) << c.name;
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.db")))) << c.name;
        }
    }
}

TEST_P(DbSetTest, ConfigOpensTheOlderWindowAndSaveStillStoresTheDatabaseSettings)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    ASSERT_TRUE(MainConn.isOpen());
    services.msg.inputAnswers = {kCode};
    {
        // Set up before the click, which does not return until the older window is closed.
        ModalCloser closer("frmConfig");
        w.cmdConfig->click();
        EXPECT_TRUE(closer.seen);
        EXPECT_EQ(closer.title, QStringLiteral("설정작업"));
    }
    // The older window releases MainConn when it closes.
    EXPECT_FALSE(MainConn.isOpen());
    w.chkMultiTable->setChecked(true);
    w.optCst2->click();
    // The connection is gone at this point, so saving has to open the main database again before
    // it can write the two settings.
    w.cmdSave->click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), 1);
    EXPECT_EQ(regInt(QStringLiteral("ZevSetCstIrt")), 1);
}

TEST_P(DbSetTest, SaveTellsWhenTheDatabaseSettingsCannotBeStored)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    // With no open connection left, saving must use the text in the boxes, and that one leads
    // nowhere.
    MainConn.close();
    // The new main text names a database that cannot be opened.
    w.cboMainDriver->setCurrentIndex(w.cboMainDriver->findData(QStringLiteral("SQLite")));
    w.txtMainDB->setText(QStringLiteral("/nonexistent-folder/sub/main.db"));
    w.chkMultiTable->setChecked(true);
    w.chkLog->setChecked(true);
    w.cmdSave->click();
    // One box, the window's: what was not stored, in Korean; the engine's words in the log.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("분할DB사용, 고객점수 설정을 메인 데이타베이스에 저장하지 못했습니다.")))
        << boxes()[0].text.toStdString();
    // The first line names the window's check box "분할DB사용" as the window does; the rest is judged.
    MsgCall said = boxes()[0];
    // Drops the first line, checked just above, so that the shared check sees only the part every
    // failure box has in common.
    said.text = said.text.section(QStringLiteral("\r\n"), 1);
    ExpectFailureBox(said, FailureLog().text(), QStringLiteral("/nonexistent-folder/sub/main.db"), QStringLiteral("저장오류"));
    EXPECT_NE(w.result(), QDialog::Accepted);
    // The store's keys are written.
    EXPECT_EQ(GetSetting(QStringLiteral("giSetLog")), QStringLiteral("1"));
    EXPECT_EQ(regInt(QStringLiteral("ZevMultiTable")), std::nullopt);
}

// The window opened on a main database that cannot be reached: the connection box in its frame and
// title, in Korean words with a reference; the window still opens.
TEST_P(DbSetTest, LoadTellsWhenTheMainDatabaseCannotBeOpened)
{
    ConnParts p = ParseConnText(mainText);
    p.driver = QStringLiteral("SQLite");
    p.server.clear();
    p.database = QStringLiteral("/nonexistent-folder/sub/main.db");
    storeConn(u"gsSetMainDB", MakeConnText(p));
    // Makes the window open the stored text by itself when it is built.
    MainConn.close();
    frmDBSet w;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("오류번호 : "))) << boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes()[0].text.contains(QStringLiteral("\r\n오류내용 : "))) << boxes()[0].text.toStdString();
    ExpectFailureBox(boxes()[0], FailureLog().text(), QStringLiteral("/nonexistent-folder/sub/main.db"), QStringLiteral("DB연결실패"));
    // The boxes are filled in spite of the failure, so that the wrong name can be corrected here.
    EXPECT_EQ(w.txtMainDB->text(), QStringLiteral("/nonexistent-folder/sub/main.db"));
}

// The connection is good and the statement fails, unlike in the two tests above. The window must
// tell this too and must not close as if all had been saved.
TEST_P(DbSetTest, SaveTellsWhenTheMainDatabaseRefusesTheWrite)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    ASSERT_TRUE(MainConn.isOpen());
    conn().execute(QStringLiteral("DROP TABLE ZevRegistry"));
    w.cmdSave->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("저장오류"));
    EXPECT_NE(w.result(), QDialog::Accepted);
}

// Each step of the window failed in turn by a settings file it cannot use: the box keeps its
// title and the numbered frame, and says in Korean what was not done; the store's own words
// (which name the file) are in the daily log under the box's reference.
TEST_P(DbSetTest, EveryFailedStepIsToldInKoreanInItsNumberedFrame)
{
    storeConn(u"gsSetMainDB", mainText);
    const struct {
        const char* name;
        // A pointer to the member, since each case builds its own window and the button exists
        // only then.
        QPushButton* frmDBSet::*button;
        const char* title;
    } cases[] = {
        {"save", &frmDBSet::cmdSave, "저장오류"},
        {"card message number", &frmDBSet::CMDSET, "저장오류"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmDBSet w;
        boxes().clear();
        {
            // The settings file is spoiled only after the window has loaded and only for the
            // click, so the failure belongs to the button's own step.
            const UnwritableSettings broken;
            (w.*c.button)->click();
        }
        ASSERT_FALSE(boxes().empty());
        // The last box is the one judged; the check before it requires only that there is one.
        const MsgCall box = boxes().back();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("오류번호 : ")) && box.text.contains(QStringLiteral("\r\n오류내용 : ")))
            << box.text.toStdString();
        ExpectFailureBox(box, FailureLog().text(), QStringLiteral("ZevVelda.ini"), QString::fromUtf8(c.title));
    }
}

// ---- Creating the local database ----

class CreateDataTest : public DbSetTest {
protected:
    // Drops the server databases made by the test. A name is noted when the boxes are filled, so
    // it may be one that was never created, and the drop has to accept that.
    void TearDown() override
    {
        for (const QString& name : dropNames) {
            try {
                Connection admin;
                admin.open(qEnvironmentVariable("ZEVPOS_TEST_PG"), ShareMode::Separate);
                admin.execute(admin.dialect().dropDatabaseSql(name));
            } catch (const PosError& e) {
                // A failed drop is reported and the loop goes on, so the remaining names and the
                // base's clean-up still have their turn.
                ADD_FAILURE() << e.description().toStdString();
            }
        }
        DbSetTest::TearDown();
    }

    // Fills the local boxes for a new database of this engine and returns its connection text.
    QString fillNewDatabase(frmDBSet& w)
    {
        if (isSqlite()) {
            w.cboPOSDriver->setCurrentIndex(w.cboPOSDriver->findData(QStringLiteral("SQLite")));
            w.txtPOSServer->clear();
            w.txtPOSUID->clear();
            w.txtPOSPWD->clear();
            // The blanks around the name are there to be trimmed by the creation. The text
            // returned below is trimmed likewise, so it opens the database that was really made.
            w.txtPOSDB->setText(QStringLiteral(" %1 ").arg(dir.filePath(QStringLiteral("local.db"))));
        } else {
            // Process number and random part keep the names of test runs on one server apart.
            const QString name = QStringLiteral("zt_DbSet_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
            dropNames.push_back(name);
            ConnParts admin = ParseConnText(qEnvironmentVariable("ZEVPOS_TEST_PG"));
            w.cboPOSDriver->setCurrentIndex(w.cboPOSDriver->findData(QStringLiteral("PostgreSQL")));
            w.txtPOSServer->setText(admin.server);
            w.txtPOSUID->setText(admin.uid);
            // A password has to be given, because an empty one is refused before the server is
            // asked.
            w.txtPOSPWD->setText(QStringLiteral("x"));
            w.txtPOSDB->setText(name);
        }
        // Starts from what the window itself would read from its boxes and trims the server and
        // the database name. User and password keep their blanks.
        ConnParts v = w.form().pos;
        v.server = v.server.trimmed();
        v.database = v.database.trimmed();
        return MakeConnText(v);
    }

    QTemporaryDir dir;
    std::vector<QString> dropNames;
};

TEST_P(CreateDataTest, CreatesTheLocalDatabaseWithItsTablesOnce)
{
    storeConn(u"gsSetMainDB", mainText);
    frmDBSet w;
    const QString text = fillNewDatabase(w);
    // Kept to compare afterwards: the creation has to work on a connection of its own and leave
    // the window's main connection as it is.
    Connection mainBefore = MainConn;
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    EXPECT_TRUE(boxes().empty()) << (boxes().empty() ? "" : boxes()[0].text.toStdString());
    // The window's connections are as they were.
    EXPECT_TRUE(MainConn.sharesWith(mainBefore));
    EXPECT_FALSE(PosConn.isOpen());
    // No wait cursor may be left over; the failure test checks the same for the other way out.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Connection made;
    // Opened through the text that would be stored, after the creation is over, so the new
    // database must be usable from outside.
    made.open(text, ShareMode::Separate);
    for (const char16_t* t : {u"GdsCode", u"ZevRegistry", u"ColSize", u"TemData", u"SetupCode"})
        EXPECT_EQ(SchemaTableExists(made, S(t)), 1) << QString::fromUtf16(t).toStdString();
    // Text compares case-blind, as every table expects.
    made.execute(QStringLiteral("INSERT INTO LogOn (LogID) VALUES ('Abc')"));
    EXPECT_EQ(made.query(QStringLiteral("SELECT * FROM LogOn WHERE LogID = 'aBC'")).recordCount(), 1);
    // Nothing reached the main database.
    EXPECT_EQ(SchemaTableExists(conn(), QStringLiteral("GdsCode")), 0);

    // A second creation is refused and leaves the data alone.
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("해당파일이 존재합니다..확인후 다시하세요!"));
    EXPECT_EQ(boxes()[0].style, platform::vbOKOnly);
    // The row added above through the second connection is still the only one: the refusal came
    // before any table was touched.
    EXPECT_EQ(made.query(QStringLiteral("SELECT * FROM LogOn")).recordCount(), 1);
}

// What exists under the name is not judged, only that it exists. Nothing may be overwritten,
// neither the file's bytes nor the database, which must not gain a table.
TEST_P(CreateDataTest, RefusesAnExistingDatabaseOrFile)
{
    frmDBSet w;
    fillNewDatabase(w);
    if (isSqlite()) {
        // Any file under the name, even one SQLite would not call a database.
        QFile f(w.txtPOSDB->text().trimmed());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
    } else {
        w.txtPOSDB->setText(ParseConnText(connText()).database);   // this test's own database
    }
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("해당파일이 존재합니다..확인후 다시하세요!"));
    if (isSqlite()) {
        QFile f(w.txtPOSDB->text().trimmed());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    } else {
        EXPECT_EQ(SchemaTableExists(conn(), QStringLiteral("GdsCode")), 0);
    }
}

TEST_P(CreateDataTest, ARelativeFileIsLookedForInTheDataFolder)
{
    if (!isSqlite())
        GTEST_SKIP() << "a file name is a SQLite matter";
    frmDBSet w;
    fillNewDatabase(w);
    w.txtPOSDB->setText(QStringLiteral("pos.db"));
    // The folder need not exist yet in this test's own directories, and the file below could not
    // be opened without it.
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    // SQLite keeps its write-ahead log under the database's name with -wal added. One left behind
    // without its database belongs to other data, so it blocks the creation like the database file
    // itself.
    QFile f(QDir(DataDir()).filePath(QStringLiteral("pos.db-wal")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("해당파일이 존재합니다..확인후 다시하세요!"));
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(QStringLiteral("pos.db"))));

    // With the log gone the same click succeeds. The file then stands in the data folder, which
    // shows that a name without a path is not taken from the working directory.
    ASSERT_TRUE(f.remove());
    boxes().clear();
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(QFile::exists(QDir(DataDir()).filePath(QStringLiteral("pos.db"))));
}

TEST_P(CreateDataTest, MissingFieldsAreNamedInOrder)
{
    frmDBSet w;
    fillNewDatabase(w);
    struct Step {
        QLineEdit* box;
        const char16_t* message;
    };
    std::vector<Step> steps;
    // A server database needs all four values and a SQLite file only its name, so for SQLite the
    // list has one step.
    if (isPostgres())
        steps = {{w.txtPOSServer, u"컴퓨터명을 입력하세요"},
                 {w.txtPOSUID, u"사용자명을 입력하세요"},
                 {w.txtPOSPWD, u"비밀번호를 입력하세요"}};
    steps.push_back({w.txtPOSDB, u"데이타베이스명을 입력하세요"});
    for (const Step& s : steps) {
        const QString keep = s.box->text();
        // Blanks alone count as empty. One box is blanked at a time and put back afterwards, so
        // each message belongs to the box of its step.
        s.box->setText(QStringLiteral("  "));
        boxes().clear();
        services.msg.inputAnswers = {kCode};
        w.cmdCreateData->click();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, S(s.message));
        EXPECT_EQ(boxes()[0].style, platform::vbOKOnly);
        EXPECT_EQ(boxes()[0].title, QString());
        s.box->setText(keep);
    }
    if (isPostgres()) {
        // A name that could not stand unquoted in a statement is refused before anything runs.
        w.txtPOSDB->setText(QStringLiteral("pos\"; DROP DATABASE postgres; --"));
        boxes().clear();
        services.msg.inputAnswers = {kCode};
        w.cmdCreateData->click();
        ASSERT_EQ(boxes().size(), 1u);
        // The text sets the rule for server database names: letters, digits and the underscore.
        // The name typed here breaks it with its quote, semicolons and blanks.
        EXPECT_EQ(boxes()[0].text, QStringLiteral("데이타베이스명은 영문자, 숫자, _ 로 입력하세요"));
    }
}

TEST_P(CreateDataTest, AFailureIsShownWithItsNumber)
{
    frmDBSet w;
    fillNewDatabase(w);
    // One unreachable target for each engine: a folder that does not exist, or a local port where
    // no server answers.
    if (isSqlite())
        w.txtPOSDB->setText(QStringLiteral("/nonexistent-folder/sub/local.db"));
    else
        w.txtPOSServer->setText(QStringLiteral("127.0.0.1:1"));
    services.msg.inputAnswers = {kCode};
    w.cmdCreateData->click();
    ASSERT_EQ(boxes().size(), 1u);
    // The window's own frame, "Error: " and the number, then Korean words in place of the
    // engine's; the engine's are in the daily log under the reference.
    static const QRegularExpression frame(QStringLiteral("^Error: -?\\d+ "));
    EXPECT_TRUE(boxes()[0].text.contains(frame)) << boxes()[0].text.toStdString();
    platform::MsgCall said = boxes()[0];
    // The window's own opening is taken off first, because the shared check knows only the words
    // and the reference that follow it.
    said.text.remove(frame);
    ExpectFailureBox(said, FailureLog().text(), isSqlite() ? QStringLiteral("nonexistent-folder") : QStringLiteral("127.0.0.1"),
                     QStringLiteral("데이타베이스생성오류!"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

ZEVPOS_DB_TEST(DbSetTest);
// A suite of its own. It takes over the fixture of DbSetTest and not its tests, so those do not
// run a second time.
ZEVPOS_DB_TEST(CreateDataTest);

// The goods lookup's conditions panel on both engines: opening cleared, the focus table, clamps,
// departments and the partner resolved by number, type-over, the barcode byte count, PageDown
// searching at once, and the nested lookups putting the whole request back.
#include "lookup/goods_help_fixture.h"
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/wait_for.h"

#include "core/pos_error.h"
#include "db/connection.h"
#include "lookup/goods_lookup.h"
#include "lookup/gds_set_fme.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

class GdsSetFmeTest : public GoodsHelpStoreTest {
protected:
    void SetUp() override
    {
        GoodsHelpStoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"ExtCode"});
        insert(QStringLiteral("ExtCode"), {{"EcdIO", 101}, {"EcdKey", 77}, {"EcdNo", 10020003}, {"EcdName", u"유제품"}});
        insert(QStringLiteral("ExtCode"), {{"EcdIO", 102}, {"EcdKey", 78}, {"EcdNo", 10020003}, {"EcdName", u"음료"}});
        saleRequest();
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("TrsHelpFrm"), {});
        RegisterModalWindow(QStringLiteral("ExtHelpFrm"), {});
        GoodsHelpStoreTest::TearDown();
    }
    // The window opened without a text: its first activation opens the panel.
    void open(GdsHelpFrm& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow() && w.GdsSetFme->isVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == w.GdsSetFme->GdsSetGnameTxt; }));
    }
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
};

TEST_P(GdsSetFmeTest, OpensClearedAndF3Closes)
{
    GdsHelpFrm w;
    EXPECT_EQ(w.vaSpread1->maxRows(), 0);   // no search at load without a text
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    p.GdsSetGnameTxt->setText(QStringLiteral("milk"));
    p.GdsSetGname1Txt->setText(QStringLiteral("white"));
    p.TrsMonOpt[2]->setChecked(true);
    p.GdsSeltChk->setChecked(true);
    p.GdsSeltOpt[1][2]->setChecked(true);
    p.ReadGoodsConditions();
    w.GdsSeltCmd_Click();   // close
    EXPECT_FALSE(p.isVisible());
    w.vaSpread1->setFocus();
    QTest::keyClick(w.vaSpread1, Qt::Key_F3);
    ASSERT_TRUE(p.isVisible());
    EXPECT_EQ(p.GdsSetGno1Txt->text(), QStringLiteral("1"));
    EXPECT_EQ(p.GdsSetGno2Txt->text(), QStringLiteral("999"));
    for (QLineEdit* b : {p.GdsSetGnameTxt, p.GdsSetGname1Txt, p.GdsSetGkygTxt, p.GdsSetGbarTxt, p.GdsSetTnoTxt})
        EXPECT_TRUE(b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_TRUE(p.TrsMonOpt[0]->isChecked());
    EXPECT_FALSE(p.GdsSeltChk->isChecked());
    for (auto& group : p.GdsSeltOpt)
        EXPECT_TRUE(group[0]->isChecked());
    EXPECT_TRUE(w.GdsSetConditions.SetGname1.isEmpty());
    EXPECT_TRUE(p.TrsMonFme->isEnabled());   // a known partner
    QTest::keyClick(p.GdsSetGnameTxt, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(w.isVisible());
}

TEST_P(GdsSetFmeTest, FocusTable)
{
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    auto b = [&p](int i) -> QWidget* { return p.GdsSetB1noTxt[std::size_t(i)]; };
    const struct {
        QWidget* from;
        QWidget* enter;
        QWidget* down;
        QWidget* up;
    } rows[] = {
        {p.GdsSetGnameTxt, p.GdsSetGname1Txt, p.GdsSetGkygTxt, p.GdsSetGnameTxt},
        {p.GdsSetGname1Txt, p.GdsSetGkygTxt, p.GdsSetGkygTxt, p.GdsSetGnameTxt},
        {p.GdsSetGkygTxt, p.GdsSetGbarTxt, p.GdsSetGbarTxt, p.GdsSetGnameTxt},
        {p.GdsSetGbarTxt, p.GdsSetGno1Txt, p.GdsSetTnoTxt, p.GdsSetGkygTxt},
        {p.GdsSetGno1Txt, p.GdsSetGno2Txt, p.GdsSetTnoTxt, p.GdsSetGbarTxt},
        {p.GdsSetGno2Txt, p.GdsSetTnoTxt, p.GdsSetTnoTxt, p.GdsSetGno1Txt},
        {p.GdsSetTnoTxt, b(0), b(0), p.GdsSetGbarTxt},
        {b(0), b(1), b(3), p.GdsSetTnoTxt},
        {b(2), b(3), b(3), b(1)},
        {b(5), b(6), b(6), b(4)},
        {b(8), p.GdsSetEnterCmd, p.GdsSetEnterCmd, b(7)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.from->objectName().toStdString() + " " + r.from->property("Index").toString().toStdString());
        const std::pair<Qt::Key, QWidget*> keys[] = {{Qt::Key_Return, r.enter}, {Qt::Key_Down, r.down}, {Qt::Key_Up, r.up}};
        for (const auto& [k, to] : keys) {
            r.from->setFocus();
            ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == r.from; }));
            QTest::keyClick(r.from, k);
            EXPECT_EQ(QApplication::focusWidget(), to) << k;
        }
    }
}

TEST_P(GdsSetFmeTest, ClampsDepartmentsPartnerAndTypeOver)
{
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    // Department 1 typed as 1, 2, 3: 0010020003 in category 101; the boxes keep "1", "2", "3".
    typeInto(p.GdsSetB1noTxt[0], QStringLiteral("1"));
    typeInto(p.GdsSetB1noTxt[1], QStringLiteral("2"));
    typeInto(p.GdsSetB1noTxt[2], QStringLiteral("3"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(w.GdsSetConditions.SetB1no, Currency::fromInt(10020003));
    EXPECT_EQ(w.GdsSetConditions.SetB1key, Currency::fromInt(77));
    EXPECT_EQ(p.GdsSetBnameTxt[0]->text(), QStringLiteral("유제품"));
    EXPECT_EQ(p.GdsSetB1noTxt[1]->text(), QStringLiteral("2"));
    typeInto(p.GdsSetB1noTxt[3], QStringLiteral("1"));
    typeInto(p.GdsSetB1noTxt[4], QStringLiteral("2"));
    typeInto(p.GdsSetB1noTxt[5], QStringLiteral("3"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(w.GdsSetConditions.SetB2key, Currency::fromInt(78));
    // Out of range: 0, shown empty; a department without a row keeps key 0.
    const struct {
        QLineEdit* box;
        const char* typed;
    } clamps[] = {{p.GdsSetB1noTxt[6], "1000"}, {p.GdsSetB1noTxt[8], "10000"}, {p.GdsSetGno1Txt, "-5"},
                  {p.GdsSetGno2Txt, "1000"},    {p.GdsSetTnoTxt, "1000000"}, {p.GdsSetTnoTxt, "12345678901"},
                  {p.GdsSetB1noTxt[0], "99999999999999"}};
    for (const auto& c : clamps) {
        SCOPED_TRACE(c.typed);
        typeInto(c.box, QString::fromLatin1(c.typed));
        p.GdsSetGnameTxt->setFocus();
        EXPECT_TRUE(c.box->text().isEmpty());
    }
    EXPECT_TRUE(w.GdsSetConditions.SetGno1.isZero());
    EXPECT_TRUE(w.GdsSetConditions.SetB3key.isZero());
    // A typed decimal keeps its point while typed and its whole part once left: 1, 2, ".", 5 is
    // 12, never 125.
    typeInto(p.GdsSetGno2Txt, QStringLiteral("12.5"));
    EXPECT_EQ(p.GdsSetGno2Txt->text(), QStringLiteral("12.5"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(p.GdsSetGno2Txt->text(), QStringLiteral("12"));
    EXPECT_EQ(w.GdsSetConditions.SetGno2, Currency::fromInt(12));
    // A partner number without a partner: key 0, name empty, no message; 123 is partner 11.
    typeInto(p.GdsSetTnoTxt, QStringLiteral("999"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_TRUE(w.GdsSetConditions.SetTkey.isZero());
    EXPECT_TRUE(p.GdsSetTnameTxt->text().isEmpty());
    EXPECT_TRUE(services.msg.boxes.empty());
    // The first digit replaces the old number; Left first keeps it and digits add to it.
    typeInto(p.GdsSetTnoTxt, QStringLiteral("123"));
    EXPECT_EQ(p.GdsSetTnoTxt->text(), QStringLiteral("123"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(w.GdsSetConditions.SetTkey, Currency::fromInt(11));
    EXPECT_EQ(p.GdsSetTnameTxt->text(), QStringLiteral("가나상사"));
    p.GdsSetTnoTxt->setFocus();
    QTest::keyClick(p.GdsSetTnoTxt, Qt::Key_End);
    QTest::keyClicks(p.GdsSetTnoTxt, QStringLiteral("4"));
    EXPECT_EQ(p.GdsSetTnoTxt->text(), QStringLiteral("1234"));
    // Quotes become backticks when a text box is left; the barcode's byte count.
    p.GdsSetGkygTxt->setFocus();
    p.GdsSetGkygTxt->setText(QStringLiteral("O'Neil"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(p.GdsSetGkygTxt->text(), QStringLiteral("O`Neil"));
    EXPECT_EQ(w.GdsSetConditions.SetGkyg, QStringLiteral("O`Neil"));
    const struct {
        const char16_t* text;
        const char* count;
    } bars[] = {{u"8801234567890", "13"}, {u"우유", "4"}, {u"", ""}};
    p.GdsSetGbarTxt->setFocus();
    for (const auto& c : bars) {
        p.GdsSetGbarTxt->setText(QString::fromUtf16(c.text));
        EXPECT_EQ(p.BarSizeLbl->text(), QString::fromLatin1(c.count));
    }
}

// The number boxes read by the one guarded reader: a text put into a box is taken whole or refused
// with the message, the box keeping its number and the focus, and the first key typed next
// replaces it as ever; the partner found on leaving is the one of the number the box kept.
TEST_P(GdsSetFmeTest, NumberBoxesTakePlainNumbersWholeAndRefuseTheRest)
{
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    const auto cases = AmountBoxCases("", "", {{u"-", "-"}, {u"1,234", "1234", 1234}, {u"\uFF14\uFF15", "45", 45}});
    for (QLineEdit* box : {p.GdsSetGno1Txt, p.GdsSetGno2Txt, p.GdsSetTnoTxt, p.GdsSetB1noTxt[0], p.GdsSetB1noTxt[2]})
        TryAmountBoxTable(TypeOverTrial(box, p.GdsSetGnameTxt, QStringLiteral("12")), cases, services.msg);

    p.GdsSetTnoTxt->setFocus();
    ASSERT_TRUE(WaitFor([&] { return p.GdsSetTnoTxt->hasFocus(); }));
    p.GdsSetTnoTxt->setText(QStringLiteral("123"));
    p.GdsSetTnoTxt->setText(QStringLiteral("1e3"));
    p.GdsSetGnameTxt->setFocus();
    EXPECT_EQ(p.GdsSetTnoTxt->text(), QStringLiteral("123"));
    EXPECT_EQ(w.GdsSetConditions.SetTno, Currency::fromInt(123));
    EXPECT_EQ(w.GdsSetConditions.SetTkey, Currency::fromInt(11));
    EXPECT_EQ(p.GdsSetTnameTxt->text(), QStringLiteral("가나상사"));
}

TEST_P(GdsSetFmeTest, PageDownStoresAndSearches)
{
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    p.GdsSetGkygTxt->setFocus();
    p.GdsSetGkygTxt->setText(QStringLiteral("white"));
    QTest::keyClick(p.GdsSetGkygTxt, Qt::Key_PageDown);
    EXPECT_FALSE(p.isVisible());
    ASSERT_EQ(w.vaSpread1->maxRows(), 1);
    w.vaSpread1->setRow(1);
    w.vaSpread1->setCol(22);
    EXPECT_EQ(w.vaSpread1->value(), QStringLiteral("5"));
    // F4 on the grid clears the conditions and lists everything the empty conditions give.
    w.vaSpread1->setFocus();
    QTest::keyClick(w.vaSpread1, Qt::Key_F4);
    EXPECT_EQ(w.vaSpread1->maxRows(), 8);
}

TEST_P(GdsSetFmeTest, NestedLookupsPutTheRequestBack)
{
    HelpParams.Mode = 2;
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    HelpParams.PsnKey = Currency::fromInt(5);
    HelpParams.Category = 7;
    const int16_t mode = HelpParams.Mode;
    int16_t pick = 1;
    QString seen;
    RegisterModalWindow(QStringLiteral("TrsHelpFrm"), [&](QWidget*) {
        seen = QStringLiteral("%1 %2 [%3] %4").arg(HelpParams.Mode).arg(HelpParams.Side).arg(HelpParams.Text, HelpParams.PsnKey.toString());
        HelpParams.Guard = 0;
        HelpParams.Result = pick;
        if (pick == 1)
            SetHelpNumber(Currency::fromInt(123));
    });
    RegisterModalWindow(QStringLiteral("ExtHelpFrm"), [&](QWidget*) {
        seen = QStringLiteral("%1 %2 %3%4%5").arg(HelpParams.Mode).arg(HelpParams.Category).arg(HelpParams.NumberPart1)
                   .arg(HelpParams.NumberPart2).arg(HelpParams.NumberPart3);
        HelpParams.Guard = 0;
        HelpParams.Result = pick;
        if (pick == 1)
            SetHelpNumber(Currency::fromInt(10020003));
    });
    auto requestKept = [&] {
        EXPECT_EQ(HelpParams.Mode, mode);
        EXPECT_EQ(HelpParams.Side, 2);
        EXPECT_TRUE(HelpParams.Text.isEmpty());
        EXPECT_EQ(HelpParams.PsnKey, Currency::fromInt(5));
        EXPECT_EQ(HelpParams.Category, 7);
    };
    p.GdsSetTnoTxt->setFocus();
    QTest::keyClick(p.GdsSetTnoTxt, Qt::Key_F1);
    EXPECT_EQ(seen, QStringLiteral("1 1 [] 0"));
    EXPECT_EQ(w.GdsSetConditions.SetTkey, Currency::fromInt(11));
    EXPECT_EQ(QApplication::focusWidget(), p.GdsSetB1noTxt[0]);
    requestKept();
    // The department lookup also puts back the number parts it starts from.
    SetHelpNumber(Currency::fromInt(1230450001));
    p.GdsSetBhelpCmd[0]->click();
    EXPECT_EQ(seen, QStringLiteral("1 101 000"));
    EXPECT_EQ(HelpParams.NumberPart1, 123);
    EXPECT_EQ(HelpParams.NumberPart2, 45);
    EXPECT_EQ(HelpParams.NumberPart3, 1);
    EXPECT_EQ(w.GdsSetConditions.SetB1key, Currency::fromInt(77));
    EXPECT_EQ(p.GdsSetB1noTxt[2]->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), p.GdsSetB1noTxt[3]);
    requestKept();
    // Cancelled: the number stays and the focus goes back to the box.
    pick = 0;
    p.GdsSetThelpCmd->click();
    EXPECT_EQ(w.GdsSetConditions.SetTno, Currency::fromInt(123));
    EXPECT_EQ(QApplication::focusWidget(), p.GdsSetTnoTxt);
    requestKept();
}

// The partner's and the departments' names read by their numbers, each refused by the database in
// turn: Korean words with a reference under the panel's title, the engine's words in the log.
TEST_P(GdsSetFmeTest, FailedNameReadsAreToldInKoreanWithTheirDetailLogged)
{
    const QString engine = QStringLiteral("ERROR:  relation \"extcode\" does not exist");
    const struct {
        const char* name;
        const char* table;
        std::function<void(GdsSetPanel&)> act;
    } cases[] = {
        {"partner", "TrsCode", [](GdsSetPanel& p) { p.PartnerByNumber(); }},
        {"department", "ExtCode", [](GdsSetPanel& p) { p.ExtCodeByNumber(1); }},
    };
    GdsHelpFrm w;
    open(w);
    GdsSetPanel& p = *w.GdsSetFme;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(QLatin1String(c.table), Qt::CaseInsensitive))
                throw PosError(1234, engine);
        });
        c.act(p);
        SetStatementHook({});
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), engine);
    }
}

ZEVPOS_DB_TEST(GdsSetFmeTest);

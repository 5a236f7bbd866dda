// The sales screen's partner lookup on both engines: the opening list, options, ranges, find,
// the pick (a seven-digit number whole) and the price level with its two remembered options.
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/sale_partner_lookup.h"
#include "lookup/partner_query.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/keypad_params.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>

// Opens the partner lookup window against a seeded store and checks what it lists, marks and hands
// back, with a separate check of the query text and formatting helpers that needs no store. A
// request goes in through the global HelpParams, which has to be filled before the window is built
// because the opening queries run during construction. The pick comes back through the same
// HelpParams, and the price level through the global SalePriceLevel. Tests change the default
// request first, then construct, then activate the window where keys or focus matter. The helpers
// read the grid by moving its current row and column.
class TrsHelpTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base set-up returns only from that function, so this one has to stop
        // itself before it touches tables.
        if (IsSkipped())
            return;
        createTables({"TrsCode", "PsnCode", "ZevEnvironment"});
        LoginUser.LogID = QStringLiteral("kim");
        // Key 5 is the person that partners 11 and 13 point to; the others carry 0, which matches
        // no person.
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 5}, {"PcdNo", 5}, {"PcdName", u"박담당"}});
        struct P {
            int key;
            long long no;
            int io;
            const char16_t* name;
            const char16_t* psn;
            int sel2;
            int psnKey;
        } const rows[] = {
            {11, 123, 0, u"가나상사", u"김가나", 1, 5},      {12, 1234567, 1, u"나라마트", u"이나라", 2, 0},
            {13, 45, 1, u"ABC마트", u"최", 4, 5},           {14, 46, 1, u"alpha", u"", 7, 0},
            {15, 47, 1, u"50%_할인", u"", 0, 0},            {16, 48, 1, u"O'Neil", u"", 3, 0},
            {17, 49, 1, u"Zulu", u"", 5, 0},                {18, 50, 1, u"힣", u"", 6, 0},
        };
        // The eight rows cover one purchase partner (TcdIO 0) against seven sales partners, every
        // TcdSel2 from 0 to 7, a number longer than six digits, and names with quote, wildcard,
        // Latin and Hangul characters. Changing a row shifts the expected counts and orders below.
        for (const P& p : rows)
            insert(QStringLiteral("TrsCode"), {{"TcdKey", p.key}, {"TcdNo", p.no}, {"TcdIO", p.io},
                                              {"TcdName", p.name}, {"TcdPsn", p.psn}, {"TcdSel2", p.sel2},
                                              {"TcdPsnKey", p.psnKey}});
        // The sales screen's request.
        HelpParams.Mode = 1;
        // Side 2 restricts the list to TcdIO=1; tests that need the purchase partner set Side to 0
        // before constructing the window.
        HelpParams.Side = 2;
        // HelpParams outlives a test, so text and person left by an earlier one are cleared here.
        HelpParams.Text.clear();
        HelpParams.PsnKey = Currency();
    }
    // GoogleTest calls this even when SetUp skipped, so it must not rely on the seeded tables.
    void TearDown() override
    {
        ClearScreenState();
        StoreTest::TearDown();
    }
    // Leaves the grid's current row and column on the cell it read, which later colour reads
    // depend on. It does not move the active cell.
    static QString cell(frmTrsHelp& w, int row, int col)
    {
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(col);
        return w.vaSpread1->text();
    }
    // Starts at row 2 because row 1 is the empty row; column 2 holds the partner name.
    static QStringList names(frmTrsHelp& w)
    {
        QStringList out;
        for (int r = 2; r <= w.vaSpread1->maxRows(); ++r)
            out << cell(w, r, 2);
        return out;
    }
    // Matches the name exactly, case included, and returns 0 when it is not listed, which is never
    // a data row.
    static int rowOf(frmTrsHelp& w, const QString& name)
    {
        for (int r = 2; r <= w.vaSpread1->maxRows(); ++r)
            if (cell(w, r, 2) == name)
                return r;
        return 0;
    }
    // The action applies to the cell addressed just before, so row and column must be set first.
    static void setActive(frmTrsHelp& w, int row)
    {
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(1);
        w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    }
    // Focus and focus-in events reach a widget only in the active window, so tests that depend on
    // them wait here first.
    void activate(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
};

TEST(PartnerQueryText, StatementsAndTheTextUsedUp)
{
    QString text;
    // With no text and range 0 the statement has only the side's condition; mode 1 orders by name,
    // then number.
    EXPECT_EQ(PartnerQuery(1, 2, text, 0).Sql,
              QStringLiteral("Select TcdKey,TcdIO,TcdNo,TcdName,TcdPsn,TcdUpjong,TcdSel2,PcdKey,PcdName From TrsCode "
                             "Left Join PsnCode On TcdPsnKey=PcdKey Where TcdIO=1 Order by TcdName, TcdNo "));
    text = QStringLiteral("a'b%");
    const PartnerStatement st = PartnerQuery(0, 0, text, 16);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(st.Sql.contains(u'\''  + QStringLiteral("a")));   // the text is bound, never spliced
    // Range 16 appends its limit as a literal, and mode 0 orders by number.
    EXPECT_TRUE(st.Sql.endsWith(QStringLiteral(" And TcdName <='가'Order by TcdNo ")));
    ASSERT_EQ(st.Args.size(), 2u);
    // Numbers show as six digits: 123 is padded to 000123 and gets "~" for io 0, 1234567 keeps its
    // last six digits, and 0 becomes 000000.
    struct {
        long long no;
        int io;
        const char* text;
    } const numbers[] = {{123, 0, "000123~"}, {1234567, 1, "234567"}, {0, 1, "000000"}};
    for (const auto& n : numbers)
        EXPECT_EQ(PartnerNumberText(Currency::fromInt(n.no), n.io), QString::fromLatin1(n.text));
    EXPECT_EQ(PriceLevelOfClass(QStringLiteral("특#C")), 6);
    EXPECT_EQ(PriceLevelOfClass(QStringLiteral("소#A")), 0);
    // The classes run from 0 to 7, so 8 gives empty text.
    EXPECT_EQ(PartnerClassText(8), QString());
}

TEST_P(TrsHelpTest, SalesScreenOpeningListsSalesPartnersByNameAndPicksTheWholeNumber)
{
    frmTrsHelp w;
    EXPECT_TRUE(w.TrsHelpOpt[6]->isChecked());
    EXPECT_TRUE(w.TrsHelpOpt[2]->isChecked());
    EXPECT_EQ(cell(w, 1, 2), QString());   // row 1 stays empty
    const QStringList n = names(w);
    EXPECT_FALSE(n.contains(QStringLiteral("가나상사")));   // a purchase partner
    // Eight seeded partners less the one with TcdIO 0.
    EXPECT_EQ(n.size(), 7);
    QStringList sorted = n;
    // Both sides are lowered before comparing, since by plain code order "alpha" would come after
    // "Zulu".
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.toLower() < b.toLower();
    });
    EXPECT_EQ(n, sorted);
    for (int r = 2; r <= w.vaSpread1->maxRows(); ++r)
        EXPECT_FALSE(cell(w, r, 1).contains(u'~'));

    // The seven-digit partner shows its last six digits and is returned whole.
    const int row = rowOf(w, QStringLiteral("나라마트"));
    EXPECT_EQ(cell(w, row, 1), QStringLiteral("234567"));
    EXPECT_EQ(cell(w, row, 9), QStringLiteral("판#B"));
    EXPECT_TRUE(w.vaSpread1->lock());   // no cell can be edited
    activate(w);
    setActive(w, row);
    w.vaSpread1->setFocus();
    QTest::keyClick(w.vaSpread1, Qt::Key_Return);
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(1234567));
    EXPECT_EQ(HelpParams.Key, Currency::fromInt(12));
    // The number is also split from the right: the last four digits go to part 3 and those before
    // them to part 2, so 1234567 gives 123 and 4567.
    EXPECT_EQ(HelpParams.NumberPart2, 123);
    EXPECT_EQ(HelpParams.NumberPart3, 4567);
    EXPECT_FALSE(w.isVisible());
}

// As the other pickers: once open, the list has the keyboard with the first partner current, so
// Up, Down and Enter work without a click first.
TEST_P(TrsHelpTest, TheListTakesTheKeysAtOnceFromTheFirstPartner)
{
    frmTrsHelp w;
    activate(w);
    // The list gets focus while events are processed, not necessarily by the time the window is
    // active, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == w.vaSpread1; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);   // row 1 is the empty row
    // Looks up the focus widget for each key, so a key that moved focus away from the list would
    // show in the next checks.
    auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    // From row 2 the keys go to 3, 4 and back to 3.
    ASSERT_EQ(w.vaSpread1->activeRow(), 3);
    EXPECT_TRUE(w.TrsHelpOpt[2]->isChecked());   // the keys moved the list, not the options
    const QString second = cell(w, 3, 2);
    press(Qt::Key_Return);
    EXPECT_EQ(HelpParams.Result, 1);
    // By name "50%_할인" comes first and "ABC마트" second; with another name in row 3 the expected key
    // becomes 0, so the check fails and prints that name.
    EXPECT_EQ(HelpParams.Key, Currency::fromInt(second == u"ABC마트" ? 13 : 0)) << second.toStdString();
    EXPECT_FALSE(w.isVisible());
}

TEST_P(TrsHelpTest, AllSidesMarksPurchasePartnersAndThePersonsRows)
{
    HelpParams.Side = 0;
    HelpParams.Mode = 0;
    HelpParams.PsnKey = Currency::fromInt(5);
    frmTrsHelp w;
    EXPECT_TRUE(w.TrsHelpOpt[4]->isChecked());
    EXPECT_TRUE(w.TrsHelpOpt[2]->isChecked());   // mode 0 lists by name
    const int row = rowOf(w, QStringLiteral("가나상사"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(cell(w, row, 1), QStringLiteral("000123~"));
    EXPECT_EQ(cell(w, row, 5), QStringLiteral("박담당"));
    w.vaSpread1->setRow(row);
    w.vaSpread1->setCol(3);
    EXPECT_EQ(w.vaSpread1->backColor(), 0x00C0FFC0u);
    // This text colour follows the person asked for: partners 11 and 13 have TcdPsnKey 5 and get
    // it, "alpha" has 0 and does not.
    EXPECT_EQ(w.vaSpread1->foreColor(), 0x00FF00FFu);
    const int abc = rowOf(w, QStringLiteral("ABC마트"));
    // rowOf has moved the current column to 2, so the colour is now read from the name column, not
    // column 3.
    w.vaSpread1->setRow(abc);
    EXPECT_EQ(w.vaSpread1->foreColor(), 0x00FF00FFu);
    w.vaSpread1->setRow(rowOf(w, QStringLiteral("alpha")));
    EXPECT_NE(w.vaSpread1->foreColor(), 0x00FF00FFu);
    EXPECT_EQ(cell(w, rowOf(w, QStringLiteral("alpha")), 7), QStringLiteral("0"));   // no person in charge

    activate(w);
    setActive(w, row);
    w.TrsInputCmd->click();
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(HelpParams.Number, Currency::fromInt(123));
    EXPECT_EQ(HelpParams.NumberPart1, 0);
    // A number of four digits or fewer fits wholly in part 3.
    EXPECT_EQ(HelpParams.NumberPart3, 123);
}

TEST_P(TrsHelpTest, TheHandedInTextFiltersOnlyAnOpeningOfAnotherMode)
{
    HelpParams.Text = QStringLiteral("마트");
    {
        frmTrsHelp w;   // mode 1: the side's query used the text, the order's listed all again
        EXPECT_EQ(names(w).size(), 7);
    }
    // The text is not set again: this case relies on the first window having left HelpParams.Text
    // as it was.
    HelpParams.Mode = 5;
    {
        frmTrsHelp w;   // the only query at opening used the text, by number
        EXPECT_TRUE(w.TrsHelpOpt[1]->isChecked());
        // By number, 45 comes before 1234567.
        EXPECT_EQ(names(w), (QStringList{QStringLiteral("ABC마트"), QStringLiteral("나라마트")}));
    }
    // Typed texts match literally: "%", "_" and "'" are themselves.
    const struct {
        const char16_t* text;
        QStringList found;
    } literal[] = {
        {u"%", {QStringLiteral("50%_할인")}},
        {u"_", {QStringLiteral("50%_할인")}},
        {u"'", {QStringLiteral("O'Neil")}},
        {u"o'n", {QStringLiteral("O'Neil")}},
        {u"이나", {QStringLiteral("나라마트")}},   // the person's name too
    };
    // The mode is still 5, and each text needs a new window because it is applied at opening. As a
    // wildcard, "%" would list all seven sales partners.
    for (const auto& c : literal) {
        HelpParams.Text = QString::fromUtf16(c.text);
        frmTrsHelp w;
        EXPECT_EQ(names(w), c.found) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_P(TrsHelpTest, RangesAndOptionsListAgain)
{
    // Range 1 is expected to find the purchase partner, so both sides must be listed.
    HelpParams.Side = 0;
    frmTrsHelp w;
    const struct {
        int range;
        QStringList names;
    } cases[] = {
        {1, {QStringLiteral("가나상사")}},
        {2, {QStringLiteral("나라마트")}},
        {14, {QStringLiteral("힣")}},
        // Latin range case-blind, up to exactly "Z": "Zulu" sorts after it.
        {15, {QStringLiteral("ABC마트"), QStringLiteral("alpha"), QStringLiteral("O'Neil")}},
    };
    // The clicks share one window, so each range must replace the previous list, not narrow it.
    for (const auto& c : cases) {
        w.RangeCmd[std::size_t(c.range)]->click();
        EXPECT_EQ(names(w), c.names) << c.range;
    }
    w.RangeCmd[16]->click();
    // Range 16 takes names up to "가", which includes "Zulu", left out by range 15, but not "나라마트".
    const QStringList sp = names(w);
    EXPECT_TRUE(sp.contains(QStringLiteral("50%_할인")));
    EXPECT_TRUE(sp.contains(QStringLiteral("Zulu")));
    EXPECT_FALSE(sp.contains(QStringLiteral("나라마트")));
    // An option lists the whole side again; purchase partners only.
    w.TrsHelpOpt[5]->setChecked(true);
    EXPECT_EQ(names(w), QStringList{QStringLiteral("가나상사")});
    w.TrsHelpOpt[4]->setChecked(true);
    EXPECT_EQ(names(w).size(), 8);
}

TEST_P(TrsHelpTest, FindGoesOnFromTheActiveRowCaseBlind)
{
    frmTrsHelp w;
    activate(w);
    w.TrsStartTxt->setFocus();
    QTest::keyClicks(w.TrsStartTxt, QStringLiteral("abc"));
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Return);
    const int abc = rowOf(w, QStringLiteral("ABC마트"));
    EXPECT_EQ(w.vaSpread1->activeRow(), abc);
    EXPECT_EQ(w.vaSpread1->activeCol(), 2);
    // No later match: nothing moves, no wrap to the top.
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Return);
    EXPECT_EQ(w.vaSpread1->activeRow(), abc);
    // Emptied: back to row 1; an empty find then moves one row down.
    w.TrsStartTxt->clear();
    // Clearing the field is enough to move the active row; no button or key is needed.
    EXPECT_EQ(w.vaSpread1->activeRow(), 1);
    w.TrsSeekCmd->click();
    EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    // Picking the empty row 1 returns a pick of nothing.
    setActive(w, 1);
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Plus, Qt::KeypadModifier);
    // Result is 1 here as for a real pick, so only the zero key and number tell that no partner
    // was chosen.
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_TRUE(HelpParams.Number.isZero());
    EXPECT_TRUE(HelpParams.Key.isZero());
    EXPECT_FALSE(w.isVisible());
}

TEST_P(TrsHelpTest, PriceLevelKeysTakeEffectAtOnceAndStayAfterEsc)
{
    SalePriceLevel = 3;
    frmTrsHelp w;
    EXPECT_EQ(w.markedLevel(), 0);   // the designed look, whatever the level
    EXPECT_EQ(SalePriceLevel, 3);
    activate(w);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(SalePriceLevel, 5);
    EXPECT_EQ(w.markedLevel(), 5);
    EXPECT_EQ(w.LevelLbl[5]->frameStyle(), int(QFrame::Box | QFrame::Plain));
    EXPECT_EQ(w.LevelLbl[0]->frameStyle(), int(QFrame::NoFrame));
    // Levels outside 0 to 7 are ignored and the mark stays.
    w.fChkSet(8);
    w.fChkSet(-1);
    EXPECT_EQ(w.markedLevel(), 5);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
    EXPECT_EQ(SalePriceLevel, 5);

    frmTrsHelp w2;
    activate(w2);
    QTest::keyClick(&w2, Qt::Key_F8);
    // F5 gave level 5, but F8 gives 0, as the levels end at 7.
    EXPECT_EQ(SalePriceLevel, 0);
}

TEST_P(TrsHelpTest, RememberedOptionsDesignatedAtOpeningAutomaticByRow)
{
    // The options are stored under the login ID and read while the window is built, so they are
    // written first.
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpPricePrisSelect_Pos"), 1);
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpPriceAutoSelect_Pos"), 2);   // not 1: cleared
    {
        frmTrsHelp w;
        EXPECT_TRUE(w.TrsPrisChk->isChecked());
        EXPECT_FALSE(w.TrsAutoChk->isChecked());
        EXPECT_EQ(SalePriceLevel, 7);
        EXPECT_EQ(w.markedLevel(), 7);
        w.TrsAutoChk->setChecked(true);
        // Ticking the box stores 1 at once, without closing the window; the next window opens with
        // it ticked.
        EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpPriceAutoSelect_Pos")), 1);
    }
    frmTrsHelp w;
    EXPECT_TRUE(w.TrsAutoChk->isChecked());
    EXPECT_EQ(SalePriceLevel, 7);
    activate(w);
    // The first focus on the list replaces 7 by the active row's level; arrows move it row by row.
    w.TrsStartTxt->setFocus();
    // Focus was put on the text field so that the setFocus below is a real change of focus. The
    // row is made active first, because its class (TcdSel2 4) gives the level 4 waited for.
    setActive(w, rowOf(w, QStringLiteral("ABC마트")));
    w.vaSpread1->setFocus();
    ASSERT_TRUE(WaitFor([&] { return SalePriceLevel == 4; }));
    QTest::keyClick(w.vaSpread1, Qt::Key_Down);   // alpha: "소#A"
    EXPECT_EQ(cell(w, w.vaSpread1->activeRow(), 2), QStringLiteral("alpha"));
    // TcdSel2 7 reads "소#A", which PriceLevelOfClass turns into 0.
    EXPECT_EQ(SalePriceLevel, 0);
    setActive(w, 1);   // the empty row
    QTest::keyClick(w.vaSpread1, Qt::Key_Down);
    QTest::keyClick(w.vaSpread1, Qt::Key_Up);
    EXPECT_EQ(SalePriceLevel, 0);
    w.TrsAutoChk->setChecked(false);
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpPriceAutoSelect_Pos")), 0);
}

TEST_P(TrsHelpTest, TheKeyboardsTextIsFoundFromTheFirstRecord)
{
    QString answer = QStringLiteral("나라");
    // Stands in for the on-screen keyboard. It captures answer by reference, so changing that
    // variable changes the next reply.
    RegisterModalWindow(QStringLiteral("KeyPadAllFrm"), [&](QWidget*) {
        KeyPadParams.OK = answer.isEmpty() ? 0 : 1;
        KeyPadParams.Text = answer;
    });
    frmTrsHelp w;
    activate(w);
    w.KeyBoarCmd->click();
    EXPECT_EQ(w.TrsStartTxt->text(), QStringLiteral("나라"));
    EXPECT_EQ(w.vaSpread1->activeRow(), rowOf(w, QStringLiteral("나라마트")));
    // A match passes focus to the list; an empty reply below leaves it in the text field.
    EXPECT_EQ(QApplication::focusWidget(), w.vaSpread1);
    answer.clear();   // closed without Enter
    w.KeyBoarCmd->click();
    EXPECT_TRUE(w.TrsStartTxt->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.TrsStartTxt);
    RegisterModalWindow(QStringLiteral("KeyPadAllFrm"), {});
}

// TEST_P bodies run only once their suite is instantiated; the plain PartnerQueryText test does
// not depend on this.
ZEVPOS_DB_TEST(TrsHelpTest);

// The partner lookup of the family on both engines: the person's partners (";", side 12), the
// colours in their order, price-class captions, the whole number of a long partner number, the
// normal-only option, the person row keys, paging, finding and the go-directly start.
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include "core/session.h"
#include "db/db_settings.h"
#include "lookup/direct_go.h"
#include "lookup/partner_lookup.h"
#include "platform/grid.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

namespace {

// Registers an opener that builds the real box, fills it and clicks at once, so the partner window
// gets its answer through the usual globals. No value means cancel. The text is captured by copy
// because the opener runs after this function has returned.
void TrsScriptDirectGo(std::optional<QString> typed)
{
    RegisterModalWindow(QStringLiteral("DirectGoFrm"), [typed](QWidget*) {
        DirectGoFrm box;
        box.InputTxt->setText(typed.value_or(QString()));
        (typed ? box.Command1 : box.Command2)->click();
    });
}

} // namespace

// Each test starts from two persons and five partners, and the expected lists, orders and colours
// below all follow from these rows.
class TrsHelpFrmTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"TrsCode", "PsnCode", "ZevEnvironment", "ColSize"});
        LoginUser.LogID = QStringLiteral("kim");
        // The request parameters are global, so they are cleared here to keep one test's search
        // text or person out of the next.
        HelpParams = {};
        HelpParams.Side = 0;
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 7}, {"PcdNo", 17}, {"PcdName", u"김담당"}});
        insert(QStringLiteral("PsnCode"), {{"PcdKey", 8}, {"PcdNo", 18}, {"PcdName", u"이담당"}});
        // The rows differ where the tests look: TcdIO 0 is the one purchase partner, person 7 has
        // three partners and person 8 one, and TcdDegree 0 is the normal state. The number 1234567
        // is longer than the six digits the list shows.
        struct T {
            int key;
            int no;
            int io;
            const char16_t* name;
            int psnKey;
            int sel2;
            int degree;
            const char16_t* tel;
        } const rows[] = {
            {1, 42, 0, u"가람상사", 0, 0, 0, u""},
            {2, 100, 1, u"나래마트", 7, 5, 0, u"02-12 34"},
            {3, 1234567, 1, u"다온식품", 7, 1, 91, u""},
            {4, 200, 1, u"라온유통", 8, 2, 99, u""},
            {5, 300, 1, u"마루", 7, 7, 92, u""},
        };
        for (const T& t : rows)
            insert(QStringLiteral("TrsCode"), {{"TcdKey", t.key}, {"TcdNo", t.no}, {"TcdIO", t.io}, {"TcdName", t.name},
                                               {"TcdPsnKey", t.psnKey}, {"TcdSel2", t.sel2}, {"TcdDegree", t.degree},
                                               {"TcdTele1", t.tel}, {"TcdSaupNo", u"9876543210"}});
    }
    void TearDown() override
    {
        // The scripted opener would otherwise stay registered and answer for the box in a later
        // test.
        RegisterModalWindow(QStringLiteral("DirectGoFrm"), {});
        ClearScreenState();
        StoreTest::TearDown();
    }
    // Names are taken from column 2 in row order, so comparing the list checks the filter and the
    // sorting together.
    static QStringList partnerNames(TrsHelpFrm& w)
    {
        QStringList out;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            out << GridGet(*w.vaSpread1, r, 2);
        return out;
    }
    // Rows count from 1. A name that is not listed gives -1 + 1 = 0, which callers can test for.
    static int rowOf(TrsHelpFrm& w, const QString& name) { return int(partnerNames(w).indexOf(name)) + 1; }
    void showTrs(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        // Key presses and focus depend on the window being active, which may come some time after
        // show. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    }
};

// "온" occurs in two names, one partner of person 7 and one of person 8. The semicolon narrows the
// search to the given person; without it, or with person key 0, both are found.
TEST_P(TrsHelpFrmTest, SemicolonAsksForThePersonsPartners)
{
    const struct {
        const char16_t* text;
        int psnKey;
        QStringList found;
    } cases[] = {
        {u"온;", 7, {u"다온식품"_qs}},
        {u"온;", 0, {u"다온식품"_qs, u"라온유통"_qs}},
        {u"온", 7, {u"다온식품"_qs, u"라온유통"_qs}},
        {u"1234", 0, {u"나래마트"_qs}},      // the phone with a blank inside
        {u"12 34", 0, {u"나래마트"_qs}},
        {u"%", 0, {}},                       // a literal "%"
        {u"123-45", 0, {}},
    };
    for (const auto& c : cases) {
        // The parameters have to be set before the window is built, since the constructor already
        // runs the search; the window is never shown here.
        HelpParams.Text = QString::fromUtf16(c.text);
        HelpParams.PsnKey = Currency::fromInt(c.psnKey);
        TrsHelpFrm w;
        EXPECT_EQ(partnerNames(w), c.found) << QString::fromUtf16(c.text).toStdString() << c.psnKey;
    }
}

// Side 12 limits the list to the sales partners of the person in PsnKey, until the remembered
// option to show everything widens it again.
TEST_P(TrsHelpFrmTest, SideTwelveListsThePersonsSalesPartnersInTheirColours)
{
    HelpParams.Side = 12;
    HelpParams.PsnKey = Currency::fromInt(7);
    // The window reads the remembered order while it is built, so the setting must be stored
    // beforehand.
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpOrder"), 1);   // number order
    {
        TrsHelpFrm w;
        // By number these are 100, 300 and 1234567. The purchase partner and the partner of person
        // 8 are left out.
        EXPECT_EQ(partnerNames(w), (QStringList{u"나래마트"_qs, u"마루"_qs, u"다온식품"_qs}));
        EXPECT_TRUE(w.windowTitle().endsWith(u" ( 17 : 김담당 )"_qs)) << w.windowTitle().toStdString();
        EXPECT_EQ(w.vaSpread1->activeRow(), 1);
        // The person's magenta, overridden by a state colour.
        const struct {
            int row;
            uint32_t fore;
        } colours[] = {{1, 0x00FF00FFu}, {2, 0x00C0C000u}, {3, 0x00FFC0C0u}};
        // Row 1 is in the normal state and keeps the person's colour. Rows 2 and 3 have TcdDegree
        // 92 and 91, and each of these states brings its own colour.
        for (const auto& c : colours) {
            // The grid answers for its current cell, so row and column are set before the colour
            // is read.
            w.vaSpread1->setRow(c.row);
            w.vaSpread1->setCol(4);
            EXPECT_EQ(w.vaSpread1->foreColor(), c.fore) << c.row;
        }
        // The caption comes from TcdSel2: 5 in the first row, 7 in the second.
        EXPECT_EQ(GridGet(*w.vaSpread1, 1, 9), QStringLiteral("특판#B"));
        EXPECT_EQ(GridGet(*w.vaSpread1, 2, 9), QStringLiteral("소매#A"));
        // The ten stored digits are shown in groups of 3, 2 and 5.
        EXPECT_EQ(GridGet(*w.vaSpread1, 1, 8), QStringLiteral("987-65-43210"));
        // ▶ walks the person's rows; at the last one nothing moves; ◀ goes back.
        w.NextSeekCmd->click();
        EXPECT_EQ(w.vaSpread1->activeRow(), 2);
        // Jumping to the last row first lets the next click show that the walk stops there and
        // does not wrap round.
        w.MakeActive(3);
        w.NextSeekCmd->click();
        EXPECT_EQ(w.vaSpread1->activeRow(), 3);
        w.PrevSeekCmd->click();
        EXPECT_EQ(w.vaSpread1->activeRow(), 2);
    }
    // "전체조회" remembered: every partner, the person's highlighted, the first of them active.
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpIO"), 1);
    HelpParams.Side = 12;
    TrsHelpFrm w;
    EXPECT_EQ(partnerNames(w).size(), 5);
    // In number order the partner with 42 stands first but belongs to no person, so the active row
    // has to be the second one, number 100.
    EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 2), QStringLiteral("나래마트"));
    EXPECT_TRUE(w.TrsIOChk->isChecked());
}

TEST_P(TrsHelpFrmTest, PicksTheWholeNumberAndThePurchaseMark)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpOrder"), 5);   // out of range: partner-name order
    const struct {
        const char16_t* name;
        // The list shows six digits: 42 is filled to 000042, with "~" marking a purchase partner,
        // and 1234567 loses its first digit.
        const char16_t* shown;
        qint64 number;
        // The number is split from the right into 4, 3 and 3 digits, so 1234567 becomes 0, 123 and
        // 4567.
        int16_t parts[3];
        const char16_t* cls;
    } cases[] = {
        {u"가람상사", u"000042~", 42, {0, 0, 42}, u""},
        {u"다온식품", u"234567", 1234567, {0, 123, 4567}, u"판매#A"},
    };
    for (const auto& c : cases) {
        // A leftover caption must be overwritten even by a partner without a price class, whose
        // TcdSel2 is 0.
        HelpParams.PriceClass = QStringLiteral("old");
        TrsHelpFrm w;
        EXPECT_TRUE(w.TrsHelpOpt[2]->isChecked());
        const int row = rowOf(w, QString::fromUtf16(c.name));
        ASSERT_GT(row, 0);
        EXPECT_EQ(GridGet(*w.vaSpread1, row, 1), QString::fromUtf16(c.shown));
        w.vaSpread1->setRow(row);
        w.vaSpread1->setCol(3);
        EXPECT_EQ(w.vaSpread1->backColor(), c.number == 42 ? 0x00C0FFC0u : 0x00FFFFFFu);
        w.MakeActive(row);
        w.TrsInputCmd->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(HelpParams.Result, 1);
        // The pick has to return the stored number; reading it back from the cell would give
        // 234567 for the second partner.
        EXPECT_EQ(HelpParams.Number, Currency::fromInt(c.number));
        EXPECT_EQ(HelpParams.NumberPart1, c.parts[0]);
        EXPECT_EQ(HelpParams.NumberPart2, c.parts[1]);
        EXPECT_EQ(HelpParams.NumberPart3, c.parts[2]);
        EXPECT_EQ(HelpParams.PriceClass, QString::fromUtf16(c.cls));
    }
}

TEST_P(TrsHelpFrmTest, NormalOnlyDirectionKeysAndFinding)
{
    TrsHelpFrm w;
    showTrs(w);
    w.CdeDeltChk->setChecked(true);
    // The tick is remembered for the login at once, although the list does not change yet.
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpDelt")), 1);
    EXPECT_EQ(partnerNames(w).size(), 5);   // acts at the next search
    w.vaSpread1->setFocus();
    QTest::keyClick(w.vaSpread1, Qt::Key_F3);   // "전 체" to "매 입": a search
    EXPECT_TRUE(w.TrsHelpOpt[5]->isChecked());
    EXPECT_EQ(partnerNames(w), QStringList{u"가람상사"_qs});
    QTest::keyClick(w.vaSpread1, Qt::Key_F3);
    // Four sales partners exist, but three of them have TcdDegree 91, 99 and 92, so the option
    // leaves only the one with 0.
    EXPECT_EQ(partnerNames(w), QStringList{u"나래마트"_qs});   // sales partners in normal state
    QTest::keyClick(w.vaSpread1, Qt::Key_F3);
    w.CdeDeltChk->setChecked(false);
    QTest::keyClick(w.vaSpread1, Qt::Key_F4);
    // With the option off again, F4 brings back the partners in other states and the purchase
    // partner as well.
    EXPECT_EQ(partnerNames(w).size(), 5);
    // F2: "번호" re-sorts the rows on screen, stored as 1.
    QTest::keyClick(w.vaSpread1, Qt::Key_F2);
    EXPECT_TRUE(w.TrsHelpOpt[1]->isChecked());
    EXPECT_EQ(GetEnvInt(LoginUser.LogID, QStringLiteral("TrsHelpOrder")), 1);
    EXPECT_EQ(GridGet(*w.vaSpread1, 1, 1), QStringLiteral("000042~"));
    // Find: Enter twice goes to the second match, then stays.
    w.MakeActive(1);
    // In number order the two names with "온" stand in rows 3 and 5, numbers 200 and 1234567. The
    // search starts from row 1, so each Enter has a later match to go to until row 5.
    w.TrsStartTxt->setFocus();
    w.TrsStartTxt->setText(QStringLiteral("온"));
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Return);
    const int first = w.vaSpread1->activeRow();
    EXPECT_TRUE(GridGet(*w.vaSpread1, first, 2).contains(u"온"_qs));
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Return);
    const int second = w.vaSpread1->activeRow();
    EXPECT_GT(second, first);
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Return);
    EXPECT_EQ(w.vaSpread1->activeRow(), second);
    // Esc in the box: nothing picked.
    QTest::keyClick(w.TrsStartTxt, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(HelpParams.Result, 0);
}

// 25 more partners with the five of the fixture make 30 rows. A page up from row 30 lands on 30 -
// 18 = 12; going down from row 1 gives 19, and the next step would be 37, so it stops at the last
// row.
TEST_P(TrsHelpFrmTest, PagesOfEighteen)
{
    for (int i = 0; i < 25; ++i)
        insert(QStringLiteral("TrsCode"), {{"TcdKey", 100 + i}, {"TcdNo", 1000 + i}, {"TcdIO", 1}, {"TcdName", u"바다"}});
    TrsHelpFrm w;
    ASSERT_EQ(w.vaSpread1->maxRows(), 30);
    w.MakeActive(30);
    w.MovePageUp();
    EXPECT_EQ(w.vaSpread1->activeRow(), 12);
    w.DspAllsCmd->click();
    w.MakeActive(1);
    w.MovePageDown();
    w.MovePageDown();
    EXPECT_EQ(w.vaSpread1->activeRow(), 30);
}

// The special search text makes the window open empty and ask through the go-directly box first.
// The answer then becomes the search, and a cancel lists the five partners.
TEST_P(TrsHelpFrmTest, OpeningIntoTheGoDirectlyBox)
{
    const struct {
        std::optional<QString> typed;
        QStringList found;
    } cases[] = {{std::nullopt, {}}, {u"마루"_qs, {u"마루"_qs}}};
    for (const auto& c : cases) {
        HelpParams.Text = QStringLiteral("*{바로가기}*");
        TrsHelpFrm w;
        // The marker is taken out of the global as soon as it is read, so it cannot be searched
        // for as a name or start the box a second time.
        EXPECT_TRUE(HelpParams.Text.isEmpty());
        EXPECT_EQ(w.vaSpread1->maxRows(), 500);
        // The answer must be registered before the window is shown, because showing it is what
        // opens the box.
        TrsScriptDirectGo(c.typed);
        // Without this the call recorded in the first round would satisfy the wait below in the
        // second.
        ClearModalWindowCalls();
        showTrs(w);
        // The box opens some time after show, so the list is read only once the call is recorded
        // and the name button is enabled.
        ASSERT_TRUE(WaitFor([&] { return ModalWindowCalls().contains(u"DirectGoFrm"_qs) && w.DspNameCmd->isEnabled(); }));
        // A cancel lists everything.
        EXPECT_EQ(partnerNames(w).size(), c.typed ? 1 : 5);
        if (c.typed) {
            EXPECT_EQ(partnerNames(w), c.found);
        }
        w.close();
        EXPECT_EQ(HelpParams.Result, 0);
    }
}

TEST_P(TrsHelpFrmTest, GoDirectlyByNumberAndByName)
{
    PutEnvironment(LoginUser.LogID, QStringLiteral("TrsHelpOrder"), 1);
    TrsHelpFrm w;
    showTrs(w);
    const struct {
        // No partner has the number 150, so the row goes to the next one, 200. Nothing reaches
        // 99999999, and the active row stays where the first case left it.
        const char16_t* typed;
        const char16_t* to;
    } cases[] = {{u"150", u"라온유통"}, {u"99999999", u"라온유통"}};
    for (const auto& c : cases) {
        // The box is opened and answered inside the key press, so its answer has to be in place
        // before the key is sent.
        TrsScriptDirectGo(QString::fromUtf16(c.typed));
        w.vaSpread1->setFocus();
        QTest::keyClick(w.vaSpread1, Qt::Key_Slash);
        EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 2), QString::fromUtf16(c.to)) << QString::fromUtf16(c.typed).toStdString();
    }
    QTest::keyClick(w.vaSpread1, Qt::Key_F2);   // partner-name order
    TrsScriptDirectGo(QStringLiteral("다"));
    // The backquote key opens the same box as the slash; in name order the typed text is compared
    // with the names and not with the numbers.
    QTest::keyClick(w.vaSpread1, Qt::Key_QuoteLeft);
    EXPECT_EQ(GridGet(*w.vaSpread1, w.vaSpread1->activeRow(), 2), QStringLiteral("다온식품"));
}

TEST_P(TrsHelpFrmTest, ColumnWidthsComeBackForTheLoginAndResetOnYes)
{
    // The widths a window shows follow its list once it is laid out and filled.
    int design = 0;
    {
        TrsHelpFrm w;
        w.show();
        QCoreApplication::processEvents();
        // Index 1 here and column 2 in the unit calls are the same column, since Qt counts from 0
        // and the grid's own calls from 1.
        design = w.vaSpread1->columnWidth(1);
        w.vaSpread1->setColWidthUnits(2, 33);
        w.close();   // the unload saves the widths
    }
    TrsHelpFrm w;
    EXPECT_EQ(w.vaSpread1->colWidthUnits(2), 33);
    // "초기": No keeps them, Yes brings back the design widths.
    services.msg.answers = {platform::vbNo};
    // The scripted No is used up by this click, which is why the next one gets the default answer,
    // Yes.
    w.InitColsRtn->click();
    EXPECT_EQ(w.vaSpread1->colWidthUnits(2), 33);
    w.InitColsRtn->click();   // answered Yes
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.vaSpread1->columnWidth(1), design);
    EXPECT_NE(w.vaSpread1->colWidthUnits(2), 33);
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->text, QStringLiteral("칼럼 사이즈를 초기화할까요 ?"));
    // Another login keeps the design widths.
    w.show();
    // This close still belongs to the first login. Changing the login before it would store the
    // widths under the other name and spoil the check that follows.
    w.close();
    LoginUser.LogID = QStringLiteral("lee");
    TrsHelpFrm other;
    other.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(other.vaSpread1->columnWidth(1), design);
    EXPECT_NE(other.vaSpread1->colWidthUnits(2), 33);
}

// Widths fitted to one list at its open are not the cashier's: the next open, after a close that
// stored the row, fits a longer name whole again; a width the cashier set stays.
TEST_P(TrsHelpFrmTest, WidthsFittedToAListAreNotKeptAsTheCashiers)
{
    {
        // This first window fits its columns to short names and stores its row on closing, before
        // the long name exists.
        TrsHelpFrm w;
        w.show();
        QCoreApplication::processEvents();
        w.close();
    }
    const QString longName = QStringLiteral("가람상사 농업회사법인 유통사업부 경기 남부 물류센터");
    insert(QStringLiteral("TrsCode"), {{"TcdKey", 6}, {"TcdNo", 400}, {"TcdIO", 1}, {"TcdName", longName}});
    auto nameRow = [&](TrsHelpFrm& w) {
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r)
            if (GridGet(*w.vaSpread1, r, 2) == longName)
                return r;
        return 0;
    };
    // The column must be wider than the text drawn in the grid's own font, so the test does not
    // depend on a fixed pixel width.
    auto whole = [](TrsHelpFrm& w, const QString& text) {
        return w.vaSpread1->columnWidth(1) > w.vaSpread1->fontMetrics().horizontalAdvance(text);
    };
    {
        TrsHelpFrm w;
        w.show();
        QCoreApplication::processEvents();
        ASSERT_GT(nameRow(w), 0);
        EXPECT_TRUE(whole(w, longName)) << w.vaSpread1->columnWidth(1);
        // The cashier narrows the telephone column by hand.
        w.vaSpread1->setColWidthUnits(4, 3);
        // Pending layout work runs before the close, so the narrowed column has to survive it
        // before it is stored.
        QCoreApplication::processEvents();
        w.close();
    }
    TrsHelpFrm w;
    w.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(whole(w, longName)) << w.vaSpread1->columnWidth(1);
    // Both must hold for the same stored row: the name column is fitted afresh, while the
    // telephone column keeps the 3 units set by hand.
    EXPECT_EQ(w.vaSpread1->colWidthUnits(4), 3);
}

// Parameterised tests run only when their suite is instantiated, so this line has to stay with the
// fixture.
ZEVPOS_DB_TEST(TrsHelpFrmTest);

// Bundle ("buy N") rules: when a rule is open, how a group of member lines is priced, and the
// whole routine over the sales grid with sale and return lines.
#include "support/store_fixture.h"

#include "core/session.h"
#include "platform/grid.h"
#include "sale/bundle_rules.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/test_values.h"
#include "ui/grid_routines.h"

#include <vector>

namespace {

// A rule open on every day, at every hour, to everybody.
BundleRule OpenRule()
{
    // Sets just the number, the two pieces and the set price. What is not set here must leave the
    // rule open, as the first case of the table below checks.
    BundleRule r;
    r.No = C(5);
    r.Su = C(2);
    r.Mech = C(3000);
    return r;
}

// 15 July 2021 was a Thursday, day 4 of a week that runs from Monday 1 to Sunday 7. Customer key 0
// stands for a sale without a customer.
BundleMoment Thursday(const char* now = "120000", long long customerKey = 0, int grade = 0)
{
    return {QStringLiteral("20210715"), QString::fromLatin1(now), 4, C(customerKey), grade};
}

// Each case changes one condition of an open rule or the moment it is asked about, so a wrong
// answer points to that one condition.
TEST(BundleRuleOpen, ChecksInOrder)
{
    struct Case {
        const char* what;
        std::function<void(BundleRule&)> change;
        BundleMoment at;
        bool open;
    };
    // Fills the first time window only; g1 and g2 limit it to a customer grade. The values are
    // captured by copy, since the returned function runs after this one has ended.
    const auto window = [](const char* st, const char* ed, int g1 = 0, int g2 = 0) {
        return [=](BundleRule& r) {
            r.Windows[0] = {QString::fromLatin1(st), QString::fromLatin1(ed), g1, g2};
        };
    };
    const auto dates = [](const char* st, const char* ed) {
        return [=](BundleRule& r) {
            r.StDate = QString::fromLatin1(st);
            r.EdDate = QString::fromLatin1(ed);
        };
    };
    // Dates and times compare as text, and an empty text sorts before any other. So an empty first
    // day lets today pass, while an empty last day lies before today and closes the rule. In the
    // same way "175959" sorts before "1800" but "180000" after it, so a window ends as the clock
    // reaches 18:00:00. A grade limit is a minimum: grade 4 gets a rule for grade 3, grade 2 does
    // not.
    const Case cases[] = {
        {"open", [](BundleRule&) {}, Thursday(), true},
        {"no pieces", [](BundleRule& r) { r.Su = C(0); }, Thursday(), false},
        {"no set price", [](BundleRule& r) { r.Mech = C(0); }, Thursday(), false},
        {"switched off", [](BundleRule& r) { r.SaleSel = C(9); }, Thursday(), false},
        {"other switch", [](BundleRule& r) { r.SaleSel = C(1); }, Thursday(), true},
        {"in its dates", dates("20210701", "20210731"), Thursday(), true},
        {"on its one day", dates("20210715", "20210715"), Thursday(), true},
        {"before its dates", dates("20210716", "20210731"), Thursday(), false},
        {"after its dates", dates("20210701", "20210714"), Thursday(), false},
        {"empty first day", dates("", "20210731"), Thursday(), true},
        {"empty last day", dates("20210701", ""), Thursday(), false},
        {"rule for grade 3, nobody", [](BundleRule& r) { r.Gbn1 = 1; r.Gbn2 = 3; }, Thursday(), false},
        {"rule for grade 3, grade 2", [](BundleRule& r) { r.Gbn1 = 1; r.Gbn2 = 3; }, Thursday("120000", 7, 2), false},
        {"rule for grade 3, grade 4", [](BundleRule& r) { r.Gbn1 = 1; r.Gbn2 = 3; }, Thursday("120000", 7, 4), true},
        {"Sundays, on a Thursday", [](BundleRule& r) { r.Yoil = C(7); }, Thursday(), false},
        {"Thursdays", [](BundleRule& r) { r.Yoil = C(4); }, Thursday(), true},
        // Four-digit times against the six-digit now, as text.
        {"ends 1800, at 17:59:59", window("0900", "1800"), Thursday("175959"), true},
        {"ends 1800, at 18:00:00", window("0900", "1800"), Thursday("180000"), false},
        {"starts 0900, at 08:59:59", window("0900", "1800"), Thursday("085959"), false},
        {"starts 0900, at 09:00:00", window("0900", "1800"), Thursday("090000"), true},
        {"ends before it starts", window("1800", "0900"), Thursday("200000"), false},
        {"ends before it starts, morning", window("1800", "0900"), Thursday("080000"), false},
        {"no end time", window("0900", ""), Thursday("120000"), false},
        {"no start time", window("", "1200"), Thursday("000000"), true},
        {"window for grade 3, grade 2", window("0900", "1800", 1, 3), Thursday("120000", 7, 2), false},
        {"window for grade 3, grade 3", window("0900", "1800", 1, 3), Thursday("120000", 7, 3), true},
        {"second window open",
         [](BundleRule& r) {
             // The window at index 0 is over by noon and the one at index 2 is open. One open
             // window is enough, and the search must go on past the unused one between them.
             r.Windows[0] = {QStringLiteral("0900"), QStringLiteral("1000"), 0, 0};
             r.Windows[2] = {QStringLiteral("1100"), QStringLiteral("1300"), 0, 0};
         },
         Thursday(), true},
    };
    for (const Case& c : cases) {
        // A fresh rule for each case, so no change carries over into the next.
        BundleRule r = OpenRule();
        c.change(r);
        EXPECT_EQ(BundleRuleOpen(r, c.at), c.open) << c.what;
    }
}

// The order of equal prices matters, because the first entry takes the rounding difference and the
// last ones supply the pieces outside a set. The expected rows are those of an exchange sort that
// swaps on a strictly higher price only. For 100, 100, 200 the 200 changes places with row 1,
// which gives 3, 2, 1; a stable sort would give 3, 1, 2.
TEST(BundleGroup, ExchangeSortTies)
{
    struct Case {
        std::vector<long long> prices;   // rows 1, 2, ... in grid order
        std::vector<int> rows;           // rows after the sort
    };
    const Case cases[] = {
        {{100, 100, 200}, {3, 2, 1}},
        {{100, 200, 100, 300}, {4, 2, 3, 1}},
        {{300, 200, 100}, {1, 2, 3}},
        {{100, 100}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<BundleEntry> g;
        for (std::size_t i = 0; i < c.prices.size(); ++i)
            g.push_back({int(i + 1), C(1), C(c.prices[i]), Currency()});
        SortBundleGroup(g);
        std::vector<int> rows;
        for (const BundleEntry& e : g)
            rows.push_back(e.row);
        EXPECT_EQ(rows, c.rows) << c.prices.size() << " entries from " << c.prices[0];
    }
}

// A group costs its full sets plus the remaining pieces, which are taken from the cheapest end.
// That total is spread at a whole average per piece, and the first entry takes what rounding left
// over. In the worked example 3 pieces make one set of 3,000 and one piece at 1,700, so 4,700. The
// average is 1,566, the lines come to 1,566 and 3,132, and the missing 2 makes the first 1,568.
TEST(BundleGroup, SetsRemainderAverageAndDifference)
{
    struct Line {
        long long qty, price;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;   // already sorted, highest price first
        long long su, mech;
        BundleOutcome outcome;
        std::vector<long long> amounts;
    };
    // The last four cases sit at the limits: 1,000,000 pieces, sets of 100,000 and a set price of
    // 100,000,000 are still priced, and one more of any of them leaves the group untouched. At the
    // limits there are 10 sets, so 1,000,000,000. With the rest over two lines, the two loose
    // pieces cost 400 and 500: 2,900 over 5 pieces is 580 each.
    const Case cases[] = {
        {"worked example", {{1, 2000}, {2, 1700}}, 2, 3000, BundleOutcome::Priced, {1568, 3132}},
        {"exactly one set", {{1, 1000}, {1, 800}, {1, 500}}, 3, 2000, BundleOutcome::Priced, {668, 666, 666}},
        {"two sets, no rest", {{4, 900}}, 2, 1500, BundleOutcome::Priced, {3000}},
        {"rest from the cheapest, exactly", {{3, 1000}, {1, 500}, {1, 400}}, 2, 1500, BundleOutcome::Priced,
         {2040, 680, 680}},
        {"rest over two lines", {{2, 1000}, {1, 600}, {1, 500}, {1, 400}}, 3, 2000, BundleOutcome::Priced,
         {1160, 580, 580, 580}},
        {"below one set", {{1, 2000}, {1, 1700}}, 3, 3000, BundleOutcome::Regular, {2000, 1700}},
        {"too many pieces", {{1000001, 10}}, 2, 3000, BundleOutcome::Untouched, {-1}},
        {"set too large", {{100001, 10}}, 100001, 3000, BundleOutcome::Untouched, {-1}},
        {"set price too high", {{2, 60000000}}, 2, 100000001, BundleOutcome::Untouched, {-1}},
        {"at the limits", {{1000000, 1}}, 100000, 100000000, BundleOutcome::Priced, {1000000000}},
    };
    for (const Case& c : cases) {
        // The amounts start at -1, a value no case computes. That tells Untouched, which must not
        // write, from Regular, which writes quantity x price.
        std::vector<BundleEntry> g;
        int row = 0;
        for (const Line& l : c.lines)
            g.push_back({++row, C(l.qty), C(l.price), C(-1)});
        EXPECT_EQ(PriceBundleGroup(g, C(c.su), C(c.mech)), c.outcome) << c.what;
        for (std::size_t i = 0; i < g.size(); ++i)
            EXPECT_EQ(g[i].amount, C(c.amounts[i])) << c.what << " entry " << i;
    }
}

// Rule 5: two pieces for 3,000, goods 101 and 102 listed; goods 103 not.
class BundleRulesTest : public StoreTest {
protected:
    // Stands for the grid of the sales screen; the tests write lines into it and read the amounts
    // back after ApplyBundleRules.
    platform::SpreadGrid grid;

    // Leaves a state in which the rule applies: rule row, listed goods, discount switch, bundle
    // number and clock. Each test then changes only what it is about.
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base class ends only the base function. Without this return the lines
        // below would go on without a usable database.
        if (IsSkipped())
            return;
        createTables({"BsnCode", "BssCode", "GdsCode"});
        insert(QStringLiteral("BsnCode"), {{"bsnNo", 5}, {"bsnSu", 2}, {"bsnMech", C(3000)}});
        // All three goods exist as goods, but only 101 and 102 are listed under the rule. So 103
        // tests the listing and not a missing goods record.
        for (int goods : {101, 102, 103})
            insert(QStringLiteral("GdsCode"), {{"GcdKey", goods}, {"GcdNo", goods}, {"GcdMech", C(goods * 10)}});
        for (int goods : {101, 102})
            insert(QStringLiteral("BssCode"), {{"bssNo", 5}, {"bssNo2", goods}});
        grid.setMaxCols(kSaleGridCols);
        grid.setMaxRows(kSaleGridRows);
        // The routine leaves the grid alone when this switch is 0 or the bundle number is zero, so
        // both must be set here.
        HalinFlag = 1;
        CurrentBundleNo = C(5);
        services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(12, 0)));
    }
    // A goods line; its amount is quantity x price until a rule changes it.
    void line(int row, int goods, long long qty, long long price)
    {
        // Each line shows bundle 5, listed or not, so the bundle column alone cannot make a line a
        // member.
        GridSet(grid, row, ColGoodsKey, QString::number(goods));
        GridSet(grid, row, ColQty, QString::number(qty));
        GridSet(grid, row, ColPrice, QString::number(price));
        GridSet(grid, row, ColAmount, QString::number(qty * price));
        GridSet(grid, row, ColBundleNo, QStringLiteral("5"));
    }
    QString amount(int row) { return GridGet(grid, row, ColAmount); }
    // Grid rows count from 1, so the first entry of the result is row 1. A row never filled gives
    // an empty text.
    std::vector<QString> amounts(int rows)
    {
        std::vector<QString> a;
        for (int r = 1; r <= rows; ++r)
            a.push_back(amount(r));
        return a;
    }
    using Texts = std::vector<QString>;
    // Short form for the expected amounts. An empty literal equals the text of an empty cell.
    static Texts T(std::initializer_list<const char16_t*> texts)
    {
        Texts t;
        for (const char16_t* s : texts)
            t.push_back(QString::fromUtf16(s));
        return t;
    }
};

// The numbers of the worked group above, now read from the grid with lines in between that must
// not count: one not listed, one empty row, one listed without a goods record.
TEST_P(BundleRulesTest, WorkedExampleOnTheGrid)
{
    line(1, 101, 1, 2000);
    line(2, 103, 1, 999);   // shows bundle 5 but is not listed
    line(4, 102, 2, 1700);  // a gap in the rows is passed over
    // Listed, but no such goods: no member either.
    insert(QStringLiteral("BssCode"), {{"bssNo", 5}, {"bssNo2", 104}});
    line(5, 104, 1, 500);
    ApplyBundleRules(grid);
    // Rows 1 and 4 share the set, 1,568 and 3,132. Counting row 2 or row 5 in would change the
    // average and with it both amounts.
    EXPECT_EQ(amounts(5), T({u"1568", u"999", u"", u"3132", u"500"}));
    EXPECT_EQ(GridGet(grid, 1, ColPrice), u"2000") << "the unit price stays";
    EXPECT_EQ(GridGet(grid, 4, ColPrice), u"1700");
    EXPECT_TRUE(services.msg.boxes.empty());

    // Back below one set: every member line returns to quantity x price.
    GridSet(grid, 4, ColQty, QStringLiteral("0"));
    ApplyBundleRules(grid);
    // Only row 1 is left in the group, one piece against a set of two, so it goes back to 2,000.
    // Row 4 is no longer looked at and keeps the 3,132 of the run before.
    EXPECT_EQ(amounts(4), T({u"2000", u"999", u"", u"3132"})) << "a zero quantity is no member";
}

// Returned pieces form a group of their own. Netted against the sale lines, the quantities here
// would come to zero and no set would be left.
TEST_P(BundleRulesTest, SaleAndReturnGroupsApart)
{
    line(1, 101, 1, 2000);
    line(2, 102, 2, 1700);
    line(3, 102, -2, 1700);   // two pieces returned
    line(4, 101, -1, 2000);
    ApplyBundleRules(grid);
    // Returns: 3 pieces, one set of 3,000 and the cheapest piece 1,700; average 1,566; the most
    // expensive return line takes the difference, negated like the rest.
    EXPECT_EQ(amounts(4), T({u"1568", u"3132", u"-3132", u"-1568"}));

    // One piece each way: neither group reaches a set.
    for (int row : {1, 2, 3, 4})
        GridSet(grid, row, ColAmount, QStringLiteral("1"));
    GridSet(grid, 2, ColQty, QStringLiteral("0"));
    GridSet(grid, 3, ColQty, QStringLiteral("0"));
    ApplyBundleRules(grid);
    // The 1 written above shows which rows were touched. Rows 1 and 4 get quantity x price back,
    // the return with its minus sign; the two zero rows keep their 1.
    EXPECT_EQ(amounts(4), T({u"2000", u"1", u"1", u"-2000"}));
}

// Equal prices and a rounding difference on the grid, where the row that gets the difference shows
// in the amounts.
TEST_P(BundleRulesTest, TiesAndTheWholeQuantity)
{
    insert(QStringLiteral("BssCode"), {{"bssNo", 5}, {"bssNo2", 103}});
    conn().execute(QStringLiteral("UPDATE BsnCode SET bsnSu=4, bsnMech=250"));
    // Rows A, B, C at 100, 100, 200 plus a quantity with a fraction, of which the whole part counts.
    line(1, 101, 1, 100);
    line(2, 102, 1, 100);
    line(3, 103, 1, 200);
    line(4, 101, 1, 100);
    // Counts as 2 pieces. The amount follows the whole part too: 2 x 70 is 140, not 189.
    GridSet(grid, 4, ColQty, QStringLiteral("2.7"));
    // Order C, B, A, row 4: 5 pieces, one set of 250 and the last entry's 100; average 70; C takes
    // the difference of 0.
    ApplyBundleRules(grid);
    EXPECT_EQ(amounts(4), T({u"70", u"70", u"70", u"140"}));
    conn().execute(QStringLiteral("UPDATE BsnCode SET bsnSu=3, bsnMech=200"));
    // One piece again in row 4, so the group has 4 pieces and sets of three leave one over.
    GridSet(grid, 4, ColQty, QStringLiteral("1"));
    // 4 pieces, one set of 200, the rest from row 4 (last after the sort): 300 / 4 = 75 each.
    ApplyBundleRules(grid);
    EXPECT_EQ(amounts(4), T({u"75", u"75", u"75", u"75"}));
    conn().execute(QStringLiteral("UPDATE BsnCode SET bsnSu=3, bsnMech=250"));
    // 250 + 100 = 350 over 4: 87 each, C (row 3, first after the sort) takes 2 more.
    ApplyBundleRules(grid);
    // 4 x 87 is 348, and the missing 2 goes to row 3: it has the highest price and so stands first
    // after the sort, though not first in the grid.
    EXPECT_EQ(amounts(4), T({u"87", u"87", u"89", u"87"}));
}

// Each case gives one reason why the rule must not price the lines. The amounts then stay at 2,000
// and 3,400, and no message appears.
TEST_P(BundleRulesTest, RulesThatDoNotApplyLeaveTheGrid)
{
    line(1, 101, 1, 2000);
    line(2, 102, 2, 1700);
    const Texts before = amounts(2);
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // The number 5.5 must not be cut to rule 5, which exists and would apply. In the last case
    // 1,000,000 pieces and the one of row 1 make 1,000,001, one above the limit.
    const Case cases[] = {
        {"discount switch off", [] { HalinFlag = 0; }},
        {"no bundle", [] { CurrentBundleNo = Currency(); }},
        {"no such rule", [] { CurrentBundleNo = C(6); }},
        {"fraction of a rule number", [] { CurrentBundleNo = *Currency::fromDecimalText(u"5.5"); }},
        {"switched off", [this] { conn().execute(QStringLiteral("UPDATE BsnCode SET bsnSaleSel=9")); }},
        {"out of its dates",
         [this] { conn().execute(QStringLiteral("UPDATE BsnCode SET bsnStDate='20210716', bsnEdDate='20210731'")); }},
        {"for customers of grade 3",
         [this] { conn().execute(QStringLiteral("UPDATE BsnCode SET bsnSaleGbn1=1, bsnSaleGbn2=3")); }},
        {"no set price", [this] { conn().execute(QStringLiteral("UPDATE BsnCode SET bsnMech=0")); }},
        {"too many pieces", [this] { GridSet(grid, 2, ColQty, QStringLiteral("1000000")); }},
    };
    for (const Case& c : cases) {
        // The cases change different columns of the rule, so the row is written anew and not set
        // back column by column. Switch, bundle number and quantity are put back for the same
        // reason, before the case makes its own change.
        conn().execute(QStringLiteral("DELETE FROM BsnCode"));
        insert(QStringLiteral("BsnCode"), {{"bsnNo", 5}, {"bsnSu", 2}, {"bsnMech", C(3000)}});
        HalinFlag = 1;
        CurrentBundleNo = C(5);
        GridSet(grid, 2, ColQty, QStringLiteral("2"));
        c.set();
        ApplyBundleRules(grid);
        EXPECT_EQ(amounts(2), before) << c.what;
    }
    EXPECT_TRUE(services.msg.boxes.empty());
}

// The weekday is taken from the work date and the time of day from the clock. Most cases set the
// two to different days, so reading the weekday from the wrong one turns the result round.
TEST_P(BundleRulesTest, WeekdayOfTheWorkDateAndTimeOfTheClock)
{
    conn().execute(QStringLiteral("UPDATE BsnCode SET bsnYoil=7, bsnStTime1='0900', bsnEdTime1='1800'"));
    line(1, 101, 1, 2000);
    line(2, 102, 2, 1700);
    struct Case {
        QDate work;
        QDateTime clock;
        bool applies;
    };
    // 18 July 2021 was a Sunday, day 7 as the rule asks. The window takes in 09:00:00 and leaves
    // out 18:00:00, as in the cases without a grid.
    const Case cases[] = {
        // The work date is a Sunday, the computer's clock a Thursday: applies.
        {QDate(2021, 7, 18), QDateTime(QDate(2021, 7, 15), QTime(17, 59, 59)), true},
        {QDate(2021, 7, 18), QDateTime(QDate(2021, 7, 15), QTime(18, 0, 0)), false},
        {QDate(2021, 7, 18), QDateTime(QDate(2021, 7, 15), QTime(9, 0, 0)), true},
        {QDate(2021, 7, 18), QDateTime(QDate(2021, 7, 15), QTime(8, 59, 59)), false},
        // The other way round: does not.
        {QDate(2021, 7, 15), QDateTime(QDate(2021, 7, 18), QTime(12, 0, 0)), false},
    };
    for (const Case& c : cases) {
        // A case that applies leaves 1,568 and 3,132 behind, and a rule that is not open does not
        // put them back. Without this reset the next case would start from those.
        GridSet(grid, 1, ColAmount, QStringLiteral("2000"));
        GridSet(grid, 2, ColAmount, QStringLiteral("3400"));
        WorkDate = {int16_t(c.work.year()), int16_t(c.work.month()), int16_t(c.work.day())};
        services.clock.set(c.clock);
        ApplyBundleRules(grid);
        EXPECT_EQ(amounts(2), c.applies ? T({u"1568", u"3132"}) : T({u"2000", u"3400"}))
            << c.work.toString(Qt::ISODate).toStdString() << " " << c.clock.toString(Qt::ISODate).toStdString();
    }
}

// The rule itself can still be read, but the list of its goods cannot. The amounts must stay as
// they were, not half priced.
TEST_P(BundleRulesTest, AFailingQueryIsShownAndEndsTheRoutine)
{
    line(1, 101, 1, 2000);
    line(2, 102, 2, 1700);
    conn().execute(QStringLiteral("DROP TABLE BssCode"));
    ApplyBundleRules(grid);
    EXPECT_EQ(amounts(2), T({u"2000", u"3400"}));
    // Exactly one message: the routine stops at the first failing query and does not report again
    // for the second line.
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_FALSE(services.msg.boxes[0].text.isEmpty());
    // vbOKOnly is 0, so comparing the whole style also says that the box has no icon.
    EXPECT_EQ(services.msg.boxes[0].style, int(platform::vbOKOnly));
    EXPECT_EQ(services.msg.boxes[0].title, QString());
}

// Instantiates the grid tests, which need a database. The plain TEST cases above them run without
// one.
ZEVPOS_DB_TEST(BundleRulesTest);

} // namespace

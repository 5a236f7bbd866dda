// The points rules of a paid sale on fixtures of the store's settings: rounding, event days and
// times, the no-points rules, the rates, the balance spent, the change taken as points, and the
// two procedures over the customer and the tender list. No database: the grade add-on counts
// nothing here (its limit is 0).
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "slips/customer_points.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/sale_records.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- Rounding ----

TEST(CustomerPoints, RoundingModesOnTheBase)
{
    // Base over the rate, rounded to four decimals in double precision, plus or minus the
    // constant, cut toward zero.
    struct Case { const char* base; int divisor; int mode; const char* points; };
    // The mode 0 rows fit a constant of 0.9, so it is not a full round-up: 12.345 + 0.9 = 13.245
    // gives 13, but 12.05 + 0.9 = 12.95 gives 12. Mode 1 fits 0.5 and mode 2 fits 0. A negative
    // base takes the constant with its own sign, -12.345 - 0.9 = -13.245 and so -13, which makes a
    // return mirror the sale it undoes.
    const Case cases[] = {
        {"12345", 1000, 0, "13"},  {"12345", 1000, 1, "12"},  {"12345", 1000, 2, "12"},
        {"12050", 1000, 0, "12"},  {"12050", 1000, 1, "12"},  {"12050", 1000, 2, "12"},
        {"12500", 1000, 0, "13"},  {"12500", 1000, 1, "13"},  {"12500", 1000, 2, "12"},
        {"-12345", 1000, 0, "-13"}, {"-12345", 1000, 1, "-12"}, {"-12345", 1000, 2, "-12"},
        {"-12500", 1000, 1, "-13"}, {"999", 1000, 0, "1"},     {"999", 1000, 2, "0"},
        {"0", 1000, 0, "0"},
        // 59,999 / 30,000 = 1.99996..., four decimals 2.0000: cut gives 2, not 1.
        {"59999", 30000, 2, "2"},
        // A mode the settings window does not offer cuts.
        {"12999", 1000, 7, "12"},
    };
    // The last two arguments, one point a unit and an event multiplier of 0, leave the quotient as
    // it is, so a failing row points at the rounding alone.
    for (const auto& c : cases)
        EXPECT_EQ(PointsFromAmount(C(c.base), int16_t(c.divisor), PointRoundingAddFor(int16_t(c.mode)), 1, 0), C(c.points))
            << c.base << " / " << c.divisor << " mode " << c.mode;
}

TEST(CustomerPoints, UnitPointsAndMultiplier)
{
    const Currency r = PointRoundingAddFor(2);
    // The quotient is cut before it is multiplied: 12.345 becomes 12 and 12 x 3 = 36. Multiplying
    // first would give 37.035 and so 37. The row with both factors shows the same order: 12 x 2 x
    // 3 = 72, not 74.
    EXPECT_EQ(PointsFromAmount(C(12345), 1000, r, 3, 0), C(36));
    EXPECT_EQ(PointsFromAmount(C(12345), 1000, r, 1, 1), C(12));    // 0 and 1 multiply nothing
    EXPECT_EQ(PointsFromAmount(C(12345), 1000, r, 2, 3), C(72));
    EXPECT_EQ(PointsFromAmount(C(-12345), 1000, r, 1, 2), C(-24));
    EXPECT_EQ(PointsFromAmount(C(12345), 0, r, 1, 2), C(0));        // no rate, no points
    PointsRules rules;
    EXPECT_EQ(rules.unitPoints(), 1);                                // 0 reads as 1
}

// ---- Event days and times ----

PointsRules EventRules()
{
    // The period is two yyyymmdd dates run together and the window two hhmm times run together. A
    // threshold pair holds the amount first and the multiplier second. The weekday text stays
    // empty, which keeps no day out. Each factor differs (2, 3, 4, 5), so the result tells which
    // rule had the last word.
    PointsRules r;
    r.PosCstJumSel = 1;
    r.PosCstJumDate = S("2021070120210731");
    r.PosCstJumMul = 2;
    r.DayThresholds[0] = {C(50000), C(3)};
    r.TimeWindows[0].Time = S("09001200");
    r.TimeWindows[0].Multiplier = 4;
    r.TimeWindows[0].Thresholds[0] = {C(50000), C(5)};
    return r;
}

TEST(CustomerPoints, WeekdayFromTheWorkDateText)
{
    // The result counts from Sunday as 1, and it is also the position of the day's character in
    // PosCstJumYoil: Thursday is 5, so the fifth character decides for it in the cases below. Text
    // that is no date gives 0, which is no weekday.
    EXPECT_EQ(WeekdayOfDateText(S("20210718")), 1);   // Sunday
    EXPECT_EQ(WeekdayOfDateText(S("20210715")), 5);   // Thursday
    EXPECT_EQ(WeekdayOfDateText(S("20210717")), 7);   // Saturday
    EXPECT_EQ(WeekdayOfDateText(S("20210732")), 0);
    EXPECT_EQ(WeekdayOfDateText(S("")), 0);
}

// The rules act in order: switch, period, weekday, day multiplier, day thresholds, then the time
// windows, each later match replacing the multiplier instead of adding to it. On the fixture,
// 50,001 at 10:30 goes from 2 to 3, then 4, then 5. A result of 0 does not mean zero points:
// PointsFromAmount multiplies nothing by it, so the sale earns its ordinary points.
TEST(CustomerPoints, EventMultiplier)
{
    // Thursday 15 July 2021; the day multiplies by 2, over 50,000 by 3; 09:00-12:00 by 4, and
    // over 50,000 then by 5.
    struct Case {
        const char* name;
        std::function<void(PointsRules&)> set;
        const char* date;
        QTime time;
        int total;
        int expected;
    };
    // A row without changes still needs something to call, because calling an empty std::function
    // throws.
    const auto none = [](PointsRules&) {};
    // In the weekday text a digit other than 0 keeps the day out, while a 0, a letter or a missing
    // character lets it in. Windows compare whole minutes and include both ends, so 12:00:59 still
    // matches an end of 1200. A window that matches sets its own multiplier even when that is
    // lower than the day's or 0, and a later window without thresholds replaces what an earlier
    // window's threshold gave: 5 becomes 7.
    const Case cases[] = {
        {"inside the morning window", none, "20210715", QTime(10, 30), 10000, 4},
        {"outside every window", none, "20210715", QTime(13, 0), 10000, 2},
        {"event rules off", [](PointsRules& r) { r.PosCstJumSel = 0; }, "20210715", QTime(10, 30), 10000, 0},
        {"switch other than 1", [](PointsRules& r) { r.PosCstJumSel = 2; }, "20210715", QTime(10, 30), 10000, 0},
        {"day before the period", none, "20210630", QTime(13, 0), 10000, 0},
        {"first day of the period", none, "20210701", QTime(13, 0), 10000, 2},
        {"last day of the period", none, "20210731", QTime(13, 0), 10000, 2},
        {"day after the period", none, "20210801", QTime(13, 0), 10000, 0},
        {"one-day period, that day", [](PointsRules& r) { r.PosCstJumDate = S("20210715"); }, "20210715", QTime(13, 0), 10000, 2},
        {"one-day period, next day", [](PointsRules& r) { r.PosCstJumDate = S("20210715"); }, "20210716", QTime(13, 0), 10000, 0},
        {"no period", [](PointsRules& r) { r.PosCstJumDate.clear(); }, "20210715", QTime(13, 0), 10000, 0},
        {"weekdays all 0", [](PointsRules& r) { r.PosCstJumYoil = S("0000000"); }, "20210715", QTime(13, 0), 10000, 2},
        {"weekdays all 1", [](PointsRules& r) { r.PosCstJumYoil = S("1111111"); }, "20210715", QTime(13, 0), 10000, 0},
        {"Thursday kept out", [](PointsRules& r) { r.PosCstJumYoil = S("0000900"); }, "20210715", QTime(13, 0), 10000, 0},
        {"Thursday 0, others out", [](PointsRules& r) { r.PosCstJumYoil = S("1111011"); }, "20210715", QTime(13, 0), 10000, 2},
        {"Thursday a letter", [](PointsRules& r) { r.PosCstJumYoil = S("1111X11"); }, "20210715", QTime(13, 0), 10000, 2},
        {"Thursday missing", [](PointsRules& r) { r.PosCstJumYoil = S("1111"); }, "20210715", QTime(13, 0), 10000, 2},
        {"day out: windows not looked at", [](PointsRules& r) { r.PosCstJumYoil = S("1111111"); }, "20210715", QTime(10, 30), 60000, 0},
        {"threshold is strict", none, "20210715", QTime(13, 0), 50000, 2},
        {"above the threshold", none, "20210715", QTime(13, 0), 50001, 3},
        {"a later pair overrides",
         [](PointsRules& r) { r.DayThresholds[2] = {C(55000), C(6)}; }, "20210715", QTime(13, 0), 60000, 6},
        {"a later pair not reached", [](PointsRules& r) { r.DayThresholds[2] = {C(55000), C(6)}; }, "20210715", QTime(13, 0), 54000, 3},
        {"a pair without multiplier", [](PointsRules& r) { r.DayThresholds[1] = {C(100), C(0)}; }, "20210715", QTime(13, 0), 60000, 3},
        {"a pair without threshold", [](PointsRules& r) { r.DayThresholds[1] = {C(0), C(9)}; }, "20210715", QTime(13, 0), 60000, 3},
        {"window start included", none, "20210715", QTime(9, 0), 10000, 4},
        {"before the window", none, "20210715", QTime(8, 59), 10000, 2},
        {"window end included", none, "20210715", QTime(12, 0, 59), 10000, 4},
        {"a minute after the window", none, "20210715", QTime(12, 1), 10000, 2},
        {"window threshold overrides the day's", none, "20210715", QTime(10, 30), 50001, 5},
        {"window ending before it starts, late",
         [](PointsRules& r) { r.TimeWindows[0].Time = S("22000200"); }, "20210715", QTime(23, 0), 10000, 2},
        {"window ending before it starts, early",
         [](PointsRules& r) { r.TimeWindows[0].Time = S("22000200"); }, "20210715", QTime(1, 0), 10000, 2},
        {"window multiplier 0 sets 0",
         [](PointsRules& r) { r.PosCstJumMul = 3; r.TimeWindows[0].Multiplier = 0; }, "20210715", QTime(10, 30), 10000, 0},
        {"a later window overrides",
         [](PointsRules& r) { r.TimeWindows[1] = {S("10001100"), 7, {}}; }, "20210715", QTime(10, 30), 60000, 7},
        {"an empty window never matches, even at midnight",
         [](PointsRules& r) { r.TimeWindows[0] = {QString(), 8, {}}; }, "20210715", QTime(0, 0), 10000, 2},
    };
    for (const auto& c : cases) {
        // Each row changes its own fresh copy of the fixture, so no change leaks into the next
        // row.
        PointsRules r = EventRules();
        c.set(r);
        EXPECT_EQ(EventMultiplier(r, S(c.date), c.time, C(c.total)), c.expected) << c.name;
    }
    PointsRules r = EventRules();
    // 40,000 is above 32,767, the largest 16-bit value, and the total of 1,000 passes the
    // threshold of 100, so this pair is really taken. The call must throw here and not wrap round
    // to a negative multiplier.
    r.DayThresholds[0] = {C(100), C(40000)};
    EXPECT_THROW(EventMultiplier(r, S("20210715"), QTime(13, 0), C(1000)), PosError);   // not 16-bit
}

// ---- No-points rules and rates ----

TEST(CustomerPoints, NoPointsRulesAndRates)
{
    // The two answers are independent and both are checked in each row: a card sale under the card
    // rule earns nothing, yet its divisor is still the card rate. The divisor alone therefore
    // never tells whether points are due.
    struct Case {
        const char* name;
        std::function<void(PointsRules&, PointsSale&)> set;
        bool noPoints;
        int divisor;
    };
    // A no-points rule needs its switch at exactly 1 and an amount of its own kind other than 0. A
    // negative amount counts too, so a returned card sale is treated like the sale. The card rate
    // applies to a card amount whatever the card rule says, but for credit and cash receipts it
    // needs their own switch.
    const Case cases[] = {
        {"cash", [](PointsRules&, PointsSale&) {}, false, 1000},
        {"card, rule off", [](PointsRules&, PointsSale& s) { s.PctCard = C(1000); }, false, 2000},
        {"card, rule on", [](PointsRules& r, PointsSale& s) { r.PosCstCard = 1; s.PctCard = C(1000); }, true, 2000},
        {"card returned, rule on", [](PointsRules& r, PointsSale& s) { r.PosCstCard = 1; s.PctCard = C(-1000); }, true, 2000},
        {"card, rule 2 is not 1", [](PointsRules& r, PointsSale& s) { r.PosCstCard = 2; s.PctCard = C(1000); }, false, 2000},
        {"own gift certificates", [](PointsRules& r, PointsSale& s) { r.PosBnsSangpumJa = 1; s.PclJaSangPum = C(5000); }, true, 1000},
        {"other gift certificates", [](PointsRules& r, PointsSale& s) { r.PosBnsSangpumTa = 1; s.PclTaSangPum = C(5000); }, true, 1000},
        {"other gift certificates, rule off", [](PointsRules&, PointsSale& s) { s.PclTaSangPum = C(5000); }, false, 1000},
        {"credit", [](PointsRules& r, PointsSale& s) { r.PosBnsOisangNot = 1; s.PctOiSang = C(5000); }, true, 1000},
        {"credit at the card rate", [](PointsRules& r, PointsSale& s) { r.PosBnsOisangCard = 1; s.PctOiSang = C(5000); }, false, 2000},
        {"credit card-rate rule without credit", [](PointsRules& r, PointsSale&) { r.PosBnsOisangCard = 1; }, false, 1000},
        {"cash receipt at the card rate", [](PointsRules& r, PointsSale& s) { r.PosBnsMoneyCard = 1; s.PctSss5 = 1; }, false, 2000},
        {"cash receipt, rule off", [](PointsRules&, PointsSale& s) { s.PctSss5 = 1; }, false, 1000},
        {"every rule on, nothing of theirs",
         [](PointsRules& r, PointsSale&) { r.PosCstCard = r.PosBnsSangpumJa = r.PosBnsSangpumTa = r.PosBnsOisangNot = 1; }, false, 1000},
    };
    for (const auto& c : cases) {
        PointsRules r;
        // The two rates must differ, or the divisor column could not show which of them was
        // chosen.
        r.PosCstJumsu = 1000;
        r.PosCstJumsu2 = 2000;
        PointsSale s;
        s.PctHab = C(10000);
        c.set(r, s);
        EXPECT_EQ(NoPointsRuleHolds(r, s), c.noPoints) << c.name;
        EXPECT_EQ(PointsDivisor(r, s), c.divisor) << c.name;
    }
}

// ---- The balance spent and the change taken as points ----

TEST(CustomerPoints, BalanceSpentAsTender)
{
    struct Case {
        const char* name;
        int panPrt;
        const char* shown;      // txtCustJum
        const char* jumsu;      // PosBnsJumsu
        const char* gum;        // PosBnsGum
        const char* money;      // PosBnsMoney
        int unitPoints;
        int onLine;
        const char* amount;
        const char* points;
    };
    // A money balance is turned into an amount first, 1,500 x 1,100 / 1,000 = 1,650, and the
    // points follow from the cash rate with their decimals kept: 1.65. A points balance goes the
    // other way: 150 x 1 / 100 = 1.5 rounds to 2 points, and these are worth 2,000. With two
    // points a unit the 30 points stay and their worth halves to 15,000.
    const Case cases[] = {
        {"money balance", 0, "3,000", "10", "1000", "1000", 1, 1, "3000", "3"},
        {"money balance, points keep decimals", 0, "1,500", "10", "1100", "1000", 1, 1, "1650", "1.65"},
        {"money balance, half to even", 0, "5", "10", "1", "2", 1, 1, "2", "0.002"},
        {"points balance", 1, "3,000", "10", "1000", "1000", 1, 1, "30000", "30"},
        {"points balance, two points a unit", 1, "3,000", "10", "1000", "1000", 2, 1, "15000", "30"},
        {"points balance, half to even", 1, "150", "1", "1000", "100", 1, 1, "2000", "2"},
        {"a return gives back", 0, "-3,000", "10", "1000", "1000", 1, 1, "-3000", "-3"},
        {"offline", 0, "3,000", "10", "1000", "1000", 1, 2, "0", "0"},
        {"a unit of 0", 0, "3,000", "0", "1000", "1000", 1, 1, "0", "0"},
    };
    for (const auto& c : cases) {
        PointsRules r;
        // The cash rate is the same in each row, so the points of a money balance are its amount
        // divided by 1,000.
        r.PosCstJumsu = 1000;
        r.PosCstPanPrt = int16_t(c.panPrt);
        r.PosCstJumsuPoint = int16_t(c.unitPoints);
        PointsTender t;
        t.PosBnsMnySel = 1;
        t.txtCustJum = S(c.shown);
        t.PosBnsJumsu = C(c.jumsu);
        t.PosBnsGum = C(c.gum);
        t.PosBnsMoney = C(c.money);
        const PointsSpent s = PointsSpentAsTender(r, t, int16_t(c.onLine));
        EXPECT_EQ(s.Amount, C(c.amount)) << c.name;
        EXPECT_EQ(s.Points, C(c.points)) << c.name;
    }
    // The points of a money balance come from a division by the cash rate, so a rate of 0 must
    // raise an error. This differs from PointsFromAmount, where a rate of 0 quietly gives 0
    // points.
    PointsRules r;   // a money balance with no cash rate
    PointsTender t;
    t.PosBnsMnySel = 1;
    t.txtCustJum = S("1000");
    t.PosBnsJumsu = t.PosBnsGum = t.PosBnsMoney = C(1000);
    EXPECT_THROW(PointsSpentAsTender(r, t, 1), PosError);
}

TEST(CustomerPoints, ChangeTakenAsPoints)
{
    struct Case {
        const char* name;
        int on;
        // The unit is text, so it can hold decimals, and an empty text switches the rule off just
        // as the switch does.
        const char* unit;     // PosBnsMoneyPoint
        const char* due;      // lblHabGum
        const char* change;   // lblReGum
        const char* cash;     // txtPayGum
        const char* money;
        const char* points;
    };
    // On a sale the last two digits of the change are taken, 12,345 giving 45, and multiplied by
    // the unit: 34 x 1.5 = 51, and 45 x 0.5 = 22.5, which goes to the even 22. The sign of the
    // amount due picks the source: when it is negative the digits come from the cash box and keep
    // their minus, and when it is 0 nothing is taken.
    const Case cases[] = {
        {"the change below 100", 1, "1", "8,766", "1,234", "10,000", "34", "34"},
        {"12,345 of change: 45", 1, "1", "7,655", "12,345", "20,000", "45", "45"},
        {"a unit with decimals", 1, "1.5", "8,766", "1,234", "10,000", "34", "51"},
        {"points half to even", 1, "0.5", "8,755", "1,245", "10,000", "45", "22"},
        {"a change under 10", 1, "1", "9,995", "5", "10,000", "5", "5"},
        {"no change below 100", 1, "1", "8,800", "1,200", "10,000", "0", "0"},
        {"a return: minus the cash box's last two digits", 1, "1", "-57,000", "0", "-57,080", "-80", "-80"},
        {"nothing due", 1, "1", "0", "1,234", "1,234", "0", "0"},
        {"switch off", 0, "1", "8,766", "1,234", "10,000", "0", "0"},
        {"no unit", 1, "", "8,766", "1,234", "10,000", "0", "0"},
    };
    for (const auto& c : cases) {
        PointsRules r;
        r.PosBnsMoneyPoint = S(c.unit);
        PointsTender t;
        t.ChangeToPointsOn = int16_t(c.on);
        t.lblHabGum = S(c.due);
        t.lblReGum = S(c.change);
        t.txtPayGum = S(c.cash);
        const ChangePoints p = ChangeTakenAsPoints(r, t);
        EXPECT_EQ(p.Money, C(c.money)) << c.name;
        EXPECT_EQ(p.Points, C(c.points)) << c.name;
    }
}

// ---- The procedures over the customer and the tender list ----

struct Figures {
    // The rows below and Now() fill this by position, so the order here must match both, as well
    // as the three arrays in ExpectFigures. A swapped pair would still compile. PclGum05 is left
    // out and is not checked.
    int Tcnt, Cnt, Tvelda, Velda, Tjumsu, Jumsu;
    int Gum01, Gum02, Gum03, Gum04, Gum06, Gum07, Gum08, Gum09, Gum10;
};

// The procedures work on global records, so the fixture has to reset those as well as its own
// members. The members are public because the case lambdas reach them through a plain AccrualTest
// reference, which protected access would refuse even inside a test derived from it.
class AccrualTest : public ::testing::Test {
public:
    void SetUp() override { Prepare(); }

    // The member, the sale and the rules every case starts from.
    void Prepare()
    {
        // The globals keep what the previous case or test left in them, so they are cleared before
        // the new values go in.
        ClearCurrentCstRec();
        ClearPanChitRec();
        ClearPanListRec();
        ClearGradeBonusTable();
        rules = PointsRules();
        tender = PointsTender();
        // This is a global too, and the offline case sets it to 2. Without the reset, the cases
        // after it would run offline.
        PosOnLineMode = 1;
        rules.PosCstJumsu = 1000;
        rules.PosCstJumsu2 = 2000;
        rules.PosBnsMoneyPoint = S("1");
        // The work date is one day before the clock in now. The event rules must follow the first
        // and the last-visit date the second, and equal dates would hide a mix-up.
        tender.WorkDateText = S("20210715");
        tender.PosBnsMnySel = 1;
        tender.PosBnsJumsu = C(10);
        tender.PosBnsGum = C(1000);
        tender.PosBnsMoney = C(1000);
        // Stands in for the read of the old slip: 20,000 of base and 21 points. A re-written slip
        // then ends at 57,000 - 20,000 = 37,000 and 68 - 21 = 47 points.
        tender.ReadChitTenderList = [](Currency& base, Currency& points) {
            base = C(20000);
            points = C(21);
        };
        PanChitRec.PctHab = C(57000);
        PanChitRec.PctMoney = C(57000);
        CstCodeRow& c = CurrentCstRec;
        c.CcdKey = C(501);
        // The grade is the index into GradeBonusTable, so it must stay equal to the row filled at
        // the end of this method.
        c.CcdDegree = 3;
        c.CcdTcnt = C(10);
        c.CcdCnt = C(4);
        c.CcdTvelda = C(500000);
        c.CcdVelda = C(120000);
        c.CcdTjumsu = C(600);
        c.CcdJumsu = C(150);
        GradeBonusTable[3] = {1, 10, 5, 0};
    }

    static Figures Now()
    {
        const CstCodeRow& c = CurrentCstRec;
        const PanListRow& l = PanListRec;
        // Amounts are rounded to whole numbers before the comparison, so a stray fraction such as
        // 0.4 in a record would not fail a row.
        auto i = [](Currency v) { return int(v.toInt64HalfEven()); };
        return {i(c.CcdTcnt), i(c.CcdCnt), i(c.CcdTvelda), i(c.CcdVelda), i(c.CcdTjumsu), i(c.CcdJumsu),
                i(l.PclGum01), i(l.PclGum02), i(l.PclGum03), i(l.PclGum04), i(l.PclGum06), i(l.PclGum07),
                i(l.PclGum08), i(l.PclGum09), i(l.PclGum10)};
    }

    PointsRules rules;
    PointsTender tender;
    QDateTime now{QDate(2021, 7, 16), QTime(10, 30)};
};

void ExpectFigures(const Figures& got, const Figures& want, const char* name)
{
    const int g[] = {got.Tcnt, got.Cnt, got.Tvelda, got.Velda, got.Tjumsu, got.Jumsu, got.Gum01, got.Gum02,
                     got.Gum03, got.Gum04, got.Gum06, got.Gum07, got.Gum08, got.Gum09, got.Gum10};
    const int w[] = {want.Tcnt, want.Cnt, want.Tvelda, want.Velda, want.Tjumsu, want.Jumsu, want.Gum01, want.Gum02,
                     want.Gum03, want.Gum04, want.Gum06, want.Gum07, want.Gum08, want.Gum09, want.Gum10};
    const char* names[] = {"CcdTcnt", "CcdCnt", "CcdTvelda", "CcdVelda", "CcdTjumsu", "CcdJumsu", "PclGum01",
                           "PclGum02", "PclGum03", "PclGum04", "PclGum06", "PclGum07", "PclGum08", "PclGum09", "PclGum10"};
    // The count must follow the length of the three arrays. The checks do not stop at the first
    // difference, so one run shows each wrong column of a case.
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(g[k], w[k]) << name << ": " << names[k];
}

TEST_F(AccrualTest, MemberSale)
{
    // The member had 10 visits (4 current), 500,000 bought (120,000 spendable), 600 points (150
    // spendable); grade 3 earns 10 % more and 5 points a sale. Cash rate 1,000, card rate 2,000,
    // rounding up.
    struct Case {
        const char* name;
        std::function<void(AccrualTest&)> set;
        Figures want;
    };
    // Plain cash earns 57, a premium of 5.7 + 0.9 cut to 6, and the add-on of 5: 68. The lifetime
    // totals take what was earned, while the current balances also lose what was spent: with 30
    // points spent, 600 goes to 668 but 150 goes to 188. PclGum01 and PclGum02 hold the net
    // movement, PclGum03 and PclGum04 the balances after it.
    const Case cases[] = {
        {"cash: rate points, grade premium and add-on, goods points",
         [](AccrualTest& t) { t.tender.SaleNoPointAmount = C(7000); t.tender.SaleGoodsPoints = C(12); },
         // base 50,000: 50 + 5 premium + 5 add-on + 12 goods
         {11, 5, 550000, 170000, 672, 222, 50000, 72, 170000, 222, 0, 0, 5, 12, 5}},
        {"card at the card rate",
         [](AccrualTest&) { PanChitRec.PctCard = C(57000); PanChitRec.PctMoney = C(0); },
         // 28.5 + 0.9 cut: 29, premium 3.8 cut: 3
         {11, 5, 557000, 177000, 637, 187, 57000, 37, 177000, 187, 0, 0, 3, 0, 5}},
        {"a card rate of 0 earns nothing, not even goods points, but counts the visit",
         [](AccrualTest& t) { t.rules.PosCstJumsu2 = 0; PanChitRec.PctCard = C(57000); t.tender.SaleGoodsPoints = C(12); },
         {11, 5, 557000, 177000, 600, 150, 57000, 0, 177000, 150, 0, 0, 0, 12, 0}},
        {"an event day doubles before the grade bonus",
         [](AccrualTest& t) { t.rules.PosCstJumSel = 1; t.rules.PosCstJumDate = S("20210715"); t.rules.PosCstJumMul = 2; },
         // 114, premium 11.4 + 0.9 cut: 12, add-on 5
         {11, 5, 557000, 177000, 731, 281, 57000, 131, 177000, 281, 0, 0, 12, 0, 5}},
        {"a sale of 0 counts the visit and gets only the add-on",
         [](AccrualTest&) { PanChitRec.PctHab = C(0); PanChitRec.PctMoney = C(0); },
         {11, 5, 500000, 120000, 605, 155, 0, 5, 120000, 155, 0, 0, 0, 0, 5}},
        {"a return earns minus, still counts a visit and still gets the add-on",
         [](AccrualTest&) { PanChitRec.PctHab = C(-57000); PanChitRec.PctMoney = C(-57000); },
         // -57 - 6 premium + 5 add-on
         {11, 5, 443000, 63000, 542, 92, -57000, -58, 63000, 92, 0, 0, -6, 0, 5}},
        {"a card sale under the card rule earns nothing; balance spent and change still count",
         [](AccrualTest& t) {
             // The no-points rule stops the rate points, premium and add-on, but the visit still
             // counts. The amount moves by 34 - 3,000 = -2,966 and the points by 34 - 3 = 31. The
             // lifetime totals gain just the 34.
             t.rules.PosCstCard = 1;
             PanChitRec.PctCard = C(20000);
             t.tender.txtCustJum = S("3,000");     // 3,000 of money, 3 points
             t.tender.ChangeToPointsOn = 1;
             t.tender.lblHabGum = S("57,000");
             t.tender.lblReGum = S("1,234");       // 34 of it as 34 points
         },
         {11, 5, 500034, 117034, 634, 181, -2966, 31, 117034, 181, 34, 34, 0, 0, 0}},
        {"balance held in points",
         [](AccrualTest& t) { t.rules.PosCstPanPrt = 1; t.tender.txtCustJum = S("3,000"); },
         // 68 earned; 30 points spent worth 30,000
         {11, 5, 557000, 147000, 668, 188, 27000, 38, 147000, 188, 0, 0, 6, 0, 5}},
        {"offline nothing is spent",
         [](AccrualTest& t) { PosOnLineMode = 2; t.rules.PosCstPanPrt = 1; t.tender.txtCustJum = S("3,000"); },
         {11, 5, 557000, 177000, 668, 218, 57000, 68, 177000, 218, 0, 0, 6, 0, 5}},
        {"change of a return taken back as points",
         [](AccrualTest& t) {
             // The 80 comes off both sides: -57,000 - 80 = -57,080 of amount, and -57 - 6 + 5 - 80
             // = -138 points, which leaves 12 of the 150.
             PanChitRec.PctHab = C(-57000);
             PanChitRec.PctMoney = C(-57000);
             t.tender.ChangeToPointsOn = 1;
             t.tender.lblHabGum = S("-57,000");
             t.tender.txtPayGum = S("-57,080");
         },
         {11, 5, 442920, 62920, 462, 12, -57080, -138, 62920, 12, -80, -80, -6, 0, 5}},
        {"a re-written credit slip takes its base and points off again",
         [](AccrualTest& t) { t.tender.CreditRepaymentMode = 1; },
         {11, 5, 537000, 157000, 647, 197, 37000, 47, 157000, 197, 0, 0, 6, 0, 5}},
        {"a re-written credit slip on the no-points path counts no visit",
         [](AccrualTest& t) {
             // With both conditions set, the old slip's base and points are not taken off either:
             // each balance stays where it started.
             t.tender.CreditRepaymentMode = 1;
             t.rules.PosCstCard = 1;
             PanChitRec.PctCard = C(57000);
         },
         {10, 4, 500000, 120000, 600, 150, 0, 0, 120000, 150, 0, 0, 0, 0, 0}},
        {"the grade's bonus off",
         [](AccrualTest&) { GradeBonusTable[3].Selt = 0; },
         {11, 5, 557000, 177000, 657, 207, 57000, 57, 177000, 207, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Prepare has to run before the row's change, since it would overwrite it, and again for
        // each row, since the procedure adds to the global customer record.
        Prepare();
        c.set(*this);
        AccruePointsOnline(rules, tender, now);
        ExpectFigures(Now(), c.want, c.name);
        EXPECT_EQ(CurrentCstRec.CcdLpdate, S("20210716")) << c.name << ": the clock's date, not the work date";
    }
}

TEST_F(AccrualTest, CreditSlipReadOnlyWhenItsPointsComeOff)
{
    int reads = 0;
    // Counts its calls through the captured reference, so the test can tell a read that was
    // skipped from one that returned nothing. The base of 1 is a mark to look for afterwards in
    // OldSlipPointBase.
    tender.ReadChitTenderList = [&](Currency& base, Currency&) { ++reads; base = C(1); };
    tender.CreditRepaymentMode = 1;
    PanChitRec.PctOiSang = C(1000);   // still on credit: nothing to take off
    AccruePointsOnline(rules, tender, now);
    EXPECT_EQ(reads, 0);
    tender.CreditRepaymentMode = 1;
    PanChitRec.PctOiSang = C(0);
    // No credit is left on the slip here, so the switch by itself is what keeps the local
    // procedure from reading the old slip.
    rules.PosBnsOisangNot = 1;
    AccruePointsLocal(rules, tender, now);
    EXPECT_EQ(reads, 0);
    rules.PosBnsOisangNot = 0;
    // The repayment mode is not set again before this call, so the read also shows that the local
    // procedure left it standing on the no-points path.
    AccruePointsLocal(rules, tender, now);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(tender.OldSlipPointBase, C(1));
    // An empty reader must end in a PosError once the old slip is needed, not in the standard
    // library's exception for calling an empty function.
    tender.ReadChitTenderList = nullptr;
    EXPECT_THROW(AccruePointsLocal(rules, tender, now), PosError);
}

TEST_F(AccrualTest, SlipWithoutMember)
{
    struct Case {
        const char* name;
        std::function<void(AccrualTest&)> set;
        const char* slipPoints;
    };
    // The slip's points are the rate points plus the goods points, 50 + 12 = 62, with no premium
    // or add-on because there is no grade. A no-points rule or a rate of 0 drops the goods points
    // as well, so those rows expect 0 and not 12.
    const Case cases[] = {
        {"rate points and goods points, no grade bonus",
         [](AccrualTest& t) { t.tender.SaleNoPointAmount = C(7000); t.tender.SaleGoodsPoints = C(12); }, "62"},
        {"a return", [](AccrualTest&) { PanChitRec.PctHab = C(-12345); }, "-13"},
        {"no-points rule", [](AccrualTest& t) { t.rules.PosCstCard = 1; PanChitRec.PctCard = C(100); t.tender.SaleGoodsPoints = C(12); }, "0"},
        {"rate 0", [](AccrualTest& t) { t.rules.PosCstJumsu = 0; t.tender.SaleGoodsPoints = C(12); }, "0"},
        {"rounding by cut", [](AccrualTest& t) { t.rules.RoundingMode = 2; PanChitRec.PctHab = C(12999); }, "12"},
    };
    for (const auto& c : cases) {
        Prepare();
        // Prepare has just filled in the member, so the record is emptied after it. In the other
        // order the case would run with a member.
        ClearCurrentCstRec();
        c.set(*this);
        // A value no row expects, so a 0 in the result proves that the procedure wrote it and did
        // not just leave the field alone.
        tender.SlipPoints = C(999);
        AccruePointsLocal(rules, tender, now);
        EXPECT_EQ(tender.SlipPoints, C(c.slipPoints)) << c.name;
        // Without a member the customer record must stay empty: no visit, no last date, and no
        // premium in the tender list.
        EXPECT_EQ(Now().Tcnt, 0) << c.name;
        EXPECT_EQ(CurrentCstRec.CcdLpdate, QString()) << c.name;
        EXPECT_EQ(PanListRec.PclGum08, Currency()) << c.name;
    }
}

} // namespace

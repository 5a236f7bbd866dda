// The grade bonus without a database: the premium's rounding, the day counter's arithmetic, and
// which grade gets what (the add-on is granted uncounted where nothing is counted).
#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "slips/customer_points.h"
#include "slips/goods_customer_records.h"
#include "slips/grade_bonus.h"
#include "slips/sale_records.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the grade bonus in three table-driven tests, from the pure arithmetic up to the whole
// grant. The first two call GradePremium and NextGradeCounter directly with plain numbers. The
// last calls UpgradeCustomerGrade, which takes its rule from GradeBonusTable and the customer from
// CurrentCstRec, returns the new points total and leaves the premium and the add-on in PanListRec.
// Those records and the two connection states are globals, so each case of that test sets them all
// again before it makes its own change.
TEST(GradeBonus, Premium)
{
    struct Case { int points; int multi; int mode; int premium; };
    // 10% of 57 is 5.7: modes 0 and 1 give 6, mode 2 drops the fraction and gives 5. Negative
    // points mirror this, so mode 2 turns -5.7 into -5 and not -6. The half shows at 5 points (0.5
    // gives 1 or 0), and 150% of 123 is 184.5, cut to 184.
    const Case cases[] = {
        {57, 10, 0, 6},   {57, 10, 1, 6},   {57, 10, 2, 5},
        {-57, 10, 0, -6}, {-57, 10, 1, -6}, {-57, 10, 2, -5},
        {5, 10, 0, 1},    {5, 10, 1, 1},    {5, 10, 2, 0},
        {0, 10, 0, 0},    {123, 150, 2, 184},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GradePremium(int16_t(c.multi), C(c.points), PointRoundingAddFor(int16_t(c.mode))), C(c.premium))
            << c.points << " x " << c.multi << "% mode " << c.mode;
}

TEST(GradeBonus, DayCounter)
{
    // mmddcc written as a number, read back padded to six digits.
    struct Case { const char* name; const char* day; bool found; int stored; int limit; int value; bool reached; };
    // 71501 is 07, 15 and count 01. Reached looks at the count before this grant: with a limit of
    // 2, a stored 71501 still grants and a stored 71502 does not, though the value moves on to
    // 71503. At 99 it must stop, since 71600 would read as day 0716.
    const Case cases[] = {
        {"no row", "0715", false, 0, 2, 71501, false},
        {"never counted", "0715", true, 0, 2, 71501, false},
        {"first grant counted", "0715", true, 71501, 2, 71502, false},
        {"limit reached, still counted", "0715", true, 71502, 2, 71503, true},
        {"the count stops at 99", "0715", true, 71599, 2, 71599, true},
        {"another day starts again", "0715", true, 70703, 2, 71501, false},
        {"the membership registration's 1 is another day", "0715", true, 1, 2, 71501, false},
        {"January: the leading zero comes back", "0107", true, 10702, 3, 10703, false},
        {"a limit of 1", "0107", true, 10701, 1, 10702, true},
    };
    for (const auto& c : cases) {
        const GradeCounterStep s = NextGradeCounter(QString::fromLatin1(c.day), C(c.stored), c.found, int16_t(c.limit));
        EXPECT_EQ(s.Value, c.value) << c.name;
        EXPECT_EQ(s.Reached, c.reached) << c.name;
    }
}

TEST(GradeBonus, WhichGradeGetsWhat)
{
    // PclGum08 and PclGum10 start at 77 to show which the bonus writes.
    struct Case {
        const char* name;
        std::function<void()> set;
        int points;
        int result;
        int gum08;
        int gum10;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"premium and add-on", none, 57, 57 + 6 + 5, 6, 5},
        {"a return: minus premium, plus add-on", none, -57, -57 - 6 + 5, -6, 5},
        {"bonus not on", [] { GradeBonusTable[3].Selt = 2; }, 57, 57, 77, 77},
        {"a grade outside 0 to 4", [] { CurrentCstRec.CcdDegree = 5; }, 57, 57, 77, 77},
        {"another grade's row", [] { CurrentCstRec.CcdDegree = 2; }, 57, 57, 77, 77},
        {"no premium", [] { GradeBonusTable[3].Multi = 0; }, 57, 57 + 5, 77, 5},
        {"no add-on", [] { GradeBonusTable[3].Add = 0; }, 57, 57 + 6, 6, 77},
        {"a limit with the customer server not connected: granted, uncounted",
         [] { GradeBonusTable[3].Cnt = 2; CstServerState = 1; }, 57, 57 + 6 + 5, 6, 5},
        {"a limit offline with the main database's customers: granted, uncounted",
         [] { GradeBonusTable[3].Cnt = 2; PosOnLineMode = 2; }, 57, 57 + 6 + 5, 6, 5},
    };
    for (const auto& c : cases) {
        ClearGradeBonusTable();
        ClearCurrentCstRec();
        ClearPanListRec();
        // In order: bonus on, 10% premium, 5 add-on points, no daily limit.
        GradeBonusTable[3] = {1, 10, 5, 0};
        CurrentCstRec.CcdKey = C(501);
        CurrentCstRec.CcdDegree = 3;
        PosOnLineMode = 1;
        CstServerState = 0;
        PanListRec.PclGum08 = PanListRec.PclGum10 = C(77);
        // Runs after the defaults, because a case changes only what it is about.
        c.set();
        // No database is open: a counted grant would throw.
        EXPECT_EQ(UpgradeCustomerGrade(C(c.points), PointRoundingAddFor(0)), C(c.result)) << c.name;
        EXPECT_EQ(PanListRec.PclGum08, C(c.gum08)) << c.name;
        EXPECT_EQ(PanListRec.PclGum10, C(c.gum10)) << c.name;
    }
}

} // namespace

// Column widths fitted to a list's width: the design when it fits, shrunk in proportion above
// each column's minimum when it does not, the minimums when even they do not fit.
#include "platform/fit_columns.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(FitColumns, ShrinkInProportionAboveTheirMinimums)
{
    struct Case {
        std::vector<int> design, minimum;
        int room;
        std::vector<int> want;
    } cases[] = {
        {{100, 200}, {30, 30}, 300, {100, 200}},        // fits as designed
        {{100, 200}, {30, 30}, 1000, {100, 200}},       // room to spare: no column grows
        {{100, 200}, {20, 20}, 150, {53, 96}},          // 260 over the floor kept 110/260
        {{100, 200}, {90, 20}, 150, {92, 57}},          // the first gives only its 10 over 90
        {{100, 200}, {90, 90}, 150, {90, 90}},          // even the minimums do not fit
        {{40, 200}, {60, 20}, 100, {40, 60}},           // a design under its minimum stays
        {{}, {}, 100, {}},
    };
    for (const Case& c : cases) {
        const std::vector<int> got = platform::FittedWidths(c.design, c.minimum, c.room);
        EXPECT_EQ(got, c.want) << "room " << c.room;
        const int sum = std::accumulate(got.begin(), got.end(), 0);
        const int floor = std::accumulate(c.minimum.begin(), c.minimum.end(), 0);
        EXPECT_TRUE(sum <= c.room || sum <= floor) << "room " << c.room;
    }
}

} // namespace

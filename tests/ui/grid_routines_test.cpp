#include "platform/colors.h"
#include "platform/grid.h"
#include "ui/grid_routines.h"

#include <gtest/gtest.h>

using platform::SpreadGrid;

TEST(ClearGrid, EmptiesUnlocksWhitensAndPutsTheCursorHome)
{
    SpreadGrid g;
    g.setMaxCols(8);
    g.setMaxRows(150);
    g.setNumberCell(3, Currency::fromInt(-9999), Currency::fromInt(9999), 0, true);
    g.setCol(8);
    g.setColHidden(true);
    // A priced line: locked code and name, coloured amount, cursor on the quantity of row 40.
    for (int r : {1, 40, 150}) {
        GridSet(g, r, 1, QStringLiteral("8801234567890"));
        GridSet(g, r, 3, QStringLiteral("2"));
        GridSet(g, r, 8, QStringLiteral("17"));
        g.setRow(r);
        for (int c : {1, 2, 5}) {
            g.setCol(c);
            g.setLock(true);
            g.setBackColor(0x0080FFFF);
        }
    }
    g.setRow(40);
    g.setCol(3);
    g.setAction(SpreadGrid::ActionActiveCell);

    ClearGrid(g);

    EXPECT_EQ(g.maxRows(), 150);
    EXPECT_EQ(g.maxCols(), 8);
    EXPECT_EQ(g.activeRow(), 1);
    EXPECT_EQ(g.activeCol(), 1);
    g.setCol(8);
    EXPECT_TRUE(g.colHidden()) << "column settings stay";
    for (int r = 1; r <= 150; ++r)
        for (int c = 1; c <= 8; ++c) {
            ASSERT_EQ(GridGet(g, r, c), QString()) << r << "," << c;
            ASSERT_FALSE(g.lock()) << r << "," << c;
            ASSERT_EQ(g.backColor(), platform::kWinWhite) << r << "," << c;
        }
    // The number cell is still a number cell.
    GridSet(g, 1, 3, QStringLiteral("1234"));
    EXPECT_EQ(g.text(), u"1,234");
}

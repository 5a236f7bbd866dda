#include "platform/colors.h"
#include "platform/grid.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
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

namespace {

// The first cell that a clear did not leave empty (value and shown text), unlocked and
// editable, and white; an open editor; or "" when the whole grid is clear.
std::string NotCleared(SpreadGrid& g)
{
    if (g.isEditing())
        return "an editor is open";
    for (int r = 1; r <= g.maxRows(); ++r)
        for (int c = 1; c <= g.maxCols(); ++c) {
            const QTableWidgetItem* it = g.item(r - 1, c - 1);
            g.setRow(r);
            g.setCol(c);
            const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
            if (!GridGet(g, r, c).isEmpty() || (it && !it->text().isEmpty()))
                return "text" + at;
            if (g.lock() || (it && !(it->flags() & Qt::ItemIsEditable)))
                return "lock" + at;
            if (g.backColor() != platform::kWinWhite || !it || it->background() != QBrush(platform::WinColor(platform::kWinWhite)))
                return "colour" + at;
        }
    return {};
}

// Types into the cell as the cashier does: the cell's editor opens holding the text.
void TypeInto(SpreadGrid& g, int row, int col, const char* text)
{
    g.resize(600, 300);
    g.show();
    QApplication::setActiveWindow(&g);
    g.activateWindow();
    g.setFocus();
    g.setRow(row);
    g.setCol(col);
    g.setAction(SpreadGrid::ActionActiveCell);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    ASSERT_TRUE(WaitFor([&] { return g.hasFocus(); }));
    for (const char* p = text; *p; ++p)
        QTest::keyClick(QApplication::focusWidget(), *p);
    ASSERT_TRUE(g.isEditing());
}

} // namespace

// A clear passes over the rows that nothing reached since the last one; whatever reached a row,
// through the grid or past it, the row is cleared as a whole-grid clear leaves it.
TEST(ClearGrid, ClearsWhateverChangedSinceTheLastClear)
{
    struct Case {
        const char* name;
        std::function<void(SpreadGrid&)> change;
    };
    const Case cases[] = {
        {"nothing", [](SpreadGrid&) {}},
        {"a value on the last row", [](SpreadGrid& g) { GridSet(g, 150, 4, QStringLiteral("7")); }},
        {"a lock", [](SpreadGrid& g) { g.setRow(120); g.setCol(5); g.setLock(true); }},
        {"a colour", [](SpreadGrid& g) { g.setRow(90); g.setCol(2); g.setBackColor(0x0080FFFF); }},
        {"a row deleted under a filled one",
         [](SpreadGrid& g) {
             GridSet(g, 3, 1, QStringLiteral("a"));
             g.setRow(2);
             g.setAction(SpreadGrid::ActionDeleteRow);
         }},
        {"rows added under a locked column",
         [](SpreadGrid& g) {
             g.setRow(-1);
             g.setCol(2);
             g.setLock(true);
             g.setMaxRows(160);
         }},
        {"an item put in past the grid", [](SpreadGrid& g) { g.setItem(139, 2, new QTableWidgetItem(QStringLiteral("y"))); }},
        {"flags set past the grid", [](SpreadGrid& g) { g.item(129, 5)->setFlags(Qt::ItemIsEnabled); }},
        {"an editor holding typed text", [](SpreadGrid& g) { TypeInto(g, 60, 1, "12"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid g;
        g.setMaxCols(8);
        g.setMaxRows(150);
        g.setNumberCell(3, Currency::fromInt(-9999), Currency::fromInt(9999), 0, true);
        for (int r : {1, 2, 3}) {
            GridSet(g, r, 1, QStringLiteral("880123456789%1").arg(r));
            g.setRow(r);
            g.setCol(2);
            g.setLock(true);
            g.setBackColor(0x0080FFFF);
        }
        ClearGrid(g);
        ASSERT_EQ(NotCleared(g), "");
        EXPECT_EQ(g.rowsChangedSinceClear(), 0);

        c.change(g);
        if (HasFatalFailure())
            return;
        ClearGrid(g);
        // The block properties as a whole-grid clear leaves them.
        EXPECT_EQ(g.Row2(), g.maxRows());
        EXPECT_EQ(g.Col2(), 2);
        EXPECT_FALSE(g.blockMode());
        EXPECT_EQ(NotCleared(g), "");
        EXPECT_EQ(g.activeRow(), 1);
        EXPECT_EQ(g.activeCol(), 1);
        // The number cell is still a number cell.
        GridSet(g, 1, 3, QStringLiteral("1234"));
        g.setRow(1);
        g.setCol(3);
        EXPECT_EQ(g.text(), u"1,234");
    }
}

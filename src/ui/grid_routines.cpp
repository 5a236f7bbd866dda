/*
 * Reads, writes, clears, locks and sorts a spreadsheet grid and sends one of its rows to the
 * customer display. The grid is driven through its own state: a current row and column, and a
 * block reaching to a second row and column that counts while block mode is on. The routines
 * therefore move the current cell as they work, and a caller that depends on it must set it again.
 * Sorting reads its keys through GridGet but moves the cells as table items, whose indexes start
 * at 0 instead of 1.
 */
#include "ui/grid_routines.h"

#include "core/money_ops.h"
#include "core/settings.h"
#include "core/values.h"
#include "devices/comm_port.h"
#include "devices/customer_display.h"
#include "platform/colors.h"
#include "platform/grid.h"

#include <algorithm>

using platform::SpreadGrid;

QString GridGet(SpreadGrid& grid, int row, int col)
{
    grid.setRow(row);
    grid.setCol(col);
    return grid.value().trimmed();
}

QString GridSet(SpreadGrid& grid, int row, int col, const QString& text)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setValue(text);
    return QString();
}

void ClearGrid(SpreadGrid& grid)
{
    // Rows that no change has reached since the last clear are clear already: passed over (a sale
    // fills a few of the 150 rows, and every cell of a block costs its checks).
    const int rows = std::min(grid.maxRows(), grid.rowsChangedSinceClear());
    // With 150 rows and changes only down to row 4, the block is rows 1 to 4; with none changed it
    // is skipped. The second test lets a grid without rows through as well.
    if (rows > 0 || rows == grid.maxRows()) {
        grid.setRow(1);
        grid.setRow2(rows);
        grid.setCol(1);
        grid.setCol2(grid.maxCols());
        grid.setBlockMode(true);
        grid.setAction(SpreadGrid::ActionClearText);
        grid.setLock(false);
        grid.setBackColor(platform::kWinWhite);
        grid.setBlockMode(false);

        grid.setRow(1);
        grid.setRow2(rows);
        grid.setCol(1);
        grid.setCol2(2);
        grid.setBlockMode(true);
        grid.setLock(false);
        grid.setBlockMode(false);
    }
    // Marked after the writes above, so that they belong to this clear and not to the changes the
    // next one looks for.
    grid.markCleared();
    // The block as the whole-grid clear leaves it.
    grid.setRow2(grid.maxRows());
    grid.setCol2(2);

    grid.setRow(1);
    grid.setCol(1);
    // A grid without rows or columns has no cell 1,1 to make active.
    if (grid.maxRows() > 0 && grid.maxCols() > 0)
        grid.setAction(SpreadGrid::ActionActiveCell);
}

void DisplayLines(platform::CommPort& port, platform::SpreadGrid& grid, int row)
{
    const auto sends = [&] {
        const int model = PosSettings.giSetDisp;
        // Decided before any cell is read, so for a display that shows no lines the grid's current
        // cell stays put; otherwise it ends on column 5 of the row.
        if (!DisplayShowsLines(model))
            return std::vector<QByteArray>{};
        const QString name = StrNz(GridGet(grid, row, 2));
        const QString qty = CurNz(GridGet(grid, row, 3)).toString();
        const QString price = FmtMoney(CurNz(GridGet(grid, row, 4)), 0);
        const QString amount = FmtMoney(CurNz(GridGet(grid, row, 5)), 0);
        return DisplayLinesSends(model, name, qty, price, amount);
    }();
    // One write: each write waits until the port has taken it, and this runs after every key.
    QByteArray all;
    for (const QByteArray& s : sends)
        all += s;
    if (!all.isEmpty())
        port.output(all);
}

void LockGrid(SpreadGrid& grid)
{
    // -1 stands for all rows and all columns instead of one cell, which is how rows added later
    // come out locked too.
    grid.setRow(-1);
    grid.setRow2(-1);
    grid.setCol(-1);
    grid.setCol2(-1);
    grid.setBlockMode(true);
    grid.setLock(true);
    grid.setBlockMode(false);
    grid.setRow(1);
    grid.setCol(1);
}

namespace {

bool PlainNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && !text.trimmed().isEmpty();
}

// As numbers "9" comes before "10"; if either side is no plain number, both are compared as text.
int CompareCells(const QString& a, const QString& b)
{
    double x = 0;
    double y = 0;
    if (PlainNumber(a, x) && PlainNumber(b, y))
        return x < y ? -1 : x > y ? 1 : 0;
    return CompareSortText(a.trimmed(), b.trimmed());
}

} // namespace

void SortGridRows(SpreadGrid& grid, const std::vector<int>& keyCols)
{
    const int rows = grid.maxRows();
    const int cols = grid.maxCols();
    if (rows < 2)
        return;
    // All keys are read once up front, so the comparison below works on copies and does not move
    // the grid's current cell. Grid row r is kept at index r - 1.
    std::vector<std::vector<QString>> keys(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r)
        for (int c : keyCols)
            keys[std::size_t(r - 1)].push_back(GridGet(grid, r, c));
    std::vector<int> order(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        order[std::size_t(i)] = i;
    // Sorts row indexes, not rows: order[r] becomes the old index of the row that belongs at r.
    // Keys 30, 10, 20 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& ka = keys[std::size_t(a)];
        const auto& kb = keys[std::size_t(b)];
        for (std::size_t k = 0; k < ka.size(); ++k)
            if (const int d = CompareCells(ka[k], kb[k]); d != 0)
                return d < 0;
        return false;
    });
    // The cells move whole, with their colours, fonts and locks.
    std::vector<std::vector<QTableWidgetItem*>> items(static_cast<std::size_t>(rows),
                                                      std::vector<QTableWidgetItem*>(static_cast<std::size_t>(cols)));
    // Every item is taken out before one is put back: takeItem hands over ownership without
    // deleting, whereas setItem deletes an item still sitting in the target cell.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            items[std::size_t(r)][std::size_t(c)] = grid.takeItem(r, c);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (QTableWidgetItem* it = items[std::size_t(order[std::size_t(r)])][std::size_t(c)])
                grid.setItem(r, c, it);
}

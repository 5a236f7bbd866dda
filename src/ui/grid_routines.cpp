#include "ui/grid_routines.h"

#include "core/settings.h"
#include "core/values.h"
#include "devices/comm_port.h"
#include "devices/customer_display.h"
#include "platform/colors.h"
#include "platform/grid.h"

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
    grid.markCleared();
    // The block as the whole-grid clear leaves it.
    grid.setRow2(grid.maxRows());
    grid.setCol2(2);

    grid.setRow(1);
    grid.setCol(1);
    if (grid.maxRows() > 0 && grid.maxCols() > 0)
        grid.setAction(SpreadGrid::ActionActiveCell);
}

void DisplayLines(platform::CommPort& port, platform::SpreadGrid& grid, int row)
{
    const auto sends = [&] {
        const int model = PosSettings.giSetDisp;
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

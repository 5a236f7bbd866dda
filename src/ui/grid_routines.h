#pragma once
// Reading and writing one cell of a spreadsheet grid, and clearing a whole grid. Errors of the
// grid (a cell outside it) reach the caller as PosError.
#include <QString>
#include <vector>

namespace platform {
class CommPort;
class SpreadGrid;
}

// Sets the grid's current cell and returns its value trimmed; the current cell stays there.
QString GridGet(platform::SpreadGrid& grid, int row, int col);
// Sets the grid's current cell and writes the text as its value; always returns the empty text.
QString GridSet(platform::SpreadGrid& grid, int row, int col, const QString& text);
// Empties every cell, unlocks them and paints them white; the cursor goes to row 1, column 1.
// The row and column counts stay.
void ClearGrid(platform::SpreadGrid& grid);

// Shows sales grid row `row` (name column 2, quantity 3, price 4, amount 5) on the customer pole
// display. Port errors reach the caller.
void DisplayLines(platform::CommPort& port, platform::SpreadGrid& grid, int row);

// Every cell read-only, also those of rows added later (the list windows' grids).
void LockGrid(platform::SpreadGrid& grid);

// Sorts rows 1 to MaxRows ascending on the key columns, the first deciding first; rows keep their
// colours and marks. Cells that both read as plain numbers compare as numbers, others in the
// lookups' sort order (CompareSortText). Equal rows keep their order.
void SortGridRows(platform::SpreadGrid& grid, const std::vector<int>& keyCols);

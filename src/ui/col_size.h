#pragma once
// Saved column widths of the lookup windows' grids, per login and grid name (table ColSize on
// MainConn). Widths are kept in the grid's character units, joined by one blank.
#include <QString>

namespace platform {
class SpreadGrid;
}

// Puts the login's stored widths back on the grid, only when their count equals the grid's
// column count; otherwise the grid keeps its designed widths. A failed read leaves them too.
void LoadColSize(platform::SpreadGrid& grid, const QString& name);
// Replaces the login's stored row with the grid's present widths in one transaction; a failure
// rolls back and keeps the old row, without a message. A grid whose widths follow its texts keeps
// the widths the cashier set and the design for the rest: a width fitted to one list's texts,
// taken back at the next open as the cashier's, would cut the next list's longer names.
void SaveColSize(platform::SpreadGrid& grid, const QString& name);

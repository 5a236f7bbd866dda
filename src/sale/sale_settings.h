#pragma once
// The store settings (registry) a sale reads, read once per sale: the first line of a sale takes
// a fresh snapshot, the lines after it and the commit answer from it, and a grid left without
// lines (the sale committed, held or cleared) ends it, so a change made in the back office counts
// from the next sale.
namespace platform {
class SpreadGrid;
}

// Before a line is entered.
void KeepSaleSettings(platform::SpreadGrid& grid);
// After a key event of the sales grid.
void EndSaleSettingsWhenEmpty(platform::SpreadGrid& grid);

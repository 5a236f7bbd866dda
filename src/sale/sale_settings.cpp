/*
 * Takes a new registry snapshot unless one is already kept for a grid with lines, and drops it
 * once the grid is empty.
 */
#include "sale/sale_settings.h"

#include "db/db_settings.h"
#include "sale/sale_grid.h"

void KeepSaleSettings(platform::SpreadGrid& grid)
{
    if (RegistrySnapshotKept() && GridHasLines(grid) != 0)
        return;
    DropRegistrySnapshot();
    KeepRegistrySnapshot();
}

void EndSaleSettingsWhenEmpty(platform::SpreadGrid& grid)
{
    if (RegistrySnapshotKept() && GridHasLines(grid) == 0)
        DropRegistrySnapshot();
}

#include "sale/sale_grid.h"

#include "core/values.h"
#include "platform/grid.h"
#include "ui/grid_routines.h"

namespace {
bool HoldsGoods(platform::SpreadGrid& grid, int row)
{
    return !CurNz(GridGet(grid, row, ColGoodsKey)).isZero();
}
} // namespace

int16_t GridHasLines(platform::SpreadGrid& grid)
{
    for (int row = 1; row <= kSaleGridRows && row <= grid.maxRows(); ++row)
        if (HoldsGoods(grid, row))
            return 1;
    return 0;
}

int32_t FirstFreeRow(platform::SpreadGrid& grid)
{
    for (int row = 1; row <= kSaleGridRows && row <= grid.maxRows(); ++row)
        if (!HoldsGoods(grid, row))
            return row;
    return 0;
}

void SetGridCell(platform::SpreadGrid& grid, int row, int col, int action)
{
    grid.setRow(row);
    grid.setCol(col);
    grid.setAction(action);
}

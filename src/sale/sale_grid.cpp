// unity: alone
#include "sale/sale_grid.h"

#include "core/values.h"
#include "platform/grid.h"
#include "ui/grid_routines.h"

#include <algorithm>
#include <vector>

namespace {

// Whether each row holds goods, kept until a cell of the row changes (the grid's model reports
// every change of a cell; rows moved, added or removed drop everything): every scan looks for the
// first free row and every key asks whether the sale has lines.
class GoodsRows : public QObject {
public:
    explicit GoodsRows(platform::SpreadGrid& grid) : QObject(&grid)
    {
        platform::WatchRowChanges(
            grid.model(), this,
            [this](int first, int last) {
                for (int r = first; r <= last && std::size_t(r) < rows.size(); ++r)
                    rows[std::size_t(r)] = kUnknown;
            },
            [this] { std::fill(rows.begin(), rows.end(), kUnknown); });
    }
    static GoodsRows& of(platform::SpreadGrid& grid) { return platform::GridCompanion<GoodsRows>(grid); }
    static constexpr signed char kUnknown = -1;
    std::vector<signed char> rows;   // by 0-based row: -1 not read, 0 no goods, 1 goods
};

bool HoldsGoods(platform::SpreadGrid& grid, int row)
{
    // An open editor shows text the model does not hold yet: read it as it stands.
    if (grid.isEditing())
        return !CurNz(GridGet(grid, row, ColGoodsKey)).isZero();
    GoodsRows& c = GoodsRows::of(grid);
    if (c.rows.size() != std::size_t(grid.maxRows()))
        c.rows.assign(std::size_t(grid.maxRows()), GoodsRows::kUnknown);
    signed char& known = c.rows[std::size_t(row - 1)];
    if (known == GoodsRows::kUnknown)
        known = CurNz(GridGet(grid, row, ColGoodsKey)).isZero() ? 0 : 1;
    return known == 1;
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

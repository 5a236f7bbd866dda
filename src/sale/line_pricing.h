#pragma once
// Pricing one grid line from the current goods (GdsCodeRec, GdsLookupResult): code, name,
// quantity and hidden attributes, flag letters with their cell colours, locks, unit price and
// amount; and the recalculation of a line after the cashier changed its quantity, price or amount.
#include "core/currency.h"
#include "screen/screen_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform { class SpreadGrid; }

inline constexpr uint32_t kFlagCellColor = 0x0080FFFF;    // light yellow
inline constexpr uint32_t kBonusCellColor = 0x00FFC0FF;   // pink

// The flag letters of a line (T M C X B % O, in that order) and the cells they colour.
struct LineFlagsResult {
    QString letters;
    std::vector<std::pair<int, uint32_t>> colours;   // column, back colour
};
LineFlagsResult LineFlags(int16_t tax, Currency bundleNo, Currency linkKey, int16_t pSel3, int16_t bonusPoints,
                          bool oneMoa);

// Prices row `row` (1..150) for the goods in GdsCodeRec. price: a unit price the caller knows (a
// scale barcode's), or 0 for the pricing rules. With a unit price the cursor goes to the next
// row's code cell and CurrentBundleNo takes the goods' bundle number; without one it goes to this
// row's price cell. Errors reach the caller.
void PriceLine(platform::SpreadGrid& grid, int row, Currency price);
// A goods line's code and name as the grid shows them (ShownGoodsCode, ShownGoodsName) live
// with the screen's state: the membership report shows them too.

// Back colour of one cell, or its text colour when fore is not 0. The grid's current cell stays
// there; the cursor does not move.
void SetCellColor(platform::SpreadGrid& grid, int row, int col, uint32_t colour, int16_t fore);
void LockCell(platform::SpreadGrid& grid, int row, int col, bool locked);

// Quantity of a new line of the current goods when they are free goods (GcdSel1 9): negative,
// from the units of the goods they come with and the free lines already in the grid; 0 outside
// the goods' sale window.
Currency FreeGoodsQuantity(platform::SpreadGrid& grid);

// Recomputes a line: mode 0 a quantity typed into the next row's code cell (quantity not 0),
// mode 1 Enter in the quantity or price cell, mode 2 Enter in the amount cell (the unit price
// follows the amount). A free-goods line only moves the cursor. Errors reach the caller.
void RecalcLine(platform::SpreadGrid& grid, int row, Currency quantity, Currency mode);

// Tests put their own pricing rules in place of ApplySpecialPrices; an empty function restores them.
using UnitPriceFn = std::function<Currency(platform::SpreadGrid& grid, int row)>;
void SetSpecialPricesOverride(UnitPriceFn fn);

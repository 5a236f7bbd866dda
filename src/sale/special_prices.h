#pragma once
// What a goods item costs on this sale: the store's sale period and the goods' timed offers by
// price level.
#include "core/currency.h"

#include <cstdint>

namespace platform { class SpreadGrid; }
struct GdsCodeRow;

// The unit price of the goods in GdsCodeRec for grid row `row`; writes columns 20 and 21 of the
// row. Query failures reach the caller.
Currency ApplySpecialPrices(platform::SpreadGrid& grid, int row);

// Who may have an offer, by its (first, second) pair: (0, 0) everybody; (1, g) with g 0 to 4 a
// chosen customer (key not 0) of grade g or more; any other pair nobody.
bool LevelCodePasses(int32_t first, int32_t second, Currency customerKey, int32_t grade);
// The same pair test without a customer: (0, 0) or (1, 0..4).
bool LevelCodeValid(int32_t first, int32_t second);

// The unit price at a price level (the list index of the price-level chooser) from the base price
// p (after the period and the offer); accountPrice is the account's remembered price. A level
// outside 0 to 7 (no selection) gives p.
Currency PriceForLevel(int32_t level, Currency p, const GdsCodeRow& goods, Currency accountPrice);

// The base price of the goods before offers and levels: price B inside the sale period (when not
// 0), else the regular price.
Currency BasePrice(const GdsCodeRow& goods, bool inSalePeriod);

// The current time of day as the number hhmm.
int32_t ClockHhmm();

#pragma once
// What a goods item costs on this sale: the store's sale period and the goods' timed offers by
// price level.
#include "core/currency.h"

namespace platform { class SpreadGrid; }

// The unit price of the goods in GdsCodeRec for grid row `row`; writes columns 20 and 21 of the
// row. Query failures reach the caller.
Currency ApplySpecialPrices(platform::SpreadGrid& grid, int row);

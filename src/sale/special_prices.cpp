#include "sale/special_prices.h"

// Placeholder until the pricing rules are built: no price, the cashier types it.
Currency ApplySpecialPrices(platform::SpreadGrid&, int) { return Currency(); }

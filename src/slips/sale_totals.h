#pragma once
// Figures of the sale in progress that the tender window shows.
#include "core/currency.h"

// The sale's quantity total, set before the tender window opens.
extern Currency SaleQuantityTotal;

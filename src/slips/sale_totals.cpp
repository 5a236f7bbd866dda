#include "slips/sale_totals.h"

Currency SaleQuantityTotal;

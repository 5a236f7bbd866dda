/*
 * Defines a global Currency that keeps its value between calls until assigned.
 */
#include "sale/sale_totals.h"

Currency SaleQuantityTotal;

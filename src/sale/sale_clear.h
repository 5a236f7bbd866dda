#pragma once
// Resetting what a sale in progress has gathered. ClearSale ends the sale: held-sale records,
// current goods, card result, grid, slip-kind marks, discount and price level, customer.
// ClearHoldState forgets only where the sale came from (hold, delivery hold, card approval,
// credit repayment) and the customer, and leaves the grid alone. Neither traps errors.
// ClearSaleRecordsInOrder, the records a finished sale leaves, is in screen/written_sale.h.
#include "screen/written_sale.h"

class frmMain;

void ClearSale(frmMain& w);
void ClearHoldState(frmMain& w);

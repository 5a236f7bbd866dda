#pragma once
// Resetting what a sale in progress has gathered. ClearSale ends the sale: held-sale records,
// current goods, card result, grid, slip-kind marks, discount and price level, customer.
// ClearHoldState forgets only where the sale came from (hold, delivery hold, card approval,
// credit repayment) and the customer, and leaves the grid alone. Neither traps errors.
class frmMain;

void ClearSale(frmMain& w);
void ClearHoldState(frmMain& w);
// The records a paid or finished sale leaves behind, in the order the commit clears them: the
// sale and its copies, held and delivery records, lists, customer, goods, money slip, card
// result, the points-excluded and cash-receipt amounts.
void ClearSaleRecordsInOrder();

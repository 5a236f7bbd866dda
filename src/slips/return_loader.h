#pragma once
// The reversal pass of a modify job: the recalled written slip (RecalledSlip) read back from the
// month tables of its own date on MainConn into the current-sale records, dated with the work
// date, without a slip number, with its account, customer and card data, amounts and quantities
// negated. Failed queries and a slip of more than 150 lines reach the caller as PosError.
void LoadReturnChit();

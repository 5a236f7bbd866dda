#pragma once
// The reversal pass of a modify job: the recalled written slip (RecalledSlip) read back from the
// month tables of its own date on MainConn into the current-sale records, dated with the work
// date, without a slip number, with its account, customer and card data, amounts and quantities
// negated; the slip as stored goes into ReturnedSlip (slip_reversal.h). Failed queries and a slip of more than 150 lines reach the caller as PosError.
void LoadReturnChit();

#pragma once
// The hand-over of filled sale records to the tender window, and the end of a modify job: the
// recalled slip brought back negated and taken through the tender window as a reversal, then the
// screen reset for the next customer.
#include <cstdint>

class frmMain;

// SalePaidFlag 0; unless the store's "PosMultiCardDanSelt" is set, the tender window; a paid sale
// of a modify job goes on to FinishModifyJob. The grid gets the focus back.
void ChargeSale(frmMain& w);

// The reversal pass (work mode 2) and the reset, which runs also when the reversal cannot be
// loaded (the error is shown). When a rewritten sale was paid but its reversal
// was not saved, the cashier is told which slip to cancel again and the daily log records it.
void FinishModifyJob(frmMain& w);

// The finished sale's customer and account labels cleared and the payment marks white again, as
// the next customer's sale starts.
void ClearCustomerMarks(frmMain& w);

// Daily-log code of a modify job whose reversal was not saved.
inline constexpr int16_t kLogCodeReversalUnsaved = 501;

#pragma once
// The checks phase of the commit (sale_commit.cpp runs it): the boxes into the records, the
// untouched sale, the card reconciliation, the customer read again, the usable amounts, the
// customer-money refusals and the received check.
#include "core/currency.h"

class QLineEdit;
class frmCash;

// passed false: a check refused the sale and showed its message; nothing is written, and focus
// (when set) is the box the cashier corrects.
struct CheckVerdict {
    bool passed = false;
    QLineEdit* focus = nullptr;
};
// pointsUsed is the run's points money used.
CheckVerdict RunCommitChecks(frmCash& w, Currency cardAmount, Currency& pointsUsed);

// A return of a sale whose cash receipt is issued, with no cancellation of that receipt held for
// it: stored, the money would go back while the receipt stays issued at the tax office. The
// cashier is told that the return is not stored.
bool ReceiptOfReturnNotCancelled();
void TellReceiptNotCancelled();
// How many times the cashier was told so in this process (a caller tells it once).
int ReceiptNotCancelledTold();

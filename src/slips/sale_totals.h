#pragma once
// Figures of the sale in progress that the tender window shows, and the marks the payment windows
// leave for the sales screen and the customer display.
#include "core/currency.h"

#include <cstdint>

// The sale's quantity total, set before the tender window opens.
extern Currency SaleQuantityTotal;

// 0 while a payment is open; the commit sets 1 once the sale was paid and written.
extern int16_t SalePaidFlag;

// 1 while the window is open: the tender window, the card approval, the card cancellation and the
// cash-receipt dialog. The customer display reads them.
struct PaymentWindowMarksRec {
    int16_t TenderWindowOpen = 0;
    int16_t CardApprovalOpen = 0;
    int16_t CardCancelOpen = 0;
    int16_t CashReceiptOpen = 0;
};
extern PaymentWindowMarksRec PaymentWindowMarks;
void ClearPaymentWindowMarks();

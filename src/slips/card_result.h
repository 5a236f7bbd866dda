#pragma once
// The result of the last card approval, manual card record or card cancellation, with the two
// card-slip message lines and the approved flag beside it.
#include "core/currency.h"

#include <QString>
#include <cstdint>

struct CardApprovalResultRec {
    QString IssuerName;      // issuer name from the network
    QString AcquirerCode;    // card company code, 4 digits
    QString AcquirerName;
    QString CardNo;          // at most 16 characters as the network returns it
    QString CardExpiry;      // 4 characters, "0000" where the network gives none
    Currency ApprovedAmount;
    int16_t Instalments = 0; // months, 0 = lump sum
    QString ApprovalNo;
    QString ApprovalDate;    // yymmdd on the KICC and NICE paths
    QString MerchantNo;
};
extern CardApprovalResultRec CardApprovalResult;
extern QString SlipMessage1;
extern QString SlipMessage2;
// 0 while the approval dialog is open, 1 once it has approved.
extern int16_t CardApproved;

// The amount the cash-receipt dialog starts from.
extern Currency CashReceiptAmount;
// 1 while the cash-receipt dialog runs for a receipt without a sale (the grid's code 7777).
extern int16_t CashReceiptAlone;

// Blanks every field of CardApprovalResult; the message lines and CardApproved stay.
void ClearCardResult();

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

// Blanks every field of CardApprovalResult; the message lines and CardApproved stay.
void ClearCardResult();

// A sale whose card or cash-receipt approval the approve-everything simulator gave carries this
// in PclSss5; its receipts, the card window and CardLog show kSimulatedApprovalLine.
inline constexpr int16_t kSimulatedApprovalMark = 1;
inline const QString kSimulatedApprovalLine = QStringLiteral("*** 테스트 승인 ***");
// The back colour of a simulated approval's marks on the windows (Windows colour number: red).
inline constexpr uint32_t kSimulatedBack = 0x000000FF;

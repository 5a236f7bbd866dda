/*
 * Holds the shared approval state; clearing assigns a fresh record, putting Instalments at 0.
 */
#include "slips/card_result.h"

CardApprovalResultRec CardApprovalResult;
QString SlipMessage1;
QString SlipMessage2;
int16_t CardApproved = 0;
Currency CashReceiptAmount;
int16_t CashReceiptAlone = 0;

void ClearCardResult()
{
    CardApprovalResult = CardApprovalResultRec{};
}

/*
 * Defines the process-wide tender values and the one routine that resets them, so a value added
 * here needs its line there too.
 */
#include "slips/tender_values.h"

int16_t SalePaidFlag = 0;
int16_t PrintOnOffAnswer = 0;
CollectedCreditSlipRec CollectedCreditSlip;
std::array<Currency, kMirrorSlots> TenderMirror{};
Currency CashReceiptAmount;
int16_t CashReceiptAlone = 0;
CashReceiptPrintInfoRec CashReceiptPrintInfo;
int16_t OiReturnMode = 0;
int16_t CardKeyBusy = 0;
int16_t CashReceiptKeyBusy = 0;

void ClearTenderValues()
{
    SalePaidFlag = 0;
    // Zero also removes kTenderLoadedMark (-99), so the window no longer reads as payable.
    PrintOnOffAnswer = 0;
    CollectedCreditSlip = CollectedCreditSlipRec{};
    TenderMirror.fill(Currency());
    CashReceiptAmount = Currency();
    CashReceiptAlone = 0;
    CashReceiptPrintInfo = CashReceiptPrintInfoRec{};
    OiReturnMode = 0;
    CardKeyBusy = 0;
    CashReceiptKeyBusy = 0;
}

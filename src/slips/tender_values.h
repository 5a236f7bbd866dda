#pragma once
// Process-wide values around the tender window: the paid flag and the load marker the sales
// screen and the commit read, the credit slip being collected, the copies the customer display
// shows, the cash-receipt hand-over and the re-entry guards of the window's long keys.
#include "core/currency.h"

#include <QString>
#include <array>
#include <cstdint>

// 0 before the tender window opens; the commit sets 1 after a written sale.
extern int16_t SalePaidFlag;
// The answer of the print question (1 print, 0 not); -99 while the tender window is loaded and
// payable.
extern int16_t PrintOnOffAnswer;
constexpr int16_t kTenderLoadedMark = -99;

// The credit-sale slip being collected (flag 1 and its number), 0 and 0 otherwise.
struct CollectedCreditSlipRec {
    int16_t Flag = 0;
    int32_t ChtNo = 0;
};
extern CollectedCreditSlipRec CollectedCreditSlip;

// The tender window as the customer display copies it, slot by slot.
enum TenderMirrorSlot : int {
    kMirrorDue, kMirrorReceived, kMirrorCash, kMirrorCard, kMirrorCompanyUse, kMirrorCredit,
    kMirrorOwnGift, kMirrorOtherGift, kMirrorCustomer, kMirrorUsableMoney, kMirrorUsablePoints,
    kMirrorDiscount, kMirrorChange, kMirrorSlots
};
extern std::array<Currency, kMirrorSlots> TenderMirror;

// The amount handed to the cash receipt dialog; 0 when the tender window closes.
extern Currency CashReceiptAmount;
// 1 while the cash-receipt dialog runs for a receipt without a sale (the grid's code 7777).
extern int16_t CashReceiptAlone;
// Identity and approval number of an issued cash receipt, for the sale's receipt.
struct CashReceiptPrintInfoRec {
    QString IdNo;
    QString ApprovalNo;
};
extern CashReceiptPrintInfoRec CashReceiptPrintInfo;

// 1 while a card dialog is opened for the collection of credit accounts, 0 from the tender window.
extern int16_t OiReturnMode;

// 1 while the tender window's card key (F3) and cash-receipt key (M) run.
extern int16_t CardKeyBusy;
extern int16_t CashReceiptKeyBusy;

// Everything above back to its start.
void ClearTenderValues();

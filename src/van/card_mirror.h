#pragma once
// What the card and cash receipt dialogs copy for the customer display while they are open, and the Esc latch the
// approval and cancellation dialogs share. The card number is only ever copied masked.
#include "core/currency.h"

#include <QString>
#include <cstdint>

struct CardMirrorRec {
    QString CardNo;          // masked: the customer display never shows a clear number or track
    QString Instalments;
    Currency Amount;
    QString ApprovalNo;
    QString CardName;
    QString ApprovalDate;
    QString ApprovedMark;
    QString Spare;
    QString IssuerCode;
    QString IssuerName;
    QString AcquirerCode;
    QString AcquirerName;
    QString MerchantNo;
    QString ResultText;
};
extern CardMirrorRec CardMirror;
void ClearCardMirror();

// What the second monitor shows of the cash receipt dialog while PaymentWindowMarks.CashReceiptOpen
// is 1.
struct CashReceiptMirrorRec {
    QString IdNo;
    Currency Amount;
    QString CancelNo;
    QString CancelDate;
    int16_t Business = 0;
};
extern CashReceiptMirrorRec CashReceiptMirror;

// 0 when a card dialog loads, 1 after its first Esc: a second Esc does nothing.
extern int16_t CardEscLatch;

#pragma once
// How many copies a receipt prints, and which copy each is: pass 1 is the store's copy with the
// card signature field, pass 2 the customer's copy.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <vector>

struct ReceiptCopyInputs {
    Currency trsKey;          // PctTrsKey: 0 without a partner
    Currency partnerNo;       // the partner's number (88000 is the walk-in account)
    Currency card;            // PctCard
    Currency credit;          // PctOiSang
    QString cardNo;           // PctCardNo
    QString approvalNo;       // PctCmitNo
    int16_t signedOnPad = 0;  // PclSss2: 1 when the card holder signed on the sign pad
    int32_t posCardCnt = 0;   // "PosCardCnt": 1 one copy for a signed card sale; 0 a second copy without card network
    int32_t setTrsPrtNot = 0; // "SetTrsPrtNot": non-zero, a partner's sale asks no second copy by itself
    int16_t vanKind = 0;      // "giSetVan": 3 is no card network
    int16_t extraCopies = 0;  // "giSetOiPrnSu": further copies of a slip with a credit amount
};

// The pass of every copy in print order.
std::vector<int> ReceiptCopyPasses(const ReceiptCopyInputs& in);

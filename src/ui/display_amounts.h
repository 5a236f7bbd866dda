#pragma once
// What the second-monitor customer display shows: the sale total, the amount received and the
// change, and the new-sale flag its timer passes on to the speech program. The sale totals and
// the tender window write it.
#include "core/currency.h"

#include <cstdint>

struct DisplayAmountsRec {
    Currency Total;
    Currency Received;
    Currency Change;
    int16_t NewSale = 0;
};
extern DisplayAmountsRec DisplayAmounts;
void ClearDisplayAmounts();

#pragma once
// What the second-monitor customer display shows: the sale total (the amount due while the tender
// window is open), the amount received, the change and the change taken as points, and the
// new-sale flag its timer passes on to the speech program. The sale totals and
// the tender window write it.
#include "core/currency.h"

#include <cstdint>

struct DisplayAmountsRec {
    Currency Total;
    Currency Received;
    Currency Change;
    int16_t NewSale = 0;
    Currency ChangePoints;
};
extern DisplayAmountsRec DisplayAmounts;
void ClearDisplayAmounts();

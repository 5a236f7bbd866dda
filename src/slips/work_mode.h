#pragma once
// The sales screen's work mode and the written slip a modify or reversal job works on.
#include "core/currency.h"

#include <cstdint>

// 0 normal sale, 1 modify job, 2 reversal job.
extern int16_t SaleWorkMode;

// The recalled slip's key.
struct RecalledSlipRec {
    int16_t Year = 0;
    int16_t Month = 0;
    int16_t Day = 0;
    int32_t ChtNo = 0;
};
extern RecalledSlipRec RecalledSlip;
// The recalled slip's card amount, as written; the tender window cancels the card when not 0.
extern Currency RecalledCardAmount;

// Back to a normal sale with no recalled slip.
void ClearWorkMode();

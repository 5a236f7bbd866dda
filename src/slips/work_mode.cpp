/*
 * Defines the work mode and recalled slip values, reset together.
 */
#include "slips/work_mode.h"

int16_t SaleWorkMode = 0;
RecalledSlipRec RecalledSlip;
Currency RecalledCardAmount;

void ClearWorkMode()
{
    SaleWorkMode = 0;
    RecalledSlip = RecalledSlipRec{};
    RecalledCardAmount = Currency();
}

/*
 * Shared state: a repayment sets flag 1 and the number before inserting.
 */
#include "slips/preset_cht.h"

int32_t PresetChtNo = 0;
int16_t PresetChtFlag = 0;

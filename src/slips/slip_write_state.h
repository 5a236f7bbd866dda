#pragma once
// State the slip writers share: the failing step's error text, and the number of the slip being
// written (which the goods-line builders also read; a failed write sets it to 0).
#include <QString>
#include <cstdint>

extern QString SlipWriteErrText;
extern int32_t SlipWriteChtNo;

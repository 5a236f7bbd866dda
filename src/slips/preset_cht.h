#pragma once
// The slip number a credit slip picked for collection keeps when it is written again.
#include <cstdint>

extern int32_t PresetChtNo;
extern int16_t PresetChtFlag;

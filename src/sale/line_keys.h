#pragma once
// The line-editing and function keys of the sales grid (everything of the key map but Enter in the
// code cell and Insert). The arithmetic of F7 is here to be tested on its own.
#include "core/currency.h"

// Colour of the return mark while new lines are return lines (light orange).
inline constexpr uint32_t kReturnMarkColor = 0x0080C0FF;

// F7: the amount of the line above after taking percent off: base x (100 - percent) / 100, its
// fraction dropped, cut to whole tens. base is unit price x quantity when the line carries a
// discount already (so a second F7 does not compound), else its amount.
Currency PercentOffAmount(Currency amount, Currency price, Currency qty, Currency dc, Currency percent);

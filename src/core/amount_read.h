#pragma once
// The one reader of every amount, quantity and price box the cashier types into. The plain
// parsers skip what they do not know ("1e3" reads 13, "0x10" reads 10, full-width digits read
// nothing) and cut long text: right for text the program wrote itself, wrong for typed text,
// where a misread becomes another amount without a word. This reader takes a plain amount whole
// or refuses it.
#include "core/currency.h"

#include <QStringView>
#include <optional>

// What a box takes: its range and how many decimals (0: whole numbers; a point followed by zeros
// only is still whole).
struct AmountBoxRange {
    Currency min;
    Currency max;
    int decimals = 0;
    // The box reads the whole part of a typed decimal: "7.9" is 7, not refused.
    bool cutDecimals = false;
    // Characters that can be no part of a number ("12원", "1,2a3") are dropped instead of refusing
    // the text. Those that write a number another way ("1e3", "0x10", "10^15", "&H10") are still
    // refused, as are blanks between digits.
    bool dropStray = false;
};

// The widest box: what "9,999,999,999" holds, either sign.
inline constexpr int64_t kAmountBoxMostWhole = 9999999999;
AmountBoxRange MoneyBoxRange(bool negatives = false);

// The amount of a box's text: full-width digits folded, blanks around it ignored; then an optional
// sign, digits with "," separators anywhere among them, and a point with decimals as the range
// allows (or, cutting, any decimals dropped). Empty text (or a sign alone) is 0. Anything else,
// and any value outside the range, is nullopt: nothing is read from it.
std::optional<Currency> ReadAmountBox(QStringView text, const AmountBoxRange& range);

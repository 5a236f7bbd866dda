#pragma once
// Money operations as the tender and discount computations use them, and the small code-text
// routines of the shop (code numbers, card masks, EAN check digits, lookup sort order).
#include "core/currency.h"

#include <QString>
#include <QStringView>
#include <cstdint>

// Rounding modes of the money operations.
constexpr int16_t kRoundFloor = 0;     // whole number toward minus infinity
constexpr int16_t kRoundCutDec2 = 2;   // two decimals toward zero
constexpr int16_t kRoundHalfEven = 9;  // whole number, halves to even
// Any other mode leaves the four decimals as they are.

// Never fail: a result outside the money range, or a zero divisor, gives 0.
Currency CurAdd(Currency a, Currency b, int16_t mode);
Currency CurSub(Currency a, Currency b, int16_t mode);
Currency CurMul(Currency a, Currency b, int16_t mode);
// The quotient is taken in double precision and rounded back to four decimals.
Currency CurDiv(Currency a, Currency b, int16_t mode);

// Trims spaces, then removes every occurrence of the one character c.
QString StripChar(QStringView text, QStringView c);
// A code typed in parts (1-2-3) as its ten-digit code number (0010020003), or 0.
Currency ParseCodeText(QStringView text, int16_t flag);
// First three characters, four stars, then the rest from the eighth character.
QString MaskCardNo(QStringView text);
// EAN-13 (12 or 13 characters) or EAN-8 (7 or 8) check digit, or "X".
QString EanCheckDigit(QStringView text);
// Kind letter (A for EAN-13, B for EAN-8, ? otherwise) followed by O (valid) or X.
QString EanValid(QStringView text);
// Lookup sort order: "-" ignored, letters case-blind after digits and Hangul. -1, 0 or 1.
int16_t CompareSortText(QStringView a, QStringView b);

#pragma once
// Null-safe readers of field values, the leading-number reading of text, and the fixed number
// formats of the program. No locale anywhere: the separators are always "," and ".".
//
// A field value is a QVariant as a recordset field or a control delivers it: text, integer,
// double, Currency, date, bool or null.
#include "core/currency.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>

// Leading-number reading: blanks, tabs and line feeds are skipped wherever they stand; then an
// optional sign, digits with at most one point, an optional exponent (E or D, either case); the
// first other character ends the number. "&H" and "&O" read hexadecimal and octal integers. Text
// that does not begin with a number reads 0.
double ReadLeadingNumber(QStringView text);
// The same reading straight to money, exact for decimal text (no trip through a double); digits
// past the fourth decimal round half to even. Throws PosError(kErrOverflow) out of range.
Currency ReadLeadingCurrency(QStringView text);

// Plain decimal text of a double as a field shows it: fifteen significant digits, no exponent,
// no trailing zeros ("0.3" for 0.1 + 0.2).
QString NumberText(double value);

// The empty text with the value appended, trimmed of spaces (tabs stay). Null gives "".
QString StrNz(const QVariant& value);
QString TextNz(const QVariant& value);
// The value's text read as money: 0 for null, "" or text that is not a number. A double is
// rounded to four decimals (halves to even) directly, so stored amounts read back exactly.
// Throws PosError(kErrOverflow) when the number is outside the money range ("1E20").
Currency CurNz(const QVariant& value);

// Nearest integer, halves to the even neighbour; throws PosError(kErrOverflow) when it does not fit.
int16_t ToInt16(Currency value);
int32_t ToInt32(Currency value);
int16_t ToInt16(double value);
int32_t ToInt32(double value);

// Formatters: halves round away from zero; blank flag 1 gives "" for zero.
QString FmtLong(int32_t value, int16_t blank);
QString FmtCount(int32_t value, int16_t blank);
QString FmtMoney(Currency value, int16_t blank);        // 1,234,567
QString FmtMoneyDec(Currency value, int16_t blank);     // 1,234.50
QString FmtMoneyDecOpt(Currency value, int16_t blank);  // 1,234 or 1,234.50
QString FmtZeroPad(Currency value, int16_t blank);      // 0000000123
QString JoinCodeParts(int16_t a, int16_t b, int16_t c, int16_t blank); // 0120030045

// Parsers of typed or shown text; none can overflow.
int32_t ParseLongText(QStringView text);
Currency ParseAmount(QStringView text);
Currency ParseAmountDec(QStringView text);
// Cut toward zero to two decimals (10.129 gives 10.12).
Currency CutCurDec(Currency value);

bool IsAllDigits(QStringView text);

// "@" placeholders filled from the right ("20210715" in "@@@@.@@.@@" is "2021.07.15"; missing
// characters are blanks, extra ones stand in front).
QString AtFormat(const QString& text, const QString& pattern);

// Full-width digits (what a Korean input method types in its full-width mode) as plain digits.
QString FoldWideDigits(QStringView text);
// Whether an amount box's reader takes the whole of a typed text (full-width digits folded
// first): blanks around it, an optional sign, digits with "," separators and at most one "."
// followed by digits (the reader's own rule then says what becomes of the decimals). Empty text
// is 0. Anything else ("1e3", "0x10", "12-3", "12원") the reader would skip or stop at, turning
// it quietly into another amount.
bool ReadsWholeAsAmount(QStringView text);

#pragma once
// The number and text fields of receipts and slips. Amounts print "###,###,###" (a zero prints as
// nothing), right-aligned in fixed widths; a number too wide for its field fills it with "*"
// instead of losing its leading digits, so the line keeps its width and no wrong number prints.
// Texts that may hold Hangul are cut and padded by code page 949 bytes (MidByte, RightByte);
// dates, times and codes by characters.
#include "core/currency.h"
#include "core/values.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

// 40 columns of dashes.
extern const QString kReceiptDashes;

// "###,###,###": thousands separators, no decimals (halves away from zero), "" for a value that
// rounds to 0.
QString HashFmt(Currency value);
// Plain decimal text (12345, 12345.5, -3).
QString PlainNum(Currency value);
// A number right-aligned in width characters; "*" times width when it does not fit.
QString NumField(const QString& number, int width);
QString AmountField(Currency value, int width);

// The same fields written on at the end of out, without temporaries (a receipt's goods lines are
// built in one buffer): out += NumField(number, width), AmountField(value, width),
// LeftChars(text, width), LeftBytes(text, width).
void AppendNumField(QString& out, QStringView number, int width);
void AppendAmountField(QString& out, Currency value, int width);
void AppendLeftChars(QString& out, QStringView text, int width);
void AppendLeftBytes(QString& out, QStringView text, int width);
// The same written at o, which has room for width units (width above 0); each returns the end of
// what it wrote. A receipt's goods lines are written with these straight into one room.
char16_t* WriteNumField(char16_t* o, QStringView number, int width);
char16_t* WriteAmountField(char16_t* o, Currency value, int width);
char16_t* WriteLeftChars(char16_t* o, QStringView text, int width);
char16_t* WriteLeftBytes(char16_t* o, QStringView text, int width);

// A text right-aligned (the last width characters of blanks and the text) or left-aligned (the
// first width characters of the text and blanks), by characters.
QString RightChars(const QString& text, int width);
QString LeftChars(const QString& text, int width);
// The same by code page 949 bytes: the text and blanks cut to width bytes (MidByte), or blanks and
// the text cut to the last width bytes (RightByte). A blank text gives "" (the byte cuts' rule).
QString LeftBytes(const QString& text, int width);
QString RightBytes(const QString& text, int width);

// AtFormat ("@" placeholders filled from the right): core/values.h.
// The text cut into pieces of the given lengths joined by separator, as far as it reaches
// ("20210715" with {4, 2, 2} and '.' is "2021.07.15"; "" stays "").
QString JoinCuts(const QString& text, std::initializer_list<int> cuts, QChar separator);
// A number text in a "#" pattern with literal separators ("1234567890" in "###-##-#####" is
// "123-45-67890"); "" for "", any text that is not digits as it is.
QString DigitPattern(const QString& text, const QString& pattern);
// At least width digits with leading zeros ("00042"); a wider number keeps all its digits.
QString ZeroPad(int64_t value, int width);
// Exactly the last width digits with leading zeros (chit number 1234567 in 6 is "234567").
QString LastDigits(int64_t value, int width);

// Int(rateTo * (value / rateFrom)), the quotient and product in double precision, rounded down.
// ConvertByRate throws PosError on a zero rateFrom or a result beyond the money range;
// ConvertByRateSafe gives 0 there.
Currency ConvertByRate(Currency value, Currency rateFrom, Currency rateTo);
Currency ConvertByRateSafe(Currency value, Currency rateFrom, Currency rateTo);

// Whole percent a goods line is sold below its normal price, or below its quantity times unit
// price (0 when neither); double precision, then halves to even.
int64_t LineDiscountRate(Currency normalPrice, Currency unitPrice, Currency qty, Currency amount,
                         const QString& barcode);

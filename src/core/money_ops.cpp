/*
 * Does money arithmetic that gives 0 instead of throwing, and derives code numbers, masks, check
 * digits and sort order from text. Each Cur function passes its operation as a lambda to
 * trapped(), which also rounds inside the same try block, so a PosError from either step ends as
 * 0. The EAN functions settle the length first and then share eanCheck, while CompareSortText
 * compares the keys sortKey builds. No state is kept between calls.
 */
#include "core/money_ops.h"

#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"

#include <cmath>

namespace {

Currency applyMode(Currency value, int16_t mode)
{
    switch (mode) {
    case kRoundFloor:
        return value.floor();
    case kRoundCutDec2:
        return CutCurDec(value);
    case kRoundHalfEven:
        return value.roundHalfEven();
    default:
        return value;
    }
}

// The operation and its rounding run under one trap: any value error gives 0.
template <typename Op>
Currency trapped(Op op, int16_t mode)
{
    try {
        return applyMode(op(), mode);
    } catch (const PosError&) {
        return Currency();
    }
}

QString pad(const QString& digits, qsizetype width)
{
    // Too long a run keeps its last digits: "12345" at width 3 gives "345", and "7" gives "007".
    const QString padded = QString(width, u'0') + digits;
    return padded.right(width);
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The summed digit of a barcode character: its leading-number reading, 0 for anything else.
int eanDigit(QChar c)
{
    return isDigit(c) ? c.unicode() - u'0' : 0;
}

// Check digit over the first 12 (kind A) or 7 (kind B) characters.
QChar eanCheck(const QString& t, bool kindA)
{
    // Characters are indexed unchecked, so the caller must have made sure of 12 (kind A) or 7
    // (kind B). For 123456789012 the even positions sum to 22, times 3 is 66, plus 26 for the odd
    // ones is 92, so the check digit is 8.
    int s = 0;
    if (kindA) {
        for (int pos = 2; pos <= 12; pos += 2)
            s += eanDigit(t[pos - 1]);
        s *= 3;
        for (int pos = 1; pos <= 11; pos += 2)
            s += eanDigit(t[pos - 1]);
    } else {
        // The weight of 3 falls on the odd positions here, since the weights alternate from the
        // right end.
        for (int pos = 1; pos <= 7; pos += 2)
            s += eanDigit(t[pos - 1]);
        s *= 3;
        for (int pos = 2; pos <= 6; pos += 2)
            s += eanDigit(t[pos - 1]);
    }
    const int d = s % 10;
    // A sum ending in 0 has check digit 0, not 10: 1234567 sums to 60.
    return QChar(u'0' + (d == 0 ? 0 : 10 - d));
}

QString sortKey(QStringView text)
{
    // Each code becomes three decimal digits, so comparing keys as text orders them by code.
    const QByteArray bytes = ToCp949(text.toString());
    QString key;
    key.reserve(bytes.size() * 3);
    auto group = [&key](int code) {
        key += QLatin1Char(char('0' + code / 100 % 10));
        key += QLatin1Char(char('0' + code / 10 % 10));
        key += QLatin1Char(char('0' + code % 10));
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        // The trail byte is taken together with its lead, because it can have the value of a
        // letter and would otherwise be folded and shifted below.
        if (b >= 0x80 && i + 1 < bytes.size()) { // a double-byte character: lead and trail
            group(b);
            group(uchar(bytes[++i]));
            continue;
        }
        if (b == '-')
            continue;
        int code = b;
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        // Letters move to 321..346, above any byte value, and so sort after Hangul.
        if (code >= 'A' && code <= 'Z')
            code += 256;
        group(code);
    }
    return key;
}

} // namespace

Currency CurAdd(Currency a, Currency b, int16_t mode)
{
    return trapped([&] { return a + b; }, mode);
}

Currency CurSub(Currency a, Currency b, int16_t mode)
{
    return trapped([&] { return a - b; }, mode);
}

Currency CurMul(Currency a, Currency b, int16_t mode)
{
    return trapped([&] { return a * b; }, mode);
}

Currency CurDiv(Currency a, Currency b, int16_t mode)
{
    return trapped(
        [&] {
            // Thrown inside the lambda so that trapped() turns it into 0; the double division
            // itself would not throw.
            if (b.isZero())
                throw PosError(kErrDivideByZero, QStringLiteral("Division by zero"), PosError::DivideByZero);
            return Currency::fromDouble(a.toDouble() / b.toDouble());
        },
        mode);
}

QString StripChar(QStringView text, QStringView c)
{
    QString out = TrimBlanks(text.toString());
    // If c is not exactly one character, the text is only trimmed.
    if (c.size() == 1)
        out.remove(c.front());
    return out;
}

Currency ParseCodeText(QStringView text, int16_t flag)
{
    // Each run of non-digits moves on one group, whatever its length. Text starting with a
    // separator leaves the first group empty and gives 0; digits after the third group are
    // ignored.
    QString groups[3];
    int index = 0;
    bool inSeparator = false;
    for (QChar ch : text) {
        if (isDigit(ch)) {
            if (index < 3)
                groups[index] += ch;
            inSeparator = false;
        } else if (!inSeparator) {
            ++index;
            inSeparator = true;
        }
    }
    const QString& a = groups[0];
    const QString& b = groups[1];
    const QString& c = groups[2];
    QString digits;
    if (a.isEmpty())
        return Currency();
    // With flag 0, "1-2" gives 0010020000 and "12" gives 0120000000. With any other flag "1-2"
    // becomes 0010010002, and a single group gives 0.
    if (!b.isEmpty() && !c.isEmpty())
        digits = pad(a, 3) + pad(b, 3) + pad(c, 4);
    else if (!b.isEmpty())
        digits = flag == 0 ? pad(a, 3) + pad(b, 3) + QStringLiteral("0000")
                           : QStringLiteral("001") + pad(a, 3) + pad(b, 4);
    else if (flag == 0)
        digits = ((a.size() >= 3 ? a : pad(a, 3)) + QStringLiteral("0000000000")).left(10);
    else
        return Currency();
    return ReadLeadingCurrency(digits);
}

QString MaskCardNo(QStringView text)
{
    // The stars are four whatever the length: "1234567890" gives "123****890".
    return text.left(3).toString() + QStringLiteral("****") + (text.size() > 7 ? text.mid(7).toString() : QString());
}

QString EanCheckDigit(QStringView text)
{
    const QString t = TrimBlanks(text.toString());
    const qsizetype n = t.size();
    // With 13 characters the last is not read; the digit is worked out afresh.
    if (n == 13 || n == 12)
        return QString(eanCheck(t, true));
    if (n == 8 || n == 7)
        return QString(eanCheck(t, false));
    return QStringLiteral("X");
}

QString EanValid(QStringView text)
{
    const QString t = TrimBlanks(text.toString());
    if (t.size() == 13)
        return eanCheck(t, true) == t[12] ? QStringLiteral("AO") : QStringLiteral("AX");
    if (t.size() == 8)
        return eanCheck(t, false) == t[7] ? QStringLiteral("BO") : QStringLiteral("BX");
    return QStringLiteral("?X");
}

int16_t CompareSortText(QStringView a, QStringView b)
{
    // "A-1" and "a1" have the same key and compare as 0.
    const int c = QString::compare(sortKey(a), sortKey(b), Qt::CaseSensitive);
    return int16_t(c < 0 ? -1 : c > 0 ? 1 : 0);
}

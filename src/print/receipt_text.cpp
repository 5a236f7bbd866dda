#include "print/receipt_text.h"

#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

const QString kReceiptDashes(40, u'-');

namespace {

// HashFmt's text of a value: its rounded magnitude, sign and length.
struct HashText {
    uint64_t whole = 0;
    bool negative = false;
    qsizetype size = 0;
};

HashText HashOf(Currency value)
{
    // Halves away from zero on the magnitude, in whole units.
    const int64_t raw = value.raw();
    const uint64_t magnitude = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    HashText h;
    h.whole = magnitude / 10000 + uint64_t(magnitude % 10000 >= 5000);
    if (h.whole > uint64_t(std::numeric_limits<int64_t>::max() / 10000))
        (void)value.roundHalfAway();   // beyond the money range once rounded: throws as it always did
    if (h.whole == 0)
        return h;
    int digits = 1;
    for (uint64_t p = 10; digits < 20 && h.whole >= p; p *= 10)
        ++digits;
    h.negative = raw < 0;
    h.size = qsizetype(h.negative) + digits + (digits - 1) / 3;
    return h;
}

// Writes the text from the right, ending just before end, straight where it belongs.
void WriteHash(const HashText& h, QChar* end)
{
    uint64_t q = h.whole;
    if (q == 0)
        return;   // a zero prints as nothing
    for (int group = 0;; ++group) {
        if (group == 3) {
            *--end = u',';
            group = 0;
        }
        *--end = QChar(char16_t(u'0' + q % 10));
        q /= 10;
        if (q == 0)
            break;
    }
    if (h.negative)
        *--end = u'-';
}

} // namespace

QString HashFmt(Currency value)
{
    const HashText h = HashOf(value);
    QString out(h.size, Qt::Uninitialized);
    WriteHash(h, out.data() + h.size);
    return out;
}

QString AmountField(Currency value, int width)
{
    QString out;
    AppendAmountField(out, value, width);
    return out;
}

char16_t* WriteNumField(char16_t* o, QStringView number, int width)
{
    if (number.size() > width)
        return std::fill_n(o, width, u'*');
    o = std::fill_n(o, width - number.size(), u' ');
    // Short fields: a plain loop beats a call to memmove.
    for (const QChar c : number)
        *o++ = c.unicode();
    return o;
}

char16_t* WriteAmountField(char16_t* o, Currency value, int width)
{
    const HashText h = HashOf(value);
    if (h.size > width)
        return std::fill_n(o, width, u'*');
    std::fill_n(o, width - h.size, u' ');
    WriteHash(h, reinterpret_cast<QChar*>(o + width));
    return o + width;
}

char16_t* WriteLeftChars(char16_t* o, QStringView text, int width)
{
    const qsizetype take = qMin<qsizetype>(text.size(), width);
    for (qsizetype i = 0; i < width; ++i)
        o[i] = i < take ? text[i].unicode() : u' ';
    return o + width;
}

char16_t* WriteLeftBytes(char16_t* o, QStringView text, int width)
{
    return WriteLeftBytePadded(o, text, width);
}

namespace {

// out grown by width units, written by write at their start, and cut to what it wrote.
template <class Write>
void AppendField(QString& out, int width, Write write)
{
    const qsizetype had = out.size();
    out.resize(had + width);
    char16_t* const start = reinterpret_cast<char16_t*>(out.data()) + had;
    out.truncate(had + (write(start) - start));
}

} // namespace

void AppendNumField(QString& out, QStringView number, int width)
{
    if (width <= 0)
        return;
    AppendField(out, width, [&](char16_t* o) { return WriteNumField(o, number, width); });
}

void AppendAmountField(QString& out, Currency value, int width)
{
    (void)HashOf(value);   // beyond the money range: throws before out grows
    if (width <= 0)
        return;
    AppendField(out, width, [&](char16_t* o) { return WriteAmountField(o, value, width); });
}

void AppendLeftChars(QString& out, QStringView text, int width)
{
    if (width <= 0) {
        out += LeftChars(text.toString(), width);
        return;
    }
    AppendField(out, width, [&](char16_t* o) { return WriteLeftChars(o, text, width); });
}

void AppendLeftBytes(QString& out, QStringView text, int width)
{
    AppendLeftBytePadded(out, text, width);
}

QString PlainNum(Currency value)
{
    return value.toString();
}

namespace {

// blanks, then text; one allocation (a receipt line calls these several times)
QString BlanksThen(qsizetype blanks, QStringView text)
{
    QString out(blanks + text.size(), Qt::Uninitialized);
    std::fill_n(out.data(), blanks, QChar(u' '));
    std::copy_n(text.data(), text.size(), out.data() + blanks);
    return out;
}

} // namespace

QString NumField(const QString& number, int width)
{
    if (number.size() > width)
        return QString(width, u'*');
    return number.size() == width ? number : BlanksThen(width - number.size(), number);
}

QString RightChars(const QString& text, int width)
{
    if (width <= 0)   // right() of a negative count is the whole text
        return (QString(width, u' ') + text).right(width);
    if (text.size() >= width)
        return text.right(width);
    return BlanksThen(width - text.size(), text);
}

QString LeftChars(const QString& text, int width)
{
    if (width <= 0)
        return (text + QString(width, u' ')).left(width);
    if (text.size() >= width)
        return text.left(width);
    QString out(width, Qt::Uninitialized);
    std::copy_n(text.constData(), text.size(), out.data());
    std::fill_n(out.data() + text.size(), width - text.size(), QChar(u' '));
    return out;
}

QString LeftBytes(const QString& text, int width)
{
    QString out;
    AppendLeftBytePadded(out, text, width);
    return out;
}

QString RightBytes(const QString& text, int width)
{
    return RightByte(QString(width, u' ') + text, width);
}

QString JoinCuts(const QString& text, std::initializer_list<int> cuts, QChar separator)
{
    QString out;
    int at = 0;
    for (int n : cuts) {
        if (at >= text.size())
            break;
        if (at > 0)
            out += separator;
        out += text.mid(at, n);
        at += n;
    }
    return out;
}

QString DigitPattern(const QString& text, const QString& pattern)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (!IsAllDigits(t))
        return text;
    // Leading zeros go; a number of zeros only is no number.
    qsizetype z = 0;
    while (z + 1 < t.size() && t.at(z) == u'0')
        ++z;
    QStringView digits = QStringView(t).mid(z);
    if (digits == u"0")
        digits = {};
    // Digits fill the "#" places from the right; extra digits go in front.
    QString out(pattern.size(), Qt::Uninitialized);
    qsizetype w = out.size();
    qsizetype d = digits.size();
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern.at(i);
        if (c != u'#')
            out[--w] = c;
        else if (d > 0)
            out[--w] = digits[--d];
    }
    out.remove(0, w);
    return out.prepend(digits.left(d));
}

QString ZeroPad(int64_t value, int width)
{
    const QString digits = QString::number(std::llabs(value)).rightJustified(width, u'0');
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

QString LastDigits(int64_t value, int width)
{
    return (QString(width, u'0') + QString::number(value)).right(width);
}

Currency ConvertByRate(Currency value, Currency rateFrom, Currency rateTo)
{
    if (rateFrom.isZero())
        throw PosError(kErrDivideByZero, QStringLiteral("Division by zero"), PosError::DivideByZero);
    const double r = std::floor(rateTo.toDouble() * (value.toDouble() / rateFrom.toDouble()));
    return Currency::fromDouble(r);   // throws Overflow beyond the money range
}

Currency ConvertByRateSafe(Currency value, Currency rateFrom, Currency rateTo)
{
    try {
        return ConvertByRate(value, rateFrom, rateTo);
    } catch (const PosError&) {
        return {};
    }
}

namespace {

// Currency::fromDouble(r).toInt64HalfEven(): the four-decimal rounding matters only next to a
// tie, so a rate clear of one rounds at once, without the decimal text.
int64_t RoundRate(double r)
{
    if (std::fabs(r) < 1e9) {
        // floor without the library call: every goods line of a receipt asks
        double whole = double(int64_t(r));
        if (whole > r)
            whole -= 1;
        const double frac = r - whole;
        if (std::fabs(frac - 0.5) > 1e-3)
            return int64_t(frac < 0.5 ? whole : whole + 1);
    }
    return Currency::fromDouble(r).toInt64HalfEven();
}

} // namespace

int64_t LineDiscountRate(Currency normalPrice, Currency unitPrice, Currency qty, Currency amount,
                         const QString& barcode)
{
    double r = 0;
    if (normalPrice > Currency() && unitPrice < normalPrice) {
        r = (normalPrice - unitPrice).toDouble() / normalPrice.toDouble() * 100;
    } else {
        const Currency grossAmount = qty * unitPrice;
        const double gross = std::fabs(grossAmount.toDouble());
        const double net = std::fabs(amount.toDouble());
        const bool differs = !(grossAmount - amount).isZero();
        // A line without a price (gross 0) has no rate to show rather than a division by zero.
        if ((barcode.endsWith(u"000000") || gross > net) && differs && gross != 0)
            r = (gross - net) / gross * 100;
    }
    return RoundRate(r);
}

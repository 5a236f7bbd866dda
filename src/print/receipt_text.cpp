#include "print/receipt_text.h"

#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const QString kReceiptDashes(40, u'-');

QString HashFmt(Currency value)
{
    const Currency whole = value.roundHalfAway();
    return whole.isZero() ? QString() : FmtMoney(whole, 0);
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
    return MidByte(text + QString(width, u' '), 1, width);
}

QString RightBytes(const QString& text, int width)
{
    return RightByte(QString(width, u' ') + text, width);
}

QString AtFormat(const QString& text, const QString& pattern)
{
    const qsizetype places = pattern.count(u'@');
    QString t = text;
    if (t.size() < places)
        t = QString(places - t.size(), u' ') + t;
    // Characters beyond the places stand before the pattern.
    const qsizetype extra = t.size() - places;
    QString out = t.left(extra);
    qsizetype next = extra;
    for (const QChar c : pattern)
        out += c == u'@' ? t.at(next++) : c;
    return out;
}

QString DigitPattern(const QString& text, const QString& pattern)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (!IsAllDigits(t))
        return text;
    QString digits = t;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits == u"0")
        digits.clear();
    // Digits fill the "#" places from the right; extra digits go in front.
    QString out;
    qsizetype d = digits.size();
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        const QChar c = pattern.at(i);
        if (c == u'#') {
            if (d > 0)
                out.prepend(digits.at(--d));
        } else {
            out.prepend(c);
        }
    }
    return digits.left(d) + out;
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

int64_t LineDiscountRate(Currency normalPrice, Currency unitPrice, Currency qty, Currency amount,
                         const QString& barcode)
{
    double r = 0;
    if (normalPrice > Currency() && unitPrice < normalPrice) {
        r = (normalPrice - unitPrice).toDouble() / normalPrice.toDouble() * 100;
    } else {
        const double gross = std::fabs((qty * unitPrice).toDouble());
        const double net = std::fabs(amount.toDouble());
        const bool differs = !(qty * unitPrice - amount).isZero();
        // A line without a price (gross 0) has no rate to show rather than a division by zero.
        if ((barcode.right(6) == u"000000" || gross > net) && differs && gross != 0)
            r = (gross - net) / gross * 100;
    }
    return Currency::fromDouble(r).toInt64HalfEven();
}

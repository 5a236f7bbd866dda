/*
 * Does the arithmetic, rounding and text conversion of money held as a count of ten-thousandths.
 * Text and doubles are both reduced to a sign, digits and a power of ten, and meet in fromDigits,
 * which rounds once; bad text comes back as nullopt, while a double out of range throws. Sums and
 * products are worked out in 128 bits and pass through checked before they are narrowed, so a
 * result that does not fit throws instead of wrapping.
 */
#include "core/currency.h"

#include "core/pos_error.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

[[noreturn]] void overflow()
{
    throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
}

// Divides a 128-bit value by a power of ten, rounding halves to even.
__int128 divRoundHalfEven(__int128 v, __int128 d)
{
    // Division truncates toward zero: 25 by 10 is a tie on an even 2 and stays, 35 by 10 goes from
    // 3 to 4.
    __int128 q = v / d;
    __int128 r = v % d;
    if (r == 0)
        return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
    // The sign comes from v because q may be 0: -7 by 10 must become -1.
    bool neg = v < 0;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += neg ? -1 : 1;
    return q;
}

int64_t checked(__int128 v)
{
    if (v > INT64_MAX || v < INT64_MIN)
        overflow();
    return int64_t(v);
}

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Currency Currency::fromInt(int64_t whole)
{
    return fromRaw(checked(__int128(whole) * kScale));
}

Currency Currency::fromDouble(double value)
{
    // NaN and the infinities have no digits to read, so they are reported as overflow too.
    if (!std::isfinite(value))
        overflow();
    // Round the double's shortest decimal form, so 2.00005 is the tie it was written as and not
    // the binary neighbour just below it.
    char buf[64];
    // The text may carry an exponent: "1.5e-05" gives digits 15 and exponent -1, then -6.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string_view text(buf, size_t(res.ptr - buf));
    bool neg = false;
    if (!text.empty() && text.front() == '-') {
        neg = true;
        text.remove_prefix(1);
    }
    char digits[32];
    size_t nd = 0;
    int64_t exponent = 0;
    bool point = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (nd < sizeof digits)
                digits[nd++] = c;
            if (point)
                --exponent;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == 'e') {
        int64_t e = 0;
        // from_chars accepts a minus but no plus, so a plus is stepped over.
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(), e);
        exponent += e;
    }
    auto c = fromDigits(neg, std::string_view(digits, nd), exponent);
    if (!c)
        overflow();
    return *c;
}

std::optional<Currency> Currency::fromDigits(bool negative, std::string_view digits, int64_t exponent)
{
    // Without leading zeros the length bounds the size of the value, which the 19-digit limits
    // below rely on.
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.empty())
        return Currency();
    // "12.5" arrives as 125 with exponent -1, so the shift is 3 and raw becomes 125000.
    const int64_t shift = exponent + 4; // power of ten from the digits to raw units
    const auto len = int64_t(digits.size());
    __int128 raw = 0;
    if (shift >= 0) {
        if (len + shift > 19)
            return std::nullopt;
        for (char c : digits)
            raw = raw * 10 + (c - '0');
        for (int64_t k = 0; k < shift; ++k)
            raw *= 10;
    } else {
        const int64_t drop = -shift;
        if (drop > len)
            return Currency(); // below half a unit of the fourth decimal
        const auto keep = size_t(len - drop);
        if (keep > 19)
            return std::nullopt;
        for (size_t k = 0; k < keep; ++k)
            raw = raw * 10 + (digits[k] - '0');
        // With 2.00005, keep is 5, raw is 20000 and first is 5: a tie on an even number, so it
        // stays 2. A later non-zero digit sets sticky and rounds up.
        const int first = digits[keep] - '0';
        bool sticky = false;
        for (size_t k = keep + 1; k < digits.size() && !sticky; ++k)
            sticky = digits[k] != '0';
        if (first > 5 || (first == 5 && (sticky || raw % 2 != 0)))
            ++raw;
    }
    if (negative)
        raw = -raw;
    // The sign is applied before this test, since the lowest value's magnitude is one more than
    // INT64_MAX.
    if (raw > INT64_MAX || raw < INT64_MIN)
        return std::nullopt;
    return fromRaw(int64_t(raw));
}

std::optional<Currency> Currency::fromDecimalText(QStringView text)
{
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    bool neg = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        neg = text[i] == u'-';
        ++i;
    }
    std::string digits;
    digits.reserve(size_t(n - i));
    int64_t exponent = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            digits.push_back(char(c));
            if (point)
                --exponent;
        } else {
            return std::nullopt;
        }
    }
    // ".5" and "5." are read, but a lone sign or point has no digits and is refused.
    if (digits.empty())
        return std::nullopt;
    return fromDigits(neg, digits, exponent);
}

QString Currency::toString() const
{
    // Widened before negating, as the lowest value has no 64-bit opposite.
    __int128 v = raw_;
    bool neg = v < 0;
    if (neg)
        v = -v;
    auto whole = (unsigned long long)(v / kScale);
    auto frac = int(v % kScale);
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (frac != 0) {
        // Padding keeps the place of the decimals: raw 10500 leaves 500, written "0500" and cut to
        // "1.05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return s;
}

Currency Currency::floor() const
{
    __int128 q = __int128(raw_) / kScale;
    // Division has already moved a negative value up: -1.5 gives -1 and needs one step down to -2.
    if (raw_ % kScale != 0 && raw_ < 0)
        --q;
    return fromRaw(checked(q * kScale));
}

Currency Currency::truncate() const
{
    return fromRaw(raw_ - raw_ % kScale);
}

Currency Currency::roundHalfEven(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t unit = pow10(4 - decimals);
    return fromRaw(checked(divRoundHalfEven(raw_, unit) * unit));
}

Currency Currency::roundHalfAway(int decimals) const
{
    if (decimals >= 4)
        return *this;
    __int128 unit = pow10(4 - decimals);
    __int128 v = raw_;
    __int128 q = v / unit, r = v % unit;
    // A half always moves away from zero: -2.5 becomes -3, where roundHalfEven gives -2.
    if ((r < 0 ? -r : r) * 2 >= unit)
        q += v < 0 ? -1 : 1;
    return fromRaw(checked(q * unit));
}

int64_t Currency::toInt64HalfEven() const
{
    return int64_t(divRoundHalfEven(raw_, kScale));
}

Currency Currency::operator-() const
{
    return fromRaw(checked(-__int128(raw_)));
}

Currency Currency::operator+(Currency o) const
{
    return fromRaw(checked(__int128(raw_) + o.raw_));
}

Currency Currency::operator-(Currency o) const
{
    return fromRaw(checked(__int128(raw_) - o.raw_));
}

Currency Currency::operator*(Currency o) const
{
    // The raw product carries the scale twice, so one is divided out: 1.5 times 2 is 15000 * 20000
    // / 10000 = 30000.
    return fromRaw(checked(divRoundHalfEven(__int128(raw_) * o.raw_, kScale)));
}

Currency Currency::operator*(int64_t n) const
{
    return fromRaw(checked(__int128(raw_) * n));
}

#include "core/currency.h"

#include "core/pos_error.h"

#include <cmath>

namespace {

[[noreturn]] void overflow()
{
    throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
}

// Divides a 128-bit value by a power of ten, rounding halves to even.
__int128 divRoundHalfEven(__int128 v, __int128 d)
{
    __int128 q = v / d;
    __int128 r = v % d;
    if (r == 0)
        return q;
    __int128 twice = (r < 0 ? -r : r) * 2;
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
    if (std::isnan(value))
        overflow();
    long double scaled = (long double)value * kScale;
    long double r = std::nearbyintl(scaled); // default rounding mode: halves to even
    // A value like 2.00005 is stored as slightly more or less than the half; decide the tie
    // on the double's shortest decimal form so 0.00005 steps behave as written.
    long double diff = scaled - std::floor(scaled);
    if (std::fabs(diff - 0.5L) < 1e-6L) {
        if (auto exact = fromDecimalText(QString::number(value, 'f', 10)))
            return *exact;
    }
    if (r > (long double)INT64_MAX || r < (long double)INT64_MIN)
        overflow();
    return fromRaw(int64_t(r));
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
    __int128 whole = 0;
    __int128 frac = 0; // scaled to 10^fracDigits
    int fracDigits = 0;
    bool anyDigit = false, point = false;
    int extra = 0; // digits beyond what we keep exactly
    __int128 tail = 0;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        int d = c.unicode() - u'0';
        if (!point) {
            whole = whole * 10 + d;
            if (whole > (__int128)INT64_MAX)
                return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extra < 30) {
            tail = tail * 10 + d;
            ++extra;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    __int128 raw = whole * kScale + frac * pow10(4 - fracDigits);
    if (extra > 0) {
        __int128 p = 1;
        for (int k = 0; k < extra; ++k)
            p *= 10;
        __int128 v = raw * p + tail;
        raw = divRoundHalfEven(v, p);
    }
    if (neg)
        raw = -raw;
    if (raw > INT64_MAX || raw < INT64_MIN)
        return std::nullopt;
    return fromRaw(int64_t(raw));
}

QString Currency::toString() const
{
    __int128 v = raw_;
    bool neg = v < 0;
    if (neg)
        v = -v;
    auto whole = (unsigned long long)(v / kScale);
    auto frac = int(v % kScale);
    QString s = neg ? QStringLiteral("-") : QString();
    s += QString::number(whole);
    if (frac != 0) {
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
    return fromRaw(checked(divRoundHalfEven(__int128(raw_) * o.raw_, kScale)));
}

Currency Currency::operator*(int64_t n) const
{
    return fromRaw(checked(__int128(raw_) * n));
}

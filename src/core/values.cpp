#include "core/values.h"

#include "core/pos_error.h"
#include "core/text_width.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

[[noreturn]] void overflow()
{
    throw PosError(kErrOverflow, QStringLiteral("Overflow"), PosError::Overflow);
}

// A number as the leading-number reading found it: decimal digits times a power of ten, or the
// digit values of a hexadecimal or octal integer.
struct Scanned {
    bool negative = false;
    int base = 10;
    std::string digits; // base 10: significant digits as ASCII; else digit values 0..15
    // Decimals read lower it and a written exponent is added: "12.50" gives digits 1250 with
    // exponent -2.
    int64_t exponent = 0;
};

bool skipped(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

int digitValue(char16_t c, int base)
{
    // A digit too large for the base, such as 8 in octal, gives -1 and so ends the number.
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c - u'A' + 10;
    return d < base ? d : -1;
}

// Reads as far as the text forms a number and ignores the rest. Blanks, tabs and line feeds are
// skipped even between digits, so "1 234x" reads as 1234. For "-1.5e3" the result is negative,
// digits 15, exponent -1 + 3 = 2. A text without a number leaves digits empty.
Scanned scan(QStringView text)
{
    Scanned s;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skip = [&] {
        while (i < n && skipped(p[i]))
            ++i;
    };
    skip();
    // "&H1F" gives the digit values 1 and 15 in base 16. A sign is looked for only after this
    // branch, so "-&H1F" does not read as hexadecimal.
    if (i < n && p[i] == u'&') {
        ++i;
        skip();
        if (i < n && (p[i] == u'h' || p[i] == u'H'))
            s.base = 16;
        else if (i < n && (p[i] == u'o' || p[i] == u'O'))
            s.base = 8;
        else
            return s;
        ++i;
        for (;; ++i) {
            skip();
            int d = i < n ? digitValue(p[i], s.base) : -1;
            if (d < 0)
                break;
            if (d != 0 || !s.digits.empty())
                s.digits.push_back(char(d));
        }
        return s;
    }
    if (i < n && (p[i] == u'+' || p[i] == u'-')) {
        s.negative = p[i] == u'-';
        ++i;
    }
    bool point = false, anyDigit = false;
    for (;; ++i) {
        skip();
        if (i >= n)
            break;
        const char16_t c = p[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Leading zeros are not stored, yet zeros after the point still lower the exponent:
            // "0.05" gives digit 5 with exponent -2.
            if (c != u'0' || !s.digits.empty())
                s.digits.push_back(char(c));
            if (point)
                --s.exponent;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is no number; the fresh result also drops a sign already noted.
    if (!anyDigit)
        return Scanned();
    // D marks an exponent as E does. With no digits after it the exponent is 0, so "1e" reads as
    // 1.
    if (i < n && (p[i] == u'e' || p[i] == u'E' || p[i] == u'd' || p[i] == u'D')) {
        ++i;
        skip();
        bool negExp = false;
        if (i < n && (p[i] == u'+' || p[i] == u'-')) {
            negExp = p[i] == u'-';
            ++i;
        }
        int64_t e = 0;
        for (;; ++i) {
            skip();
            if (i >= n || p[i] < u'0' || p[i] > u'9')
                break;
            // The cap keeps a long run of exponent digits from overflowing e.
            e = std::min<int64_t>(e * 10 + (p[i] - u'0'), 1'000'000'000);
        }
        s.exponent += negExp ? -e : e;
    }
    if (s.digits.empty())
        s.negative = false;
    return s;
}

double toDouble(const Scanned& s)
{
    if (s.digits.empty())
        return 0.0;
    if (s.base != 10) {
        double v = 0;
        for (char d : s.digits)
            v = v * s.base + d;
        return v;
    }
    // Digits 1250 with exponent -2 become "1250e-2", which from_chars reads as 12.5 whatever the
    // locale.
    std::string text = s.digits;
    text += 'e';
    text += std::to_string(s.exponent);
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars leaves v unchanged when out of range, so the magnitude decides: 1e400 has 1 + 400
    // > 0 and becomes infinity, 1e-400 has 1 - 400 and becomes 0.
    if (res.ec == std::errc::result_out_of_range)
        v = int64_t(s.digits.size()) + s.exponent > 0 ? HUGE_VAL : 0.0;
    return s.negative ? -v : v;
}

Currency toCurrency(const Scanned& s)
{
    if (s.base != 10) {
        // The limit is checked after each digit, so the 128-bit value cannot overflow before the
        // check stops it.
        __int128 v = 0;
        for (char d : s.digits) {
            v = v * s.base + d;
            if (v > INT64_MAX / Currency::kScale)
                overflow();
        }
        return Currency::fromInt(int64_t(v));
    }
    auto c = Currency::fromDigits(s.negative, s.digits, s.exponent);
    if (!c)
        overflow();
    return *c;
}

QString lastChars(const QString& text, qsizetype n)
{
    return text.size() <= n ? text : text.right(n);
}

// Fixed-point text of a money amount with the given decimals, halves away from zero, optional
// thousands grouping. Works on the raw value so the ends of the range format without overflow.
QString formatFixed(int64_t raw, int decimals, bool group)
{
    // In 128 bits even the lowest int64 value can be negated.
    __int128 v = raw;
    const bool neg = v < 0;
    if (neg)
        v = -v;
    // The raw value carries four decimals, and unit is what one step of the last shown decimal is
    // worth. Raw 12345678 with two decimals has unit 100: q is 123456, the remainder 78 rounds it
    // up to 123457, and the text is 1234.57 before grouping.
    __int128 unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    __int128 q = v / unit;
    if ((v % unit) * 2 >= unit)
        ++q;
    __int128 fracUnit = 1;
    for (int k = 0; k < decimals; ++k)
        fracUnit *= 10;
    auto whole = (unsigned long long)(q / fracUnit);
    auto frac = (unsigned long long)(q % fracUnit);

    char digits[24];
    auto res = std::to_chars(digits, digits + sizeof digits, whole);
    const int nd = int(res.ptr - digits);
    QString out;
    out.reserve(32);
    if (neg && q != 0) // a value that rounds to zero shows no sign
        out += u'-';
    for (int k = 0; k < nd; ++k) {
        // A comma goes where the digits still to come are a multiple of three: with seven digits,
        // before the second and the fifth.
        if (group && k > 0 && (nd - k) % 3 == 0)
            out += u',';
        out += QLatin1Char(digits[k]);
    }
    if (decimals > 0) {
        out += u'.';
        // Taking digits from the highest place down keeps leading zeros, so a fraction of 5 with
        // two decimals prints as "05".
        for (int k = decimals - 1; k >= 0; --k) {
            unsigned long long p = 1;
            for (int j = 0; j < k; ++j)
                p *= 10;
            out += QLatin1Char(char('0' + (frac / p) % 10));
        }
    }
    return out;
}

QString blankOr(bool isZero, int16_t blank, QString text)
{
    return (blank == 1 && isZero) ? QString() : text;
}

// Walk of the amount parsers: keeps digits and signs, and points as the parser allows.
enum class PointRule { Ends, Keep, KeepTwoDecimals };

// Drops other characters, so "1,234" becomes "1234". Signs are kept wherever they stand, and a
// later one ends the number when it is read: "12-34" reads as 12.
QString collect(QStringView text, PointRule rule)
{
    QString kept;
    kept.reserve(16);
    int afterPoint = -1; // kept characters from the first point on; -1 before it
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        const bool isPoint = c == u'.';
        if (!isPoint && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-')
            continue;
        if (isPoint && rule == PointRule::Ends)
            break;
        if (rule == PointRule::KeepTwoDecimals) {
            if (isPoint && afterPoint >= 0)
                break;
            if (isPoint)
                afterPoint = 0;
            // The point itself counts as the first character, so 3 means the point and two
            // decimals: "1234.567" stops at "1234.56".
            if (afterPoint >= 0 && ++afterPoint > 3)
                break;
        }
        kept += qc;
    }
    return kept;
}

} // namespace

double ReadLeadingNumber(QStringView text)
{
    return toDouble(scan(text));
}

Currency ReadLeadingCurrency(QStringView text)
{
    return toCurrency(scan(text));
}

QString NumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (value == 0)
        return QStringLiteral("0");
    char buf[40];
    // Fourteen decimals after the first digit make fifteen significant digits, which hides binary
    // noise: 0.1 + 0.2 prints as "0.3".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view sci(buf, size_t(res.ptr - buf));
    const bool neg = sci.front() == '-';
    if (neg)
        sci.remove_prefix(1);
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The number of digits before the point. 1234.5 has digits 12345 and intDigits 4, so the point
    // falls inside; 1500 has digits 15 and gets two zeros added; 0.05 has intDigits -1 and gets
    // one zero after "0.". No exponent is ever printed.
    const int intDigits = exponent + 1;
    std::string out = neg ? "-" : "";
    if (intDigits <= 0) {
        out += "0.";
        out.append(size_t(-intDigits), '0');
        out += digits;
    } else if (size_t(intDigits) >= digits.size()) {
        out += digits;
        out.append(size_t(intDigits) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(intDigits));
        out += '.';
        out += digits.substr(size_t(intDigits));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString StrNz(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return TrimBlanks(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd");
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as a date without a time, so the time part is left out.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"yyyy-MM-dd");
        return dt.toString(u"yyyy-MM-dd HH:mm:ss");
    }
    default:
        break;
    }
    // The id of a registered type is known only at run time, so it cannot be a case label above.
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>().toString();
    return TrimBlanks(value.toString());
}

QString TextNz(const QVariant& value)
{
    return StrNz(value);
}

Currency CurNz(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Currency();
    switch (value.typeId()) {
    case QMetaType::QString:
        return ReadLeadingCurrency(value.toString());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return Currency::fromInt(value.toLongLong());
    case QMetaType::ULongLong: {
        // A larger value would turn negative in the signed cast.
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(INT64_MAX))
            overflow();
        return Currency::fromInt(int64_t(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // A database double (SQLite's fractional NUMERIC) is money rounded to four decimals; its
        // fifteen-digit text would drop the last decimals of large amounts.
        return Currency::fromDouble(value.toDouble());
    }
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<Currency>())
        return value.value<Currency>();
    // Types not handled above are read by the leading number of their StrNz text.
    return ReadLeadingCurrency(StrNz(value));
}

int16_t ToInt16(Currency value)
{
    const int64_t v = value.toInt64HalfEven();
    if (v < INT16_MIN || v > INT16_MAX)
        overflow();
    return int16_t(v);
}

int32_t ToInt32(Currency value)
{
    const int64_t v = value.toInt64HalfEven();
    if (v < INT32_MIN || v > INT32_MAX)
        overflow();
    return int32_t(v);
}

int16_t ToInt16(double value)
{
    const double r = std::nearbyint(value); // default rounding: halves to even
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // throws.
    if (!(r >= INT16_MIN && r <= INT16_MAX))
        overflow();
    return int16_t(r);
}

int32_t ToInt32(double value)
{
    const double r = std::nearbyint(value);
    if (!(r >= INT32_MIN && r <= INT32_MAX))
        overflow();
    return int32_t(r);
}

QString FmtLong(int32_t value, int16_t blank)
{
    return blankOr(value == 0, blank, QString::number(value));
}

QString FmtCount(int32_t value, int16_t blank)
{
    return FmtLong(value, blank);
}

QString FmtMoney(Currency value, int16_t blank)
{
    // Zero is judged before rounding, so 0.3 shows as "0" even when blank is 1.
    return blankOr(value.isZero(), blank, formatFixed(value.raw(), 0, true));
}

QString FmtMoneyDec(Currency value, int16_t blank)
{
    return blankOr(value.isZero(), blank, formatFixed(value.raw(), 2, true));
}

QString FmtMoneyDecOpt(Currency value, int16_t blank)
{
    QString text = formatFixed(value.raw(), 2, true);
    // The text has a single point, so this removes whole decimals only: "1,500.00" becomes "1,500"
    // and "1,500.50" stays.
    text.remove(QStringLiteral(".00"));
    return blankOr(value.isZero(), blank, text);
}

QString FmtZeroPad(Currency value, int16_t blank)
{
    // Ten zeros are put in front and the last ten characters kept, so 123 gives "0000000123".
    return blankOr(value.isZero(), blank, lastChars(QStringLiteral("0000000000") + value.toString(), 10));
}

QString JoinCodeParts(int16_t a, int16_t b, int16_t c, int16_t blank)
{
    if (blank == 1 && a == 0 && b == 0 && c == 0)
        return QString();
    // Parts of 3, 3 and 4 characters: 1, 23 and 456 give "0010230456". A part too wide for its
    // field keeps its last characters, so 1234 as the first part gives "234".
    return lastChars(QStringLiteral("000") + QString::number(a), 3)
        + lastChars(QStringLiteral("000") + QString::number(b), 3)
        + lastChars(QStringLiteral("0000") + QString::number(c), 4);
}

int32_t ParseLongText(QStringView text)
{
    // Nine characters hold at most 999999999, so the cast to int32 always fits. The floor comes
    // before the sign is dropped, so "-1.5" gives 2.
    const QString kept = collect(text, PointRule::Keep).left(9);
    return int32_t(std::fabs(std::floor(ReadLeadingNumber(kept))));
}

Currency ParseAmount(QStringView text)
{
    // Decimals are cut, not rounded: "1,234.9" gives 1234. A sign uses up one of the fourteen
    // characters.
    return ReadLeadingCurrency(collect(text, PointRule::Ends).left(14));
}

Currency ParseAmountDec(QStringView text)
{
    // The third decimal is dropped without rounding, so "12,345.678" gives 12345.67.
    return ReadLeadingCurrency(collect(text, PointRule::KeepTwoDecimals).left(14));
}

Currency CutCurDec(Currency value)
{
    // Cutting the text drops digits toward zero for either sign: -1.239 becomes -1.23.
    const QString kept = collect(value.toString(), PointRule::KeepTwoDecimals);
    // The fourteen-character cut may shorten the decimals of a large amount but never its whole
    // part: cutting whole digits would divide the amount by ten.
    qsizetype whole = kept.indexOf(u'.');
    // Without a point the whole text is the whole part. For 123456789012.34 whole is 12, so
    // fourteen characters remain and the last decimal goes.
    if (whole < 0)
        whole = kept.size();
    return ReadLeadingCurrency(kept.left(std::max<qsizetype>(14, whole)));
}

bool IsAllDigits(QStringView text)
{
    // An empty text must be refused here, as the loop below would let it pass.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

QString FoldWideDigits(QStringView text)
{
    QString out = text.toString();
    // Only the full-width digits U+FF10 to U+FF19 change; full-width signs and points stay, and so
    // does the length.
    for (QChar& c : out)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    return out;
}

// Checks form only, not range. Commas may stand anywhere before the point, while an exponent, an
// inner blank or a second point makes it false. No digit is demanded, so an empty text or a lone
// sign also passes.
bool ReadsWholeAsAmount(QStringView text)
{
    const QString t = FoldWideDigits(text).trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < t.size() && (isDigit(t[i]) || t[i] == u','))
        ++i;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
    }
    return i == t.size();
}

QString AtFormat(const QString& text, const QString& pattern)
{
    // The text fills the places from the right: "123" in "@@@@-@" has five places and gives two
    // blanks, then "12-3". "12345" in "@@-@" has two characters too many and gives "1234-5".
    const qsizetype places = pattern.count(u'@');
    // Missing characters are blanks before the text; characters beyond the places stand before
    // the pattern.
    qsizetype blanks = qMax<qsizetype>(places - text.size(), 0);
    const qsizetype extra = qMax<qsizetype>(text.size() - places, 0);
    // The length is exact: each pattern character writes one character, after the extra ones, so
    // no uninitialized place remains.
    QString out(extra + pattern.size(), Qt::Uninitialized);
    QChar* o = std::copy_n(text.constData(), extra, out.data());
    qsizetype next = extra;
    for (const QChar c : pattern) {
        if (c != u'@') {
            *o++ = c;
        } else if (blanks > 0) {
            *o++ = u' ';
            --blanks;
        } else {
            *o++ = text.at(next++);
        }
    }
    return out;
}

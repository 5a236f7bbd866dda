#include "core/amount_read.h"

namespace {

// More digits than any box's range holds: refused before anything is built from them.
constexpr int kMostDigits = 15;

bool AmountDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t Folded(char16_t c)
{
    return c >= 0xFF10 && c <= 0xFF19 ? char16_t(u'0' + (c - 0xFF10)) : c;
}

bool Blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// Letters and signs that turn digits into another number: an exponent, a hexadecimal or octal
// mark, a power.
bool NotationChar(char16_t c)
{
    return QStringView(u"eEdDxXhHoO&^").contains(QChar(c));
}

// A character a box that drops stray characters may skip.
bool Stray(char16_t c)
{
    return !AmountDigit(c) && !Blank(c) && !NotationChar(c) && c != u',' && c != u'.' && c != u'-' && c != u'+';
}

} // namespace

AmountBoxRange MoneyBoxRange(bool negatives)
{
    const Currency most = Currency::fromInt(kAmountBoxMostWhole);
    return {negatives ? -most : Currency(), most, 0};
}

std::optional<Currency> ReadAmountBox(QStringView text, const AmountBoxRange& range)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && Blank(text[begin].unicode()))
        ++begin;
    while (end > begin && Blank(text[end - 1].unicode()))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == u'-' || text[begin] == u'+'))
        negative = text[begin++] == u'-';
    QString digits;   // whole digits, then a point and the decimals kept
    int counted = 0, decimals = 0;
    bool point = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = Folded(text[i].unicode());
        if (range.dropStray && Stray(c))
            continue;
        if (c == u',' && !point)
            continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!AmountDigit(c))
            return std::nullopt;
        if (point && range.cutDecimals)
            continue;
        if (point) {
            // Decimals past what the box takes are refused unless they are zeros.
            if (decimals >= range.decimals) {
                if (c != u'0')
                    return std::nullopt;
                continue;
            }
            if (decimals == 0)
                digits += u'.';
            ++decimals;
        } else if (counted == 0 && c == u'0') {
            continue;   // leading zeros count for nothing
        } else {
            ++counted;
        }
        if (counted + decimals > kMostDigits)
            return std::nullopt;
        digits += QChar(c);
    }
    if (digits.isEmpty() || digits.startsWith(u'.'))
        digits.prepend(u'0');
    std::optional<Currency> value = Currency::fromDecimalText(digits);
    if (!value)
        return std::nullopt;
    if (negative)
        value = -*value;
    if (*value < range.min || *value > range.max)
        return std::nullopt;
    return value;
}

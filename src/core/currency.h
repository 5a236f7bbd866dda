#pragma once
// Money: signed 64-bit fixed point with four decimals (-922,337,203,685,477.5808 to
// 922,337,203,685,477.5807). Never a double inside; arithmetic that leaves the range throws
// PosError(kErrOverflow).
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static Currency fromInt(int64_t whole);             // throws on overflow
    // Rounds to four decimals, halves to the even neighbour; throws on overflow or NaN.
    static Currency fromDouble(double value);
    // Exact reading of plain decimal text: optional blanks, sign, digits, one point. Digits past
    // the fourth decimal round half to even. nullopt for anything else or out of range.
    static std::optional<Currency> fromDecimalText(QStringView text);
    // Exact value of the ASCII digits times ten to the exponent, with the sign; digits past the
    // fourth decimal round half to even. nullopt when out of range.
    static std::optional<Currency> fromDigits(bool negative, std::string_view digits, int64_t exponent);
    static constexpr Currency max() { return fromRaw(INT64_MAX); }
    static constexpr Currency min() { return fromRaw(INT64_MIN); }

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(kScale); }
    bool isZero() const { return raw_ == 0; }
    bool hasFraction() const { return raw_ % kScale != 0; }

    // Plain decimal text: "-12.5", "3"; no separators, no trailing zeros. This is the form
    // statements carry money in.
    QString toString() const;

    // Whole numbers. Floor toward minus infinity, truncate toward zero, round halves to even,
    // round halves away from zero.
    Currency floor() const;
    Currency truncate() const;
    Currency roundHalfEven(int decimals = 0) const;
    Currency roundHalfAway(int decimals = 0) const;
    // Whole part as an integer, halves to even (the integer conversion stored slips rely on).
    int64_t toInt64HalfEven() const;

    Currency operator-() const;
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator*(Currency o) const;  // rounded to four decimals, halves to even
    Currency operator*(int64_t n) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

private:
    int64_t raw_ = 0;
};

// Field values (QVariant) carry money as a Currency.
Q_DECLARE_METATYPE(Currency)

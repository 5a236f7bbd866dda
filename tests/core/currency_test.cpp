/*
 * Pins down Currency as an exact decimal amount with four places: text in and out, arithmetic that
 * throws PosError at the range's ends, and the rounding modes. Most results are compared as text,
 * so trailing zeros must be dropped.
 */
#include "core/currency.h"
#include "core/pos_error.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TEST(Currency, DecimalTextRoundTrip)
{
    struct Case { const char* in; const char* out; };
    // A tie at the fifth decimal goes to the even fourth: 1.00005 gives 1, 1.00015 gives 1.0002.
    const Case cases[] = {
        {"0", "0"}, {"12.50", "12.5"}, {"-3", "-3"}, {" 7.0001 ", "7.0001"},
        {"1.00005", "1"}, {"1.00015", "1.0002"}, {"-1.00015", "-1.0002"},
        {"922337203685477.5807", "922337203685477.5807"}, {"-922337203685477.5808", "-922337203685477.5808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
    for (const char* bad : {"", "abc", "1.2.3", "922337203685477.5808", "1,000", "+"})
        EXPECT_FALSE(Currency::fromDecimalText(QString::fromLatin1(bad))) << bad;
}

TEST(Currency, ArithmeticOverflowThrows)
{
    EXPECT_THROW(Currency::max() + C("0.0001"), PosError);
    EXPECT_THROW(Currency::min() - C("0.0001"), PosError);
    // The minimum reaches 0.0001 further from zero than the maximum, so its negation does not fit.
    EXPECT_THROW(-Currency::min(), PosError);
    EXPECT_THROW(C("1000000000000") * C("1000000000"), PosError);
    EXPECT_EQ((C("1234") * C("0.125")).toString(), QStringLiteral("154.25"));
    EXPECT_EQ((C("0.0001") * C("0.5")).raw(), 0); // half to even at the fourth decimal
}

TEST(Currency, Rounding)
{
    struct Case { const char* in; const char* floor; const char* trunc; const char* even; const char* away; };
    // -2.5 tells floor and away (-3) from truncate and even (-2); 2.5 tells away (3) from the rest
    // (2).
    const Case cases[] = {
        {"2.7", "2", "2", "3", "3"},   {"-2.5", "-3", "-2", "-2", "-3"}, {"2.5", "2", "2", "2", "3"},
        {"3.5", "3", "3", "4", "4"},   {"-0.0001", "-1", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C(c.in).floor().toString(), QString::fromLatin1(c.floor)) << c.in;
        EXPECT_EQ(C(c.in).truncate().toString(), QString::fromLatin1(c.trunc)) << c.in;
        EXPECT_EQ(C(c.in).roundHalfEven().toString(), QString::fromLatin1(c.even)) << c.in;
        EXPECT_EQ(C(c.in).roundHalfAway().toString(), QString::fromLatin1(c.away)) << c.in;
    }
    // The tie is exact in decimal; as a binary double 1.005 lies slightly lower and would round to
    // 1.
    EXPECT_EQ(C("1.005").roundHalfAway(2).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(Currency::fromDouble(2.00005).toString(), QStringLiteral("2"));
    EXPECT_EQ(Currency::fromDouble(2.00015).toString(), QStringLiteral("2.0002"));
    EXPECT_THROW(Currency::fromDouble(1e20), PosError);
}

} // namespace

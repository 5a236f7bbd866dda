// The guarded reader of typed amounts: plain amounts whole, everything else refused, at the
// limits of the boxes' ranges.
#include "core/amount_read.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* text;
    const AmountBoxRange* range;
    const char* read;   // nullptr: refused
};

template <size_t N>
void ExpectReads(const Case (&cases)[N])
{
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<Currency> read = ReadAmountBox(text, *c.range);
        if (c.read == nullptr) {
            EXPECT_FALSE(read) << read->toString().toStdString();
        } else {
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, C(c.read));
        }
    }
}

TEST(AmountBoxRead, PlainAmountsWholeAndEverythingElseRefused)
{
    const AmountBoxRange whole = MoneyBoxRange();
    const AmountBoxRange signedWhole = MoneyBoxRange(true);
    const AmountBoxRange twoDecimals{C("-99999.99"), C("99999.99"), 2};
    const Case cases[] = {
        // What the plain reader misreads.
        {u"1e3", &whole, nullptr},
        {u"0x10", &whole, nullptr},
        {u"10^15", &whole, nullptr},
        {u"１２３", &whole, "123"},
        {u"１e３", &whole, nullptr},
        {u"1234567890123456", &whole, nullptr},
        {u"-0", &whole, "0"},
        {u"", &whole, "0"},
        {u"  ", &whole, "0"},
        {u"-", &signedWhole, "0"},
        // Plain amounts as the boxes show and the cashier types them.
        {u"1,234", &whole, "1234"},
        {u" 1234\u3000", &whole, "1234"},
        {u"+7", &whole, "7"},
        {u"12.", &whole, "12"},
        {u"12.00", &whole, "12"},
        {u"0000000000000000000001", &whole, "1"},
        // The range's limits.
        {u"9,999,999,999", &whole, "9999999999"},
        {u"10,000,000,000", &whole, nullptr},
        {u"999999999999999", &whole, nullptr},
        {u"-1", &whole, nullptr},
        {u"-9,999,999,999", &signedWhole, "-9999999999"},
        {u"-10000000000", &signedWhole, nullptr},
        // Decimals only where the box takes them.
        {u"12.5", &whole, nullptr},
        {u"12.5", &twoDecimals, "12.5"},
        {u"-99999.99", &twoDecimals, "-99999.99"},
        {u"12.345", &twoDecimals, nullptr},
        {u"12.340", &twoDecimals, "12.34"},
        {u"100000", &twoDecimals, nullptr},
        // Everything else.
        {u"12-3", &whole, nullptr},
        {u"--1", &signedWhole, nullptr},
        {u"1.2.3", &twoDecimals, nullptr},
        {u"12원", &whole, nullptr},
        {u"1 2", &whole, nullptr},
        {u"&H10", &whole, nullptr},
        {u"12.5e1", &twoDecimals, nullptr},
    };
    ExpectReads(cases);
}

// Boxes that read a typed decimal's whole part, and boxes that drop stray characters: the point,
// its decimals and such characters are dropped, never digits run together from another notation.
TEST(AmountBoxRead, CutDecimalsAndStrayCharactersDroppedWhereTheBoxReadsSo)
{
    AmountBoxRange rate{C("1"), C("30"), 0, true};
    AmountBoxRange cut = MoneyBoxRange(true);
    cut.cutDecimals = true;
    AmountBoxRange stray = MoneyBoxRange(true);
    stray.dropStray = true;
    AmountBoxRange both = cut;
    both.dropStray = true;
    const Case cases[] = {
        {u"7.9", &rate, "7"},
        {u"12.5", &rate, "12"},
        {u"30", &rate, "30"},
        {u"30.99", &rate, "30"},
        {u"45", &rate, nullptr},
        {u"0.5", &rate, nullptr},
        {u"1,234.56", &cut, "1234"},
        {u"-1234.5", &cut, "-1234"},
        {u"9,999,999,999.99", &cut, "9999999999"},
        {u"12.", &cut, "12"},
        {u".5", &cut, "0"},
        {u"1.2.3", &cut, nullptr},
        {u"12.5e1", &cut, nullptr},
        {u"1e3", &cut, nullptr},
        {u"1a2", &cut, nullptr},
        {u"12원", &cut, nullptr},
        {u"1,2a3", &stray, "123"},
        {u"12원", &stray, "12"},
        {u"A12", &stray, "12"},
        {u"원", &stray, "0"},
        {u"12.5", &stray, nullptr},
        {u"1e3", &stray, nullptr},
        {u"1E3", &stray, nullptr},
        {u"1d3", &stray, nullptr},
        {u"0x10", &stray, nullptr},
        {u"&H10", &stray, nullptr},
        {u"10^15", &stray, nullptr},
        {u"1 2", &stray, nullptr},
        {u"1234567890123456", &stray, nullptr},
        {u"12.5원", &both, "12"},
        {u"12.5x", &both, nullptr},
    };
    ExpectReads(cases);
}

} // namespace

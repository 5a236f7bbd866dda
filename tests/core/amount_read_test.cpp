// The guarded reader of typed amounts: plain amounts whole, everything else refused, at the
// limits of the boxes' ranges.
#include "core/amount_read.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TEST(AmountBoxRead, PlainAmountsWholeAndEverythingElseRefused)
{
    const AmountBoxRange whole = MoneyBoxRange();
    const AmountBoxRange signedWhole = MoneyBoxRange(true);
    const AmountBoxRange twoDecimals{C("-99999.99"), C("99999.99"), 2};
    struct Case {
        const char16_t* text;
        const AmountBoxRange* range;
        const char* read;   // nullptr: refused
    };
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

} // namespace

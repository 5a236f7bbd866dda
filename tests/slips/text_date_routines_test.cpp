// The shared value routines: date texts, month codes, digit filtering, money text, dashed codes
// and the receipt check number.
#include "core/money_ops.h"
#include "slips/text_date_routines.h"

#include <gtest/gtest.h>

namespace {

// Checks shared text and number routines against fixed expectations, most of them tables of inputs
// with the exact result. There is no fixture and no database, so a routine that reads a setting
// sees its default. The rows lean on the edges: zero, negative, overlong and malformed input,
// where a routine gives an empty text, cuts digits or leaves its argument as it was.
TEST(TextDateRoutines, FormatDateText)
{
    struct Case {
        int16_t y, m, d, mode, blank;
        const char* expect;
    };
    // Signs are dropped and the parts are padded, not validated: 21, 13, 45 gives "00211345". A
    // year over four digits keeps its last four, so 12345 gives "2345". With blank set, a zero
    // part empties the whole text; with blank 0 the same day 0 prints as "00". Mode 3 gives an
    // empty text even for a full date.
    const Case cases[] = {
        {2021, 6, 7, 0, 0, "20210607"},   {2021, 6, 7, 1, 0, "2021.06.07"}, {2021, 6, 7, 2, 0, "2021-06-07"},
        {2021, 6, 7, 3, 0, ""},           {-2021, -6, -7, 0, 0, "20210607"}, {2021, 6, 0, 0, 1, ""},
        {2021, 6, 0, 0, 0, "20210600"},   {21, 13, 45, 0, 0, "00211345"},    {12345, 1, 1, 0, 0, "23450101"},
        {0, 6, 7, 9, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateText(c.y, c.m, c.d, c.mode, c.blank), QString::fromLatin1(c.expect))
            << c.y << "-" << c.m << "-" << c.d << " mode " << c.mode;
}

TEST(TextDateRoutines, MonthCodesAndSuffixes)
{
    EXPECT_EQ(FormatYymm(2021, 6), QStringLiteral("2106"));
    EXPECT_EQ(FormatYymm(5, 3), QStringLiteral("0503"));
    EXPECT_EQ(FormatYymm(2000, 12), QStringLiteral("0012"));
    EXPECT_EQ(FormatYymm(21, 7), QStringLiteral("2107"));
    EXPECT_EQ(CalcYymm(2021, 6), 2106);
    EXPECT_EQ(CalcYymm(2021, 7), 2107);
    // As a number the code loses its leading zeros: year 2000 leaves just the month, 1, where the
    // text form would be "0001".
    EXPECT_EQ(CalcYymm(2000, 1), 1);
    EXPECT_EQ(CalcYymm(2005, 1), 501);
    EXPECT_EQ(MakeMonthSuffix(0), QString());
    EXPECT_EQ(MakeMonthSuffix(-1), QString());
    EXPECT_EQ(MakeMonthSuffix(1), QStringLiteral("0001"));
    EXPECT_EQ(MakeMonthSuffix(2106), QStringLiteral("2106"));
    // Only the last four digits are kept.
    EXPECT_EQ(MakeMonthSuffix(12345), QStringLiteral("2345"));
}

TEST(TextDateRoutines, DigitsAndMoneyText)
{
    EXPECT_EQ(KeepDigits(QStringLiteral("12-34.5a"), 0), QStringLiteral("12345"));
    EXPECT_EQ(KeepDigits(QStringLiteral("12-34.5a"), 1), QStringLiteral("1234.5"));
    // With the flag at 1 points are kept as characters; the text is not checked to be a number.
    EXPECT_EQ(KeepDigits(QStringLiteral(".."), 1), QStringLiteral(".."));
    EXPECT_EQ(KeepDigits(QStringLiteral("１２3"), 0), QStringLiteral("3"));   // full-width digits dropped
    EXPECT_EQ(KeepDigits(QString(), 1), QString());
    // The flag at 1 turns zero into an empty text; other amounts print in full.
    EXPECT_EQ(CurToText(Currency(), 1), QString());
    EXPECT_EQ(CurToText(Currency(), 0), QStringLiteral("0"));
    // A raw unit is a ten-thousandth, so -5000 is -0.5.
    EXPECT_EQ(CurToText(Currency::fromRaw(-5000), 1), QStringLiteral("-0.5"));
    EXPECT_EQ(CurToText(Currency::fromInt(1500), 0), QStringLiteral("1500"));
    EXPECT_EQ(CurToText(Currency::fromRaw(125000), 0), QStringLiteral("12.5"));
}

TEST(TextDateRoutines, ExpandDashedBarcode)
{
    const QString twelve = QStringLiteral("201234567890");
    const QString full = twelve + EanCheckDigit(twelve);
    struct Case {
        const char* code;
        int16_t split;
        QString expect;
    };
    // Split 1 pads the two parts to 4 and 6 digits, split 0 takes 5 and 5; "20-12-5" becomes 20,
    // 0012, 000005 and a check digit. Parts that are not numbers count as zero. A one-digit
    // prefix, an empty middle or a lacking second dash leaves the code unchanged.
    const Case cases[] = {
        {"20-1234-567890", 1, full},
        {"20-12345-67890", 0, full},
        {"20-12-5", 1, QStringLiteral("200012000005") + EanCheckDigit(QStringLiteral("200012000005"))},
        {"20-ab-cd", 1, QStringLiteral("200000000000") + EanCheckDigit(QStringLiteral("200000000000"))},
        {"2-1234-5", 1, QStringLiteral("2-1234-5")},
        {"12345", 1, QStringLiteral("12345")},
        {"20--5", 1, QStringLiteral("20--5")},
        {"20-", 1, QStringLiteral("20-")},
        {"", 1, QString()},
    };
    for (const Case& c : cases) {
        // The routine rewrites its argument, so each row works on a fresh copy.
        QString code = QString::fromLatin1(c.code);
        ExpandDashedBarcode(code, c.split);
        EXPECT_EQ(code, c.expect) << c.code;
    }
}

// Without a database the setting "PosChitBar1M" reads 0: the digit-sum check.
TEST(TextDateRoutines, ChitBarcodeCheckDigitSum)
{
    struct Case {
        Currency amount;
        int expect;
    };
    // The values fit digits weighted by place from the right, modulo 100: 12345 gives 5+8+9+8+5 =
    // 35, and 987654321 gives 285, so 85. A point takes a place too: 1500.5 gives 6+25+5 = 36.
    const Case cases[] = {
        {Currency::fromInt(12345), 35},       {Currency::fromInt(13500), 32},
        {Currency::fromInt(987654321), 85},   {Currency::fromInt(1234567890), 1},
        {Currency::fromRaw(15005000), 36},    {Currency::fromInt(-5000), 20},
        {Currency(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChitBarcodeCheck(c.amount), c.expect) << c.amount.toString().toStdString();
}

} // namespace

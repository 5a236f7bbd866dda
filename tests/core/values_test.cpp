/*
 * Checks the conversions between text, field values, money and integers, with tables whose
 * literals S and C turn into text and Currency. Money has four decimals and runs from
 * -922337203685477.5808 to 922337203685477.5807, and a result out of range is a PosError of kind
 * Overflow. Three ways of losing digits stand side by side and must not be mixed up: conversions
 * to Currency and integers round halves to even, the money formats round halves away from zero,
 * and the amount parsers cut.
 */
#include "core/pos_error.h"
#include "core/values.h"
#include "support/test_values.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The call comes in as a callable so that it throws inside this try block. Both the error number
// and the kind are compared, and the text in what names the failing table row.
void ExpectOverflow(auto&& fn, const char* what)
{
    try {
        fn();
        ADD_FAILURE() << "no overflow: " << what;
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrOverflow) << what;
        EXPECT_EQ(e.kind(), PosError::Overflow) << what;
    }
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart)
{
    struct Case { const char* in; double out; };
    // Blanks, tabs and line feeds are passed over even between digits, so "\t1\n2 " is 12 and " &
    // H 1 F" is 31, but a carriage return ends the reading and "\r1" is 0. The first character
    // that does not fit also ends it: "1,234" is 1. D works as an exponent mark like E, and an
    // exponent without digits is ignored, so "1E-" is 1. Full-width digits are not read.
    const Case cases[] = {
        {"", 0},          {"abc", 0},        {"  12", 12},      {"1 000", 1000},    {"\t1\n2 ", 12},
        {"1,234", 1},     {"12-3", 12},      {"1.2.3", 1.2},    {"-5", -5},         {"+5", 5},
        {"--5", 0},       {"+-5", 0},        {"- 5", -5},       {".5", 0.5},        {"5.", 5},
        {".", 0},         {"-", 0},          {"1 . 5", 1.5},    {"12원", 12},       {"\r1", 0},
        {"1E3", 1000},    {"1e3", 1000},     {"1D2", 100},      {"1d-2", 0.01},     {"1E+2", 100},
        {"1.5e1x", 15},   {"1E", 1},         {"1E-", 1},        {"2 E 2", 200},     {"E5", 0},
        {"&H1F", 31},     {"&hff", 255},     {"&O17", 15},      {"&o8", 0},         {"&H", 0},
        {"&X1", 0},       {" & H 1 F", 31},  {"&H1G", 1},       {"0x1F", 0},        {"-0", 0},
        {"１２", 0},      {"007", 7},        {"0.000", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ReadLeadingNumber(S(c.in)), c.out) << c.in;
    // A number too large for a double gives infinity here and no error. ReadLeadingCurrency raises
    // an overflow for the same text.
    EXPECT_TRUE(std::isinf(ReadLeadingNumber(u"1e400")));
    EXPECT_EQ(ReadLeadingNumber(u"1e-400"), 0.0);
    // The table cannot show this, because -0.0 and 0.0 compare as equal. The sign bit has to be
    // looked at directly.
    EXPECT_FALSE(std::signbit(ReadLeadingNumber(u"-0")));
}

TEST(LeadingNumber, MoneyFormIsExactAndRoundsHalfEven)
{
    struct Case { const char* in; const char* out; };
    // Rounding is to the fourth decimal. "1.00005" lies halfway between 1.0000 and 1.0001 and goes
    // to the even 1.0000, "1.00015" goes to 1.0002, and "1.000050001" is past the half and goes up
    // to 1.0001. An exponent is applied before rounding: "2.5e-4" is 0.00025 and becomes 0.0002.
    const Case cases[] = {
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"123456789012345.6789", "123456789012345.6789"}, // beyond a double's precision
        {"1.00005", "1"},     {"1.00015", "1.0002"},   {"1.000050001", "1.0001"}, {"-1.00005", "-1"},
        {"1.5E-4", "0.0002"}, {"2.5e-4", "0.0002"},    {"1E-400", "0"},           {"1.2345E3", "1234.5"},
        {"1,234.5", "1"},     {"&H7FFF", "32767"},     {"abc", "0"},              {"- 1 0.5", "-10.5"},
        {"00000000000000000000012", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLeadingCurrency(S(c.in)).toString(), S(c.out)) << c.in;
    // The first two texts lie one step of 0.0001 beyond either end of the range.
    for (const char* bad : {"922337203685477.5808", "-922337203685477.5809", "1E20", "1e400", "&HFFFFFFFFFFFFF"})
        ExpectOverflow([&] { ReadLeadingCurrency(S(bad)); }, bad);
}

TEST(NumberText, FifteenSignificantDigitsPlain)
{
    struct Case { double in; const char* out; };
    // 0.1 + 0.2 is not exactly 0.3 as a double, and fifteen digits hide the difference. Very large
    // and very small values are written out without an exponent, and negative zero loses its sign.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"}, {12.5, "12.5"}, {3.0, "3"}, {-7.25, "-7.25"}, {1e20, "100000000000000000000"},
        {1e-5, "0.00001"}, {-0.0, "0"}, {1234567890123.45678, "1234567890123.46"}, {0.000123, "0.000123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(c.in), S(c.out)) << c.out;
}

TEST(StrNz, TextOfEveryKindOfFieldValue)
{
    struct Case { QVariant in; const char* out; };
    // Null values of different types give empty text, not "0". Strings lose their outer blanks but
    // keep tabs. 9007199254740993 is 2^53 + 1, which a double cannot hold, so this row fails if
    // integers are ever passed through a double.
    const Case cases[] = {
        {QVariant(), ""},
        {QVariant(QMetaType::fromType<QString>()), ""},
        {QVariant(QMetaType::fromType<double>()), ""},
        {QVariant(QMetaType::fromType<qlonglong>()), ""},
        {QVariant(QString()), ""},
        {QVariant(S("  abc  ")), "abc"},
        {QVariant(S("\tabc\t")), "\tabc\t"},
        {QVariant(S(" 판매 ")), "판매"},
        {QVariant(12.5), "12.5"},
        {QVariant(3.0), "3"},
        {QVariant(0.1 + 0.2), "0.3"},
        {QVariant(-7), "-7"},
        {QVariant(qlonglong(9007199254740993)), "9007199254740993"},
        {QVariant::fromValue(C("12.50")), "12.5"},
        {QVariant(QDate(2021, 7, 5)), "2021-07-05"},
        {QVariant(QDateTime(QDate(2021, 7, 5), QTime(13, 4, 5))), "2021-07-05 13:04:05"},
        {QVariant(true), "True"},
        {QVariant(false), "False"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrNz(c.in), S(c.out)) << c.out;
        EXPECT_EQ(TextNz(c.in), S(c.out)) << c.out;
    }
}

TEST(CurNz, MoneyOfEveryKindOfFieldValue)
{
    struct Case { QVariant in; const char* out; };
    // Strings follow the leading-number rules, so " 1,234 " is 1 and not 1234. A date counts by
    // its text: "2021-07-05" is read up to the first hyphen, which gives 2021. The sixteen-digit
    // double shows that doubles must not go through the fifteen-digit text of NumberText, which
    // would lose the last decimal.
    const Case cases[] = {
        {QVariant(), "0"},
        {QVariant(QMetaType::fromType<QString>()), "0"},
        {QVariant(QMetaType::fromType<double>()), "0"},
        {QVariant(S("")), "0"},
        {QVariant(S("abc")), "0"},
        {QVariant(S(" 1,234 ")), "1"},
        {QVariant(S("1 000")), "1000"},
        {QVariant(S("-5")), "-5"},
        {QVariant(S("12원")), "12"},
        {QVariant(S("&H10")), "16"},
        {QVariant(S("922337203685477.5807")), "922337203685477.5807"},
        {QVariant::fromValue(C("1234.5")), "1234.5"},
        {QVariant::fromValue(Currency::min()), "-922337203685477.5808"},
        {QVariant(42), "42"},
        {QVariant(qlonglong(-922337203685477)), "-922337203685477"},
        {QVariant(qulonglong(17)), "17"},
        {QVariant(0.1 + 0.2), "0.3"},
        {QVariant(1234567.891), "1234567.891"},
        {QVariant(2.00005), "2"},
        {QVariant(2.00015), "2.0002"},
        {QVariant(123456789012.3456), "123456789012.3456"}, // more than fifteen digits
        {QVariant(-98765432109.8765), "-98765432109.8765"},
        {QVariant(QDate(2021, 7, 5)), "2021"},
        {QVariant(true), "0"}, // its text "True" is not a number
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurNz(c.in).toString(), S(c.out)) << qPrintable(c.in.toString());

    // 922337203685478 is the first whole number above the Currency maximum. The unsigned 2^63 does
    // not fit a signed 64-bit integer either.
    const QVariant overflows[] = {
        QVariant(S("1E20")), QVariant(1e20), QVariant(std::numeric_limits<double>::infinity()),
        QVariant(qulonglong(1) << 63), QVariant(qlonglong(922337203685478)),
    };
    for (const auto& v : overflows)
        ExpectOverflow([&] { CurNz(v); }, qPrintable(v.toString()));
}

TEST(IntegerConversion, HalvesToEvenAndOverflow)
{
    struct Case { const char* in; int out; };
    // The range applies to the rounded value. "-32768.5" goes to the even -32768 and fits, while
    // "32767.5" below goes to 32768 and overflows.
    const Case cases16[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.5001", 3}, {"32767.4", 32767}, {"-32768.5", -32768}, {"0", 0},
    };
    for (const auto& c : cases16) {
        EXPECT_EQ(ToInt16(C(c.in)), c.out) << c.in;
        // The same literal goes through the double overload. Halves such as 2.5 are exact in
        // binary, so both overloads must agree.
        EXPECT_EQ(ToInt16(std::stod(c.in)), c.out) << c.in;
    }
    for (const char* bad : {"32767.5", "-32769", "40000"}) {
        ExpectOverflow([&] { ToInt16(C(bad)); }, bad);
        ExpectOverflow([&] { ToInt16(std::stod(bad)); }, bad);
    }
    EXPECT_EQ(ToInt32(C("2147483647.4")), 2147483647);
    // The lowest value is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(ToInt32(C("-2147483648.5")), -2147483647 - 1);
    EXPECT_EQ(ToInt32(C("40000")), 40000);
    EXPECT_EQ(ToInt32(1234.5), 1234);
    ExpectOverflow([] { ToInt32(C("2147483647.5")); }, "2147483647.5");
    ExpectOverflow([] { ToInt32(Currency::max()); }, "max");
    // NaN and infinity have no integer value and are reported as overflow like numbers that are
    // too large.
    ExpectOverflow([] { ToInt32(std::nan("")); }, "NaN");
    ExpectOverflow([] { ToInt16(std::numeric_limits<double>::infinity()); }, "inf");
}

TEST(Formats, MoneyRoundsHalfAwayFromZero)
{
    struct Case { const char* in; const char* money; const char* dec; const char* decOpt; };
    // 0.125 shows as 0.13, where rounding to even would give 0.12. The last column leaves out the
    // decimals when they round to 00: 999.995 becomes 1,000.00 and so "1,000". A negative amount
    // that rounds to zero loses its minus sign, so -0.4 is "0" in whole money but "-0.40" with
    // decimals. The largest amount rounds up to a whole number that a Currency could not hold, so
    // that result exists just as text.
    const Case cases[] = {
        {"1234567", "1,234,567", "1,234,567.00", "1,234,567"},
        {"1234.5", "1,235", "1,234.50", "1,234.50"},
        {"-1234.5", "-1,235", "-1,234.50", "-1,234.50"},
        {"1234", "1,234", "1,234.00", "1,234"},
        {"0", "0", "0.00", "0"},
        {"0.125", "0", "0.13", "0.13"},
        {"1.005", "1", "1.01", "1.01"},
        {"-1.005", "-1", "-1.01", "-1.01"},
        {"2.675", "3", "2.68", "2.68"},
        {"0.5", "1", "0.50", "0.50"},
        {"-0.4", "0", "-0.40", "-0.40"},
        {"-0.004", "0", "0.00", "0"},
        {"999.995", "1,000", "1,000.00", "1,000"},
        {"-5", "-5", "-5.00", "-5"},
        {"100", "100", "100.00", "100"},
        {"1000", "1,000", "1,000.00", "1,000"},
        {"12345678901234", "12,345,678,901,234", "12,345,678,901,234.00", "12,345,678,901,234"},
        {"922337203685477.5807", "922,337,203,685,478", "922,337,203,685,477.58", "922,337,203,685,477.58"},
        {"-922337203685477.5808", "-922,337,203,685,478", "-922,337,203,685,477.58", "-922,337,203,685,477.58"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FmtMoney(C(c.in), 0), S(c.money)) << c.in;
        EXPECT_EQ(FmtMoneyDec(C(c.in), 0), S(c.dec)) << c.in;
        EXPECT_EQ(FmtMoneyDecOpt(C(c.in), 0), S(c.decOpt)) << c.in;
    }
}

TEST(Formats, BlankFlagGivesEmptyTextForZeroOnly)
{
    const Currency zero, small = C("0.004");
    EXPECT_EQ(FmtMoney(zero, 1), QString());
    EXPECT_EQ(FmtMoneyDec(zero, 1), QString());
    EXPECT_EQ(FmtMoneyDecOpt(zero, 1), QString());
    EXPECT_EQ(FmtZeroPad(zero, 1), QString());
    EXPECT_EQ(FmtLong(0, 1), QString());
    EXPECT_EQ(FmtCount(0, 1), QString());
    // The code is blank when its three parts are zero together. A single 1 in the last part,
    // further down, brings back the full ten digits.
    EXPECT_EQ(JoinCodeParts(0, 0, 0, 1), QString());
    // Only the value 1 blanks, and only a number that is zero before rounding.
    EXPECT_EQ(FmtMoney(zero, 2), u"0");
    EXPECT_EQ(FmtMoney(small, 1), u"0");
    EXPECT_EQ(FmtMoneyDecOpt(small, 1), u"0");
    EXPECT_EQ(FmtZeroPad(zero, 0), u"0000000000");
    EXPECT_EQ(JoinCodeParts(0, 0, 0, 0), u"0000000000");
    EXPECT_EQ(JoinCodeParts(0, 0, 1, 1), u"0000000001");
}

TEST(Formats, CountsPaddingAndCodeParts)
{
    struct Case { int32_t in; const char* out; };
    // The lowest 32-bit value has no positive counterpart of the same type, so formatting it by
    // negating first would overflow. Neither routine puts in thousands separators.
    const Case longs[] = {{1234567, "1234567"}, {-5, "-5"}, {0, "0"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : longs) {
        EXPECT_EQ(FmtLong(c.in, 0), S(c.out));
        EXPECT_EQ(FmtCount(c.in, 0), S(c.out));
    }
    struct PadCase { const char* in; const char* out; };
    // The result is the last ten characters of the zero-padded text. "12345678901.5" has thirteen,
    // so its first three are lost, and the zeros go in front of a minus sign.
    const PadCase pads[] = {
        {"123", "0000000123"}, {"12.5", "00000012.5"}, {"12345678901.5", "45678901.5"}, {"-5", "00000000-5"},
    };
    for (const auto& c : pads)
        EXPECT_EQ(FmtZeroPad(C(c.in), 0), S(c.out)) << c.in;
    // The parts take three, three and four digits: 012, 003 and 0045. A part that is too long
    // keeps its last digits, so 1234 becomes 234.
    EXPECT_EQ(JoinCodeParts(12, 3, 45, 0), u"0120030045");
    EXPECT_EQ(JoinCodeParts(1234, 5, 6, 0), u"2340050006");
    EXPECT_EQ(JoinCodeParts(999, 999, 9999, 0), u"9999999999");
}

TEST(Parsers, ParseLongText)
{
    struct Case { const char* in; int32_t out; };
    // Commas are passed over here, unlike in the leading-number readers, so "1,234" is 1234. Long
    // input is cut without an error: "1234567890123" keeps its first nine digits.
    const Case cases[] = {
        {"-2.5", 3}, {"2.5", 2}, {"12-3", 12}, {"1.2.3", 1}, {"", 0}, {"abc", 0}, {"1,234", 1234},
        {"12원", 12}, {"+7", 7}, {"1234567890123", 123456789}, {"-999999999", 99999999}, {"1 2", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLongText(S(c.in)), c.out) << c.in;
}

TEST(Parsers, ParseAmountAndParseAmountDec)
{
    struct Case { const char* in; const char* amount; const char* dec; };
    // The amount column drops the decimals and the other cuts after two, without rounding:
    // "1,234.567" gives 1234 and 1234.56. Commas, blanks and signs such as ₩ are passed over,
    // while a second point or a later plus or minus ends the number. Input that is too long loses
    // its end instead of raising an error: "123456789012345678" keeps fourteen digits.
    const Case cases[] = {
        {"", "0", "0"},
        {"-12", "-12", "-12"},
        {"1,234.56", "1234", "1234.56"},
        {"1,234.567", "1234", "1234.56"},
        {"1.2.3", "1", "1.2"},
        {"12원", "12", "12"},
        {"₩5,000", "5000", "5000"},
        {".5", "0", "0.5"},
        {"12.3+4", "12", "12.3"},
        {"1 000", "1000", "1000"},
        {"-", "0", "0"},
        {"123456789012345678", "12345678901234", "12345678901234"},
        {"99999999999999999999.99", "99999999999999", "99999999999999"},
        {"-9999999999999.99", "-9999999999999", "-9999999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAmount(S(c.in)).toString(), S(c.amount)) << c.in;
        EXPECT_EQ(ParseAmountDec(S(c.in)).toString(), S(c.dec)) << c.in;
    }
}

TEST(Parsers, CutCurDecCutsTowardZero)
{
    struct Case { const char* in; const char* out; };
    // Cutting toward zero makes -10.129 into -10.12, not -10.13. Long amounts have less room for
    // decimals: with twelve whole digits one decimal stays, with thirteen none.
    const Case cases[] = {
        {"10.129", "10.12"}, {"-10.129", "-10.12"}, {"7.5", "7.5"}, {"0.0099", "0"}, {"-0.0099", "0"},
        {"3", "3"}, {"123456789012.34", "123456789012.3"}, {"1234567890123.45", "1234567890123"},
        // Whole digits are never cut away.
        {"12345678901234.56", "12345678901234"},
        {"922337203685477.5807", "922337203685477"},
        {"-922337203685477.5808", "-922337203685477"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutCurDec(C(c.in)).toString(), S(c.out)) << c.in;
}

TEST(Parsers, IsAllDigits)
{
    struct Case { const char* in; bool out; };
    // Empty text is not a number here. Nothing is trimmed or folded first, so a leading blank or
    // full-width digits give false.
    const Case cases[] = {
        {"", false}, {"0123", true}, {"12 3", false}, {"-1", false}, {"1.0", false},
        {"１２", false}, {"a", false}, {" 1", false}, {"9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllDigits(S(c.in)), c.out) << c.in;
}

TEST(Parsers, AmountBoxTextReadWholeOrNot)
{
    // What the box holds -> whether its reader takes all of it, and the amount it reads then.
    struct Case { const char* in; bool whole; const char* amount; };
    // Whole means that no character was misread, not that the amount is exact: "1234.56" is whole
    // although it reads as 1234. For text that is not whole the parser still returns a number, and
    // it can be far off: "1e3" drops the letter and gives 13. Blanks are accepted at the ends but
    // not between digits.
    const Case cases[] = {
        {"", true, "0"}, {"  ", true, "0"}, {"0", true, "0"}, {"12345", true, "12345"},
        {"1,234,567", true, "1234567"}, {",1,,2", true, "12"}, {" 12 ", true, "12"},
        {"-5", true, "-5"}, {"+5", true, "5"}, {"-", true, "0"},
        {"1234.56", true, "1234"}, {"12.", true, "12"}, {".5", true, "0"},
        {"１２３", true, "123"}, {"１,０００", true, "1000"}, {"-１", true, "-1"},
        {"1e3", false, "13"}, {"1E3", false, "13"}, {"0x10", false, "10"}, {"&H10", false, "10"},
        {"12-3", false, "12"}, {"--5", false, "0"}, {"12원", false, "12"}, {"1 2", false, "12"},
        {"1.2.3", false, "1"}, {"a", false, "0"}, {"₩100", false, "100"}, {"1\t2", false, "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadsWholeAsAmount(S(c.in)), c.whole) << c.in;
        // ReadsWholeAsAmount gets the text as typed and accepts full-width digits itself, while
        // ParseAmount gets them folded to ASCII first.
        EXPECT_EQ(ParseAmount(FoldWideDigits(S(c.in))).toString(), S(c.amount)) << c.in;
    }
    // Characters other than the full-width digits pass through folding unchanged.
    EXPECT_EQ(FoldWideDigits(S("０１２３４５６７８９원")), S("0123456789원"));
}

} // namespace

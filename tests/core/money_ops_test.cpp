/*
 * Runs the till's money arithmetic and text helpers over tables of inputs and expected results.
 * The cases share no state, so a row can be added or moved freely. A failed assertion prints its
 * row's input and the loop goes on. Failures in the helpers show up as ordinary values, such as 0
 * or "?X", and the tables fix those as well.
 */
#include "core/money_ops.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TEST(MoneyOps, OperationsAndRoundingModes)
{
    enum Op { Add, Sub, Mul, Div };
    struct Case { Op op; const char* a; const char* b; int16_t mode; const char* out; };
    // Mode 0 goes down to a whole number (-2.5 gives -3), mode 2 cuts to two decimals toward zero
    // (-10.129 gives -10.12), and mode 9 rounds to a whole number with halves to even (2.5 gives
    // 2, 3.5 gives 4). Modes 1, 4 and 7 keep four decimals, where a product's half also goes to
    // even: 0.00015 gives 0.0002. Division by zero and overflow give 0.
    const Case cases[] = {
        {Div, "1", "3", 2, "0.33"},        {Div, "1", "3", 0, "0"},            {Div, "-1", "2", 0, "-1"},
        {Div, "1", "3", 4, "0.3333"},      {Div, "2", "3", 1, "0.6667"},       {Div, "-2", "3", 2, "-0.66"},
        {Div, "10000", "3", 9, "3333"},    {Div, "1", "0", 4, "0"},            {Div, "0", "0", 0, "0"},
        {Div, "922337203685477", "0.5", 4, "0"},
        {Mul, "1234", "0.125", 0, "154"},  {Mul, "1234", "0.125", 2, "154.25"}, {Mul, "1234", "0.125", 1, "154.25"},
        {Mul, "-1234", "0.125", 0, "-155"}, {Mul, "0.0001", "0.5", 4, "0"},    {Mul, "0.0003", "0.5", 4, "0.0002"},
        {Mul, "922337203685477", "2", 4, "0"},
        {Add, "2.5", "0", 9, "2"},         {Add, "3.5", "0", 9, "4"},          {Add, "-2.5", "0", 9, "-2"},
        {Add, "2.7", "0", 0, "2"},         {Add, "-2.5", "0", 0, "-3"},        {Add, "10.129", "0", 2, "10.12"},
        {Add, "-10.129", "0", 2, "-10.12"}, {Add, "1.23456", "0", 4, "1.2346"},
        {Add, "922337203685477.5807", "0.0001", 4, "0"},
        {Add, "922337203685477.5807", "0", 9, "0"}, // rounding past the range is a failure too
        {Sub, "-922337203685477.5808", "0.0001", 0, "0"},
        {Sub, "10.5", "0.379", 2, "10.12"}, {Sub, "0", "2.7", 0, "-3"},       {Sub, "5", "7.25", 7, "-2.25"},
    };
    for (const auto& c : cases) {
        Currency r;
        switch (c.op) {
        case Add: r = CurAdd(C(c.a), C(c.b), c.mode); break;
        case Sub: r = CurSub(C(c.a), C(c.b), c.mode); break;
        case Mul: r = CurMul(C(c.a), C(c.b), c.mode); break;
        case Div: r = CurDiv(C(c.a), C(c.b), c.mode); break;
        }
        EXPECT_EQ(r.toString(), S(c.out)) << int(c.op) << " " << c.a << " " << c.b << " mode " << c.mode;
    }
}

TEST(MoneyOps, StripChar)
{
    struct Case { const char* text; QString c; const char* out; };
    // Spaces at the ends go too, but a tab stays. A separator of two characters or none removes
    // nothing.
    const Case cases[] = {
        {"1,234,000", S(","), "1234000"},
        {"  1,2  ", S(","), "12"},
        {" \t1,2 ", S(","), "\t12"},
        {"a,,b", S(",,"), "a,,b"},
        {" a,b ", QString(), "a,b"},
        {"판,매", S(","), "판매"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripChar(S(c.text), c.c), S(c.out)) << c.text;
    // Built from QChars because a plain C string would end at its first NUL.
    const QString reply = QString(u'1') + QChar(0) + QChar(u'2') + QChar(0);
    EXPECT_EQ(StripChar(reply, QString(QChar(0))), u"12");
}

TEST(MoneyOps, ParseCodeText)
{
    struct Case { const char* text; int16_t flag; const char* out; };
    // The parts become store digits, three digits and four digits: 1-2-3 is 1, 002, 0003. With
    // separators the first part keeps its last three digits (1234 gives 234). A lone number is
    // filled with seven zeros and cut to ten digits. With flag 1, two parts take 001 as the middle
    // and a lone number gives 0.
    const Case cases[] = {
        {"1-2-3", 0, "10020003"},      {"12", 0, "120000000"},      {"12345", 0, "1234500000"},
        {"1234-5-6", 0, "2340050006"}, {"-12-34", 0, "0"},          {"-12-34", 1, "0"},
        {"1-2", 0, "10020000"},        {"1-2", 1, "10010002"},      {"12", 1, "0"},
        {"", 0, "0"},                  {"abc", 0, "0"},             {"1--2//3", 0, "10020003"},
        {"1-2-3-4", 0, "10020003"},    {"1 2 3", 1, "10020003"},    {"1-2-", 0, "10020000"},
        {"123456789012", 0, "1234567890"}, {"999-999-9999", 0, "9999999999"}, {"1-", 0, "10000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCodeText(S(c.text), c.flag).toString(), S(c.out)) << c.text << " flag " << c.flag;
}

TEST(MoneyOps, MaskCardNo)
{
    struct Case { const char* in; const char* out; };
    // Characters four to seven give way to four stars, and a shorter text still gets all four.
    const Case cases[] = {
        {"1234567890123456", "123****890123456"}, {"12345678", "123****8"}, {"1234567", "123****"},
        {"12345", "123****"}, {"12", "12****"}, {"", "****"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskCardNo(S(c.in)), S(c.out)) << c.in;
}

TEST(MoneyOps, EanCheckDigitAndValid)
{
    struct Case { const char* in; const char* check; const char* valid; };
    // The check digit comes from the first 12 or 7 digits, so a wrong last digit leaves it
    // unchanged. For 9638507: 3 x (9+3+5+7) + (6+8+0) = 86, and 4 more reach 90. In the verdict, A
    // means 13 digits and B means 8.
    const Case cases[] = {
        {"4006381333931", "1", "AO"}, {"4006381333932", "1", "AX"}, {"400638133393", "1", "?X"},
        {"880123456789", "3", "?X"},  {"8801234567890", "3", "AX"}, {"8801234567893", "3", "AO"},
        {"96385074", "4", "BO"},      {"96385075", "4", "BX"},      {"9638507", "4", "?X"},
        {"  96385074 ", "4", "BO"},   {"40063813339A", "0", "?X"},  {"40063813339", "X", "?X"},
        {"", "X", "?X"},              {"0000000000000", "0", "AO"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EanCheckDigit(S(c.in)), S(c.check)) << c.in;
        EXPECT_EQ(EanValid(S(c.in)), S(c.valid)) << c.in;
    }
}

TEST(MoneyOps, CompareSortText)
{
    struct Case { const char* a; const char* b; int16_t out; };
    // Hyphens and case don't count, and digits come before Hangul, Hangul before Latin letters. 똠
    // precedes 가 as in code page 949, though its Unicode value is higher.
    const Case cases[] = {
        {"12-34", "1234", 0}, {"a", "A", 0},     {"abc", "ABC", 0},   {"", "", 0},     {"--", "", 0},
        {"9", "가", -1},      {"가", "a", -1},   {"가", "Z", -1},     {"b", "A", 1},   {"abc", "abd", -1},
        {"", "a", -1},        {"가", "나", -1},  {"똠", "가", -1},    {"[", "A", -1},  {"_", "a", -1},
        {"1", "10", -1},      {"2", "10", 1},    {"가A", "가1", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareSortText(S(c.a), S(c.b)), c.out) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each row tests both directions.
        EXPECT_EQ(CompareSortText(S(c.b), S(c.a)), -c.out) << c.b << " vs " << c.a;
    }
}

} // namespace

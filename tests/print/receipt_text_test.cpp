// Receipt fields: amount formats, fixed widths that overflow, byte cuts, the "@" and "#" patterns,
// the rate conversions, the copy rules.
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "print/receipt_copies.h"
#include "print/receipt_text.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

// Pure functions behind the receipt are checked here without a printer or a database. Amounts,
// rates and texts become fields of fixed width, money is converted by rates, and a set of sale
// facts becomes the list of copies to print. Fields that are too narrow are the common theme:
// numbers turn into stars so that a wrong amount is never read as a right one, while names are cut
// by bytes. The tests are independent of each other and mostly run down a table of inputs and
// expected results.
TEST(ReceiptText, AmountFieldsBlankZeroAndStarWhatDoesNotFit)
{
    struct Case { const char* value; int width; const char* out; };
    const Case cases[] = {
        {"0", 6, "      "},            // "###,###,###" prints 0 as nothing
        {"0.4", 4, "    "},            // ... and what rounds to 0
        {"1234567", 10, " 1,234,567"},
        {"-1500", 7, " -1,500"},
        {"2.5", 3, "  3"},             // halves away from zero
        {"12345", 5, "*****"},         // "12,345" is six wide: stars, not "2,345"
        {"100000000", 8, "********"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountField(C(c.value), c.width), S(c.out)) << c.value << " in " << c.width;
    // Plain numbers (the tax line) print 0 as the digit and keep fractions.
    EXPECT_EQ(NumField(PlainNum(C("0")), 8), S("       0"));
    // The fraction survives here, whereas the amount format above rounds 2.5 to 3.
    EXPECT_EQ(NumField(PlainNum(C("12345.5")), 8), S(" 12345.5"));
    EXPECT_EQ(NumField(PlainNum(C("123456789")), 8), S("********"));
}

TEST(ReceiptText, DiscountRateRoundsHalvesToEvenAndAHundredPercentDoesNotPrintAsZero)
{
    // In order: the normal price, the price charged, the quantity, the line amount, the goods
    // barcode and the expected percentage.
    struct Case { const char* mech; const char* danga; const char* su; const char* gum; const char* barcode; int64_t rate; };
    // A price below the normal price decides the rate: (1000 - 900) / 1000 is 10. Otherwise the
    // line amount is held against quantity times price: 1500 against 2 * 1000 is 25. A negative
    // rate appears only in the weighed row, where 1200 against 1000 gives -20.
    const Case cases[] = {
        {"1000", "900", "1", "900", "", 10},            // below the normal price
        {"1000", "1000", "2", "1500", "", 25},          // below quantity times price
        {"1000", "875", "1", "875", "", 12},            // 12.5 -> 12
        {"1000", "865", "1", "865", "", 14},            // 13.5 -> 14
        {"1000", "0", "1", "0", "", 100},
        {"0", "1000", "1", "1000", "", 0},
        {"0", "1000", "1", "1200", "2000000000000", -20},   // a weighed barcode also shows a rise
        {"0", "0", "1", "500", "2000000000000", 0},        // no price to compare with
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineDiscountRate(C(c.mech), C(c.danga), C(c.su), C(c.gum), S(c.barcode)), c.rate) << c.mech << "/" << c.danga;
    // The rate has two columns on the goods line, so 100 and -20 both become stars, not a
    // misleading 00 or 20.
    EXPECT_EQ(NumField(QString::number(100), 2), S("**"));
    EXPECT_EQ(NumField(QString::number(-20), 2), S("**"));
    EXPECT_EQ(NumField(QString::number(10), 2), S("10"));
}

TEST(ReceiptText, ByteCutsTurnASplitDoubleByteCharacterIntoABlank)
{
    // Two bytes for each syllable: the fifth byte is the first half of the third one, and a blank
    // takes its place to keep the width.
    EXPECT_EQ(LeftBytes(S("가나다"), 5), S("가나 "));
    EXPECT_EQ(LeftBytes(S("AB"), 5), S("AB   "));
    EXPECT_EQ(LeftBytes(S("   "), 5), QString());           // a blank text gives nothing
    // Cut from the right, the split syllable is at the front, so the blank comes first.
    EXPECT_EQ(RightBytes(S("홍길동"), 5), S(" 길동"));
    EXPECT_EQ(RightBytes(S("12"), 6), S("    12"));
    // The Chars versions count characters, not bytes, and fill up on the left here.
    EXPECT_EQ(RightChars(S("abc"), 5), S("  abc"));
    EXPECT_EQ(LeftChars(S("abcdef"), 4), S("abcd"));
}

// The goods lines build their fields in one buffer: each appended field is the field itself, on
// hostile texts and at the limits of the amounts (the forms the fields had before the buffer).
TEST(ReceiptText, AppendedFieldsAreTheFieldsThemselves)
{
    // Among these are a null text, a NUL character, a surrogate pair, a letter that code page 949
    // lacks and a lone surrogate half.
    const QString texts[] = {QString(), S("   "), S("사과"), S("A가나다라마바사아자차카타파하가나다"), S(" 앞 공백"),
                             QString(1, QChar(0)) + QChar(0xAC00), S("😀é똠"), QString(1, QChar(0xD800)) + u'x', S("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")};
    for (const QString& t : texts)
        for (int w : {0, 1, 2, 3, 13, 18, 20, 35}) {
            // Text already in the buffer must stay, and the width must count from the start of the
            // new field, not of the buffer.
            QString out = S("앞");
            AppendLeftBytes(out, t, w);
            // The reference form pads with enough blanks for the whole width and then cuts, so a
            // short or empty text needs no special case.
            EXPECT_EQ(out, S("앞") + MidByte(t + QString(w, u' '), 1, w)) << t.toStdString() << " in " << w;
            EXPECT_EQ(LeftBytes(t, w), MidByte(t + QString(w, u' '), 1, w));
            out = S("앞");
            AppendLeftChars(out, t, w);
            EXPECT_EQ(out, S("앞") + LeftChars(t, w));
        }
    // The last two lie just inside the money range and still round to a whole number within it;
    // -0.4999 rounds to zero and has to print blank.
    const char* amounts[] = {"0", "0.4999", "0.5", "-0.5", "-0.4999", "999.5", "-999.5", "1000", "1234567.5",
                             "-1234567", "922337203685476.9999", "-922337203685477.4999"};
    for (const char* a : amounts) {
        const Currency whole = C(a).roundHalfAway();
        const QString hash = whole.isZero() ? QString() : FmtMoney(whole, 0);
        EXPECT_EQ(HashFmt(C(a)), hash) << a;
        for (int w : {0, 2, 5, 7, 12, 30}) {
            QString out = S("앞");
            AppendAmountField(out, C(a), w);
            EXPECT_EQ(out, S("앞") + NumField(hash, w)) << a << " in " << w;
        }
    }
    // Beyond the money range once rounded: the same failure as ever.
    EXPECT_THROW(HashFmt(Currency::fromRaw(std::numeric_limits<int64_t>::max())), PosError);
    QString out;
    EXPECT_THROW(AppendAmountField(out, Currency::fromRaw(std::numeric_limits<int64_t>::min()), 30), PosError);
}

TEST(ReceiptText, Patterns)
{
    EXPECT_EQ(AtFormat(S("20210715"), S("@@@@.@@.@@")), S("2021.07.15"));
    EXPECT_EQ(AtFormat(S("103000"), S("@@:@@:@@")), S("10:30:00"));
    // The "@" places are filled from the right, and those left over become blanks.
    EXPECT_EQ(AtFormat(S("93000"), S("@@:@@:@@")), S(" 9:30:00"));
    EXPECT_EQ(AtFormat(QString(), S("@@:@@")), S("  :  "));
    EXPECT_EQ(DigitPattern(S("1234567890"), S("###-##-#####")), S("123-45-67890"));
    // Places of "#" without a digit vanish, but the hyphens between them stay.
    EXPECT_EQ(DigitPattern(S("12345"), S("###-##-#####")), S("--12345"));
    EXPECT_EQ(DigitPattern(QString(), S("###-##-#####")), QString());
    EXPECT_EQ(DigitPattern(S("12-ab"), S("###-##-#####")), S("12-ab"));
    // Digits beyond the pattern are kept in front of it, so nothing is lost.
    EXPECT_EQ(AtFormat(S("1234567890"), S("@@@@.@@.@@")), S("123456.78.90"));
    // The text is read as a number: leading zeros go, and zero itself leaves just the hyphens.
    EXPECT_EQ(DigitPattern(S(" 000 "), S("###-##-#####")), S("--"));
    EXPECT_EQ(DigitPattern(S("0012345678901"), S("###-##-#####")), S("1234-56-78901"));
    EXPECT_EQ(ZeroPad(42, 5), S("00042"));
    // Padding never shortens a number, unlike LastDigits below, which drops the leading digits.
    EXPECT_EQ(ZeroPad(123456, 5), S("123456"));
    EXPECT_EQ(LastDigits(1234567, 6), S("234567"));
    EXPECT_EQ(LastDigits(42, 6), S("000042"));
}

TEST(ReceiptText, RateConversions)
{
    // Value divided by the unit, times the rate: 5000 / 1000 * 100 = 500.
    EXPECT_EQ(ConvertByRate(C("5000"), C("1000"), C("100")), C("500"));
    EXPECT_EQ(ConvertByRate(C("5000"), C("1000"), C("10000")), C("50000"));
    // The exact result is -1.5, and down means away from zero for a negative value.
    EXPECT_EQ(ConvertByRate(C("-150"), C("100"), C("1")), C("-2"));   // rounded down
    EXPECT_THROW(ConvertByRate(C("5000"), C("0"), C("100")), PosError);
    // The result would be 9 * 10^18, far beyond the money range.
    EXPECT_THROW(ConvertByRate(C("900000000000000"), C("0.0001"), C("1")), PosError);
    // The safe form gives zero in both cases that throw above, so a unit of 0 need not stop a
    // receipt.
    EXPECT_EQ(ConvertByRateSafe(C("5000"), C("0"), C("100")), Currency());
    EXPECT_EQ(ConvertByRateSafe(C("900000000000000"), C("0.0001"), C("1")), Currency());
    EXPECT_EQ(ConvertByRateSafe(C("5000"), C("1000"), C("100")), C("500"));
}

TEST(ReceiptCopies, Table)
{
    struct Case {
        const char* what;
        int trsKey, partnerNo, card, credit;
        const char* cardNo;
        const char* approval;
        int16_t signedOnPad;
        int32_t posCardCnt, setTrsPrtNot;
        int16_t van, extra;
        std::vector<int> passes;
    };
    const char* card = "9410123456781234";
    // Partner keys 0 and 1 count as no partner. An approved card, a partner or credit adds pass 2.
    // A card signed on the pad with the one-copy setting drops pass 1, and extra copies repeat
    // pass 2 but need credit. With van 3 the card rows have no approval number, and PosCardCnt
    // decides.
    const Case cases[] = {
        {"walk-in cash", 1, 88000, 0, 0, "", "", 0, 0, 0, 2, 0, {1}},
        {"no partner", 0, 0, 0, 0, "", "", 0, 0, 0, 2, 0, {1}},
        {"card approved", 1, 88000, 5000, 0, card, "12345678", 0, 0, 0, 2, 0, {1, 2}},
        {"card approved, unsigned, one-copy setting", 1, 88000, 5000, 0, card, "12345678", 0, 1, 0, 2, 0, {1, 2}},
        {"card signed, one-copy setting", 1, 88000, 5000, 0, card, "12345678", 1, 1, 0, 2, 0, {2}},
        {"card without approval number", 1, 88000, 5000, 0, card, "", 0, 2, 0, 2, 0, {1}},
        {"partner", 5, 1234, 0, 0, "", "", 0, 0, 0, 2, 0, {1, 2}},
        {"partner, SetTrsPrtNot", 5, 1234, 0, 0, "", "", 0, 0, 1, 2, 0, {1}},
        {"credit, two extra", 1, 88000, 0, 3000, "", "", 0, 0, 0, 2, 2, {1, 2, 2, 2}},
        {"credit, no extra", 1, 88000, 0, 3000, "", "", 0, 0, 0, 2, 0, {1, 2}},
        {"credit, negative extra", 1, 88000, 0, 3000, "", "", 0, 0, 0, 2, -1, {1, 2}},
        {"extra copies without credit", 1, 88000, 0, 0, "", "", 0, 0, 0, 2, 3, {1}},
        {"credit and signed card", 1, 88000, 5000, 3000, card, "1", 1, 1, 0, 2, 2, {2, 2, 2}},
        {"card, no network, PosCardCnt 0", 1, 88000, 5000, 0, "", "", 0, 0, 0, 3, 0, {1, 2}},
        {"card, no network, PosCardCnt 2", 1, 88000, 5000, 0, "", "", 0, 2, 0, 3, 0, {1}},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each row, so nothing carries over from the row before.
        ReceiptCopyInputs in;
        in.trsKey = Currency::fromInt(c.trsKey);
        in.partnerNo = Currency::fromInt(c.partnerNo);
        in.card = Currency::fromInt(c.card);
        in.credit = Currency::fromInt(c.credit);
        in.cardNo = S(c.cardNo);
        in.approvalNo = S(c.approval);
        in.signedOnPad = c.signedOnPad;
        in.posCardCnt = c.posCardCnt;
        in.setTrsPrtNot = c.setTrsPrtNot;
        in.vanKind = c.van;
        in.extraCopies = c.extra;
        // The order counts as well as the number, because the two passes print different content.
        EXPECT_EQ(ReceiptCopyPasses(in), c.passes) << c.what;
    }
}

} // namespace

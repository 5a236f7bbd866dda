/*
 * Checks the routines that measure and cut text by its bytes in code page 949, where a Hangul
 * syllable takes two bytes, an ASCII character one, and a character the code page lacks counts as
 * one "?". CutWidth and PadWidth drop a character that does not fit and keep the others as they
 * were. The Ansi and Byte routines cut at the exact byte, so a halved character becomes a blank
 * and a character the code page lacks comes back as "?". The Byte routines also take their counts
 * as QVariant and treat a text of blanks alone as empty.
 */
#include "core/cp949.h"
#include "core/pos_error.h"
#include "core/text_width.h"

#include <gtest/gtest.h>

namespace {

const QString kWon = QStringLiteral("\u20a9");          // not in code page 949: one "?"
const QString kEmoji = QStringLiteral("\U0001F600");    // two UTF-16 units, one "?"

struct CutCase {
    QString text;
    int n;
    QString expected;
};

TEST(TextWidth, CutWidth)
{
    // "가나다" is six columns wide. At 5 the third syllable would need columns 5 and 6, so it is
    // dropped and the result is four wide. Counts of zero and below give empty text here, where
    // LeftAnsi raises an error for -1. In the last case 32767 is odd, so 16383 syllables fill
    // 32766 columns and one stays unused.
    const CutCase cases[] = {
        {QStringLiteral("가나다"), 5, QStringLiteral("가나")},
        {QStringLiteral("가나다"), 6, QStringLiteral("가나다")},
        {QStringLiteral("ab가"), 3, QStringLiteral("ab")},
        {QStringLiteral("ab가"), 4, QStringLiteral("ab가")},
        {QStringLiteral("똠방a"), 3, QStringLiteral("똠")},
        {QStringLiteral("가"), 1, QString()},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -3, QString()},
        {QString(), 5, QString()},
        {QStringLiteral("a ") + kWon + QStringLiteral("가"), 4, QStringLiteral("a ") + kWon},
        {kEmoji + QStringLiteral("ab"), 2, kEmoji + QStringLiteral("a")},
        {QStringLiteral("판매 ABC"), 100, QStringLiteral("판매 ABC")},
        {QString(20000, QChar(u'가')), 32767, QString(16383, QChar(u'가'))},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(CutWidth(c.text, c.n), c.expected) << qPrintable(c.text.left(20)) << " to " << c.n;
}

TEST(TextWidth, PadWidthIsExactlyNColumns)
{
    const CutCase cases[] = {
        {QStringLiteral("ab가"), 3, QStringLiteral("ab ")},
        {QStringLiteral("abc"), 5, QStringLiteral("abc  ")},
        {QStringLiteral("가나다"), 5, QStringLiteral("가나 ")},
        {QStringLiteral("똠"), 2, QStringLiteral("똠")},
        {QString(), 2, QStringLiteral("  ")},
        {QStringLiteral("abc"), 0, QString()},
        {kWon + QStringLiteral("1"), 4, kWon + QStringLiteral("1  ")},
    };
    for (const CutCase& c : cases) {
        const QString out = PadWidth(c.text, c.n);
        EXPECT_EQ(out, c.expected) << qPrintable(c.text) << " to " << c.n;
        // The blank added for a dropped syllable brings the width back to n: "가나다" to 5 is four
        // columns of text plus one blank.
        EXPECT_EQ(LenAnsi(out), c.n);
    }
}

TEST(TextWidth, LenAnsiCountsBytesAndBlanks)
{
    // The width follows characters, not UTF-16 units: the emoji has two units but counts 1. The
    // last case, 32767, is the largest width a signed 16-bit number holds.
    const struct {
        QString text;
        int width;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("가a"), 3},
        {QStringLiteral("   "), 3},
        {QStringLiteral("판매 ABC"), 8},
        {QStringLiteral("똠쀍"), 4},
        {QStringLiteral("漢ＡＢ"), 6},
        {kWon, 1},
        {kEmoji, 1},
        {QString(QChar(0xDC00)) + QStringLiteral("a"), 2}, // a lone low surrogate is its own "?"
        {QString(32767, QChar(u'a')), 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LenAnsi(c.text), c.width) << qPrintable(c.text.left(20));
}

// Every width routine counts what the codec writes: one "?" per character it cannot hold.
TEST(TextWidth, WidthIsTheCodecsByteCount)
{
    const QString cases[] = {
        QStringLiteral("판매 ABC"), QStringLiteral("똠쀍漢ＡＢ￦"), kWon + kEmoji + QStringLiteral("x"),
        QString(QChar(0xDC00)) + QStringLiteral("a"), QStringLiteral("a") + QChar(0xD800),
        QString(QChar(0xD800)) + QChar(0xD800) + QChar(0xDC00), QStringLiteral("\u00e9\u00b7\u30fb"),
    };
    for (const QString& t : cases) {
        EXPECT_EQ(Cp949Width(t), ToCp949(t).size()) << qPrintable(t);
        // 1000 bytes is more than these texts need, so nothing is cut and the result is a plain
        // round trip through the codec, with "?" where a character was lost.
        EXPECT_EQ(LeftAnsi(t, 1000), FromCp949(ToCp949(t))) << qPrintable(t);
    }
}

TEST(TextWidth, LenAnsiBeyondSixteenBitsIsAnOverflowError)
{
    try {
        // 16384 syllables of two bytes make 32768, one more than a signed 16-bit number holds.
        // LenByte below returns that width without an error.
        LenAnsi(QString(16384, QChar(u'가')));
        FAIL() << "no overflow";
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrOverflow);
    }
    EXPECT_EQ(LenByte(QString(16384, QChar(u'가'))), 32768);
}

// Byte cuts: (text, start from 1, length or -1 for none) through MidAnsi; LeftAnsi is start 1.
struct ByteCase {
    QString text;
    int start;
    int length;
    QString expected;
};

TEST(TextWidth, AnsiByteCutsReplaceHalfCharactersByBlanks)
{
    // "가나" cut to 3 bytes keeps the first syllable, and byte 3, the first half of the second,
    // becomes a blank. "똠방" from byte 2 for 2 bytes takes the end of one syllable and the start of
    // the next, which must give two blanks and not a new character built from the two halves. A
    // NUL comes back as a blank too.
    const ByteCase cases[] = {
        {QStringLiteral("가나"), 1, 3, QStringLiteral("가 ")},
        {QStringLiteral("가나"), 1, 4, QStringLiteral("가나")},
        {QStringLiteral("가나"), 1, 9, QStringLiteral("가나")},
        {QStringLiteral("똠a"), 1, 1, QStringLiteral(" ")},
        {QStringLiteral("가a"), 1, 3, QStringLiteral("가a")},
        {QStringLiteral("abc"), 1, 0, QString()},
        {QStringLiteral("   "), 1, 2, QStringLiteral("  ")},
        {QStringLiteral("가나다"), 3, -1, QStringLiteral("나다")},
        {QStringLiteral("가나다"), 3, 3, QStringLiteral("나 ")},
        {QStringLiteral("가나"), 2, -1, QStringLiteral(" 나")},  // starts on a trail byte
        {QStringLiteral("가나"), 2, 1, QStringLiteral(" ")},
        {QStringLiteral("똠방"), 2, 2, QStringLiteral("  ")},
        {QStringLiteral("abc"), 5, -1, QString()},
        {QStringLiteral("12345가"), 6, 2, QStringLiteral("가")},
        {kWon + QStringLiteral("a"), 1, 2, QStringLiteral("?a")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 1, 3, QStringLiteral("a b")},
    };
    for (const ByteCase& c : cases) {
        // A length of -1 in the table is never passed on. It selects the two-argument call, which
        // reads to the end of the text.
        const QString mid = c.length < 0 ? MidAnsi(c.text, c.start) : MidAnsi(c.text, c.start, c.length);
        EXPECT_EQ(mid, c.expected) << qPrintable(c.text) << " from " << c.start << " len " << c.length;
        if (c.start == 1 && c.length >= 0) {
            const QString left = LeftAnsi(c.text, c.length);
            EXPECT_EQ(left, c.expected) << qPrintable(c.text) << " left " << c.length;
            // One blank stands for one lost byte, so the cut text is as wide as asked unless the
            // source is shorter.
            EXPECT_EQ(LenAnsi(left), qMin(c.length, LenAnsi(c.text)));
        }
    }
    EXPECT_EQ(LeftAnsi(QString(), 3), QString());
    EXPECT_EQ(MidAnsi(QString(), 1), QString());
}

TEST(TextWidth, StripBlanksRemovesSpacesOnly)
{
    // Only the space itself counts as a blank. In the TrimBlanks case the leading tab shields the
    // space behind it, so just the last space goes.
    EXPECT_EQ(StripBlanks(QStringLiteral(" a b\tc 가 나\n")), QStringLiteral("ab\tc가나\n"));
    EXPECT_EQ(StripBlanks(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimBlanks(QStringLiteral("\t a b \n ")), QStringLiteral("\t a b \n"));
}

TEST(ByteWidth, LenByte)
{
    EXPECT_EQ(LenByte(QStringLiteral("가나다1")), 7);
    // Three blanks count 0 here but 3 in LenAnsi. Beside other text blanks do count: " 가 " is 1 +
    // 2 + 1 = 4.
    EXPECT_EQ(LenByte(QStringLiteral("   ")), 0);
    EXPECT_EQ(LenByte(QString()), 0);
    EXPECT_EQ(LenByte(QStringLiteral(" 가 ")), 4);
    EXPECT_EQ(LenByte(kWon + kEmoji), 2);
}

TEST(ByteWidth, LeftAndRightByte)
{
    // The count is read as a number first: null and "abc" give 0, " 2 " gives 2, and halves go to
    // the even neighbour, so 2.5 takes two bytes and 3.5 takes four. RightByte counts from the
    // end: the last four of the five bytes of "똠a가" start on the second half of 똠, which becomes
    // the leading blank.
    const struct {
        QString text;
        QVariant count;
        QString left;
        QString right;
    } cases[] = {
        {QStringLiteral("abcde"), 0, QString(), QString()},
        {QStringLiteral("abcde"), QStringLiteral("abc"), QString(), QString()},
        {QStringLiteral("abcde"), QVariant(), QString(), QString()},
        {QStringLiteral("abcde"), 9, QStringLiteral("abcde"), QStringLiteral("abcde")},
        {QStringLiteral("abcde"), QStringLiteral(" 2 "), QStringLiteral("ab"), QStringLiteral("de")},
        {QStringLiteral("abcde"), 2.5, QStringLiteral("ab"), QStringLiteral("de")}, // halves to even
        {QStringLiteral("abcde"), 3.5, QStringLiteral("abcd"), QStringLiteral("bcde")},
        {QStringLiteral("가나"), 3, QStringLiteral("가 "), QStringLiteral(" 나")},
        {QStringLiteral("가나"), 1, QStringLiteral(" "), QStringLiteral(" ")},
        {QStringLiteral("똠a가"), 4, QStringLiteral("똠a "), QStringLiteral(" a가")},
        {QStringLiteral(" a "), 2, QStringLiteral(" a"), QStringLiteral("a ")},
        {QStringLiteral("   "), 2, QString(), QString()},
        {QString(), 2, QString(), QString()},
        {QStringLiteral("x") + kWon, 2, QStringLiteral("x?"), QStringLiteral("x?")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeftByte(c.text, c.count), c.left) << qPrintable(c.text) << " " << qPrintable(c.count.toString());
        EXPECT_EQ(RightByte(c.text, c.count), c.right) << qPrintable(c.text) << " " << qPrintable(c.count.toString());
    }
}

TEST(ByteWidth, MidByte)
{
    // Seven bytes: a and b at 1 and 2, 가 at 3 and 4, 나 at 5 and 6, c at 7. A length that is null
    // or not a number means up to the end, whereas LeftByte and RightByte read such a count as 0.
    // Bytes 4 and 5 are halves of two different syllables, hence two blanks.
    const QString t = QStringLiteral("ab가나c");
    EXPECT_EQ(MidByte(t, 3), QStringLiteral("가나c"));
    EXPECT_EQ(MidByte(t, 3, QStringLiteral("x")), QStringLiteral("가나c"));
    EXPECT_EQ(MidByte(t, 3, QVariant()), QStringLiteral("가나c"));
    EXPECT_EQ(MidByte(t, 3, 3), QStringLiteral("가 "));
    EXPECT_EQ(MidByte(t, 4, 2), QStringLiteral("  "));
    EXPECT_EQ(MidByte(t, 20, 2), QString());
    EXPECT_EQ(MidByte(QStringLiteral("    "), 1, 2), QString());
    EXPECT_EQ(MidByte(QStringLiteral(" a  "), 1, 2), QStringLiteral(" a"));
}

TEST(TextWidth, NegativeCountsAndStartsBelowOneAreTheCallersFault)
{
    const QString t = QStringLiteral("가나");
    // ADD_FAILURE records a call that returned normally without ending the test, so the calls
    // after it are still tried.
    const auto expectInvalid = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), kErrInvalidCall);
        }
    };
    expectInvalid([&] { LeftAnsi(t, -1); });
    expectInvalid([&] { MidAnsi(t, 0); });
    expectInvalid([&] { MidAnsi(t, 1, -2); });
    expectInvalid([&] { LeftByte(t, -1); });
    // The text is converted before the range check, so "-3" fails like the number and does not
    // count as 0.
    expectInvalid([&] { RightByte(t, QStringLiteral("-3")); });
    expectInvalid([&] { MidByte(t, 0); });
    expectInvalid([&] { MidByte(t, 1, -1); });
}

} // namespace

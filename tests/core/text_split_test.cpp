/*
 * Checks the routines that cut a text into pieces and leave them in global lists. SplitText and
 * SplitWords fill SplitPieces, SplitTextSmall fills SplitPiecesSmall, and the tests compare the
 * returned count with what the list then holds. The lists outlive a call, so the fixture clears
 * them before and after a test.
 */
#include "core/pos_error.h"
#include "core/text_split.h"

#include <gtest/gtest.h>

namespace {

class TextSplit : public ::testing::Test {
protected:
    void SetUp() override { ClearSplitPieces(); }
    void TearDown() override { ClearSplitPieces(); }
};

QStringList L(std::initializer_list<const char16_t*> items)
{
    QStringList out;
    for (const char16_t* s : items)
        out << QString::fromUtf16(s);
    return out;
}

TEST_F(TextSplit, SplitTextCases)
{
    // The type picks the separator: 1 is the comma, 5 the semicolon, and 99 splits at the
    // apostrophe just as 0 does. With keep 0 the blanks around a piece go, with 1 they stay. For "
    // x  y " with type 3 the outer blanks give no pieces, while the two in the middle enclose an
    // empty one.
    const struct {
        QString text;
        int type;
        int keep;
        QStringList pieces;
    } cases[] = {
        {QStringLiteral("a, b,,c"), 1, 0, L({u"a", u"b", u"", u"c"})},
        {QStringLiteral("a, b,,c"), 1, 1, L({u"a", u" b", u"", u"c"})},
        {QStringLiteral("a,b,"), 1, 0, L({u"a", u"b", u""})},
        {QStringLiteral("   "), 1, 0, {}},
        {QStringLiteral("   "), 1, 1, L({u"   "})},
        {QString(), 1, 1, {}},
        {QStringLiteral("x'y"), 0, 0, L({u"x", u"y"})},
        {QStringLiteral("x\ty"), 2, 0, L({u"x", u"y"})},
        {QStringLiteral(" x  y "), 3, 0, L({u"x", u"", u"y"})},
        {QStringLiteral("x\ny"), 4, 0, L({u"x", u"y"})},
        {QStringLiteral("x;y"), 5, 0, L({u"x", u"y"})},
        {QStringLiteral("x\ry"), 6, 0, L({u"x", u"y"})},
        {QStringLiteral("x'y,z"), 99, 0, L({u"x", u"y,z"})},
        {QStringLiteral("가나 , 똠"), 1, 0, L({u"가나", u"똠"})},
        {QStringLiteral("\tx , y\t"), 1, 0, L({u"\tx", u"y\t"})}, // trimming removes blanks only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitText(c.text, c.type, c.keep), c.pieces.size()) << qPrintable(c.text);
        EXPECT_EQ(SplitPieces.count(), c.pieces.size());
        EXPECT_EQ(SplitPieces.pieces(), c.pieces) << qPrintable(c.text);
        // The list is numbered from 1, the QStringList from 0.
        for (int i = 1; i <= c.pieces.size(); ++i)
            EXPECT_EQ(SplitPieces[i], c.pieces[i - 1]);
    }
}

TEST_F(TextSplit, OlderPiecesAboveTheCountStay)
{
    // The second split lowers the count to 1 but leaves slot 2 as it was, so it still reads "b"
    // while pieces() stops at the count. Slots 0 and 10001 lie just outside the list and read as
    // empty text.
    EXPECT_EQ(SplitText(QStringLiteral("a,b,c"), 1, 0), 3);
    EXPECT_EQ(SplitText(QStringLiteral("x"), 1, 0), 1);
    EXPECT_EQ(SplitPieces[1], QStringLiteral("x"));
    EXPECT_EQ(SplitPieces[2], QStringLiteral("b"));
    EXPECT_EQ(SplitPieces.pieces(), L({u"x"}));
    EXPECT_EQ(SplitPieces[0], QString());
    EXPECT_EQ(SplitPieces[10001], QString());
}

TEST_F(TextSplit, SmallListIsSeparate)
{
    SplitText(QStringLiteral("a,b"), 1, 0);
    EXPECT_EQ(SplitTextSmall(QStringLiteral("1;2;3"), 5, 0), 3);
    EXPECT_EQ(SplitPiecesSmall.pieces(), L({u"1", u"2", u"3"}));
    EXPECT_EQ(SplitPieces.pieces(), L({u"a", u"b"}));
    EXPECT_EQ(SplitPiecesSmall.capacity(), 1000);
    EXPECT_EQ(SplitPieces.capacity(), 10000);
}

TEST_F(TextSplit, TooManyPiecesIsAnErrorThatKeepsNothingHalfWritten)
{
    QStringList fits;
    for (int i = 1; i <= 10000; ++i)
        fits << QString::number(i);
    EXPECT_EQ(SplitText(fits.join(u','), 1, 0), 10000);
    EXPECT_EQ(SplitPieces[10000], QStringLiteral("10000"));

    EXPECT_EQ(SplitTextSmall(fits.mid(0, 1000).join(u','), 1, 0), 1000);
    try {
        // One piece past the capacity. The call before stored 1000 pieces, so the count of 0 below
        // shows that a failed split also drops the earlier result.
        SplitTextSmall(fits.mid(0, 1001).join(u';'), 5, 0);
        FAIL() << "1001 pieces accepted";
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrSubscript);
    }
    EXPECT_EQ(SplitPiecesSmall.count(), 0);
    EXPECT_THROW(SplitText(fits.join(u',') + QStringLiteral(",x"), 1, 0), PosError);
    EXPECT_EQ(SplitPieces.count(), 0);
}

TEST_F(TextSplit, SplitWords)
{
    // A run of blanks is one separator here, so no empty words arise, unlike SplitText with type
    // 3.
    const struct {
        QString text;
        QStringList words;
    } cases[] = {
        {QStringLiteral("  ab   cd "), L({u"ab", u"cd"})},
        {QStringLiteral("a\tb c"), L({u"a\tb", u"c"})},
        {QStringLiteral("   "), {}},
        {QString(), {}},
        {QStringLiteral("판매 관리  똠"), L({u"판매", u"관리", u"똠"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitWords(c.text), c.words.size()) << qPrintable(c.text);
        EXPECT_EQ(SplitPieces.pieces(), c.words);
    }
}

} // namespace

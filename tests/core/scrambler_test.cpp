#include "core/scrambler.h"

#include <gtest/gtest.h>

namespace {

// Digit strings as the settings store already holds them.
TEST(Scrambler, KnownDigitStrings)
{
    const struct {
        QString plain;
        QString digits;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral("602558368114946992")},
        {QStringLiteral("가"), QStringLiteral("901216")},
        {QStringLiteral("똠"), QStringLiteral("109196")},
        {QStringLiteral("판매 POS"), QStringLiteral("668154024760580316546982152046314696")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeText(c.plain), c.digits) << qPrintable(c.plain);
        EXPECT_EQ(DecodeText(c.digits), c.plain) << qPrintable(c.digits);
    }
}

TEST(Scrambler, RoundTripEveryCharacterClass)
{
    const QString cases[] = {
        QStringLiteral("a"),
        QStringLiteral("server=127.0.0.1:5432;driver={PostgreSQL};uid=postgres;pwd=p@ss'\"`~;database=pos"),
        QStringLiteral("판매관리"),
        QStringLiteral("똠방각하 쀍"),   // extended syllables outside plain EUC-KR
        QStringLiteral("漢字 ＡＢＣ ￦"), // Hanja, full-width signs
        QStringLiteral("가a1 나\t다\r\n"),
        QString(QChar(0)) + QStringLiteral("x"),
        QString(2000, QChar(u'가')),
    };
    for (const QString& t : cases) {
        const QString e = EncodeText(t);
        EXPECT_EQ(e.size(), 6 * t.size()) << qPrintable(t.left(40));
        for (QChar c : e)
            ASSERT_TRUE(c.isDigit() && c.unicode() < 0x80);
        EXPECT_EQ(DecodeText(e), t) << qPrintable(t.left(40));
    }
}

TEST(Scrambler, UnmappableCharactersComeBackAsQuestionMarks)
{
    // The won sign U+20A9 is not in code page 949 (U+FFE6 is); an emoji is two UTF-16 units.
    EXPECT_EQ(DecodeText(EncodeText(QStringLiteral("1\u20a9"))), QStringLiteral("1?"));
    EXPECT_EQ(EncodeText(QStringLiteral("\u20a9")), EncodeText(QStringLiteral("?")));
    const QString emoji = QStringLiteral("a\U0001F600b");
    EXPECT_EQ(EncodeText(emoji).size(), 6 * emoji.size());
    EXPECT_EQ(DecodeText(EncodeText(emoji)), QStringLiteral("a??b"));
}

TEST(Scrambler, TextsThatWouldComeBackChangedAreNamed)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("server=h;pwd={a;b}};database=판매 똠 漢字 ￦"), QString()},
        {QStringLiteral("Grüße"), QStringLiteral("ü")},
        {QStringLiteral("1\u20a9 2\u20a9"), QStringLiteral("\u20a9")},
        {QStringLiteral("a\U0001F600b\U0001F600é"), QStringLiteral("\U0001F600é")},
    };
    for (const auto& [text, lost] : cases) {
        EXPECT_EQ(UnscramblableChars(text), lost) << qPrintable(text);
        EXPECT_EQ(ScrambleRefusal(text).isEmpty(), lost.isEmpty()) << qPrintable(text);
    }
    EXPECT_EQ(ScrambleRefusal(QStringLiteral("Grüße")),
              QStringLiteral("저장할 수 없는 문자가 들어 있습니다: ü\r\n이 문자를 빼고 다시 입력하세요."));
}

TEST(Scrambler, MalformedStoredTextNeverThrows)
{
    const QString enc = EncodeText(QStringLiteral("가나다abc"));
    const QString cases[] = {
        QStringLiteral("1234567"),          // seven digits: one block, one stray digit
        QStringLiteral("abcdefghijkl"),     // letters count as 0
        QStringLiteral("12"),               // rounds to no block at all
        QStringLiteral("999999"),           // code beyond two bytes
        QStringLiteral("server=x;uid=sa"),  // a value stored without scrambling
        enc.left(enc.size() - 1),           // last block missing a digit
        enc.left(enc.size() - 4),           // rounds down
        enc + QStringLiteral("77"),
        QStringLiteral("가나다라마바"),
        QString(600, QChar(u'9')),
    };
    for (const QString& s : cases) {
        QString out;
        EXPECT_NO_THROW(out = DecodeText(s)) << qPrintable(s);
        EXPECT_LE(out.size(), (s.size() + 3) / 6);
    }
    // A stored plain text never reads back as itself.
    EXPECT_NE(DecodeText(QStringLiteral("abcdef")), QStringLiteral("abcdef"));
}

TEST(Scrambler, BlockNamingNoCharacterDecodesEmpty)
{
    // Most six-digit strings name no character (a lone lead byte, a code beyond two bytes):
    // they give "", the rest give one stray character.
    int failures = 0;
    for (int v = 0; v < 1000000; v += 997) {
        const QString s = QString::number(v).rightJustified(6, u'0');
        QString out;
        EXPECT_NO_THROW(out = DecodeText(s));
        EXPECT_LE(out.size(), 1);
        failures += out.isEmpty();
    }
    EXPECT_GT(failures, 0);
}

} // namespace

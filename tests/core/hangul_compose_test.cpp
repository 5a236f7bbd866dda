// The on-screen keyboard's Hangul composer on a small table, and the table the build ships.
#include "support/test_paths.h"
#include "core/cp949.h"
#include "core/hangul_compose.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

HangulTable SmallTable()
{
    HangulTable t;
    t.loadLines({QStringLiteral("한,ㅎ,ㅏ,ㄴ"), QStringLiteral("  글 ㄱㅡㄹ  "), QStringLiteral("달ㄷㅏㄹ"),
                 QStringLiteral("가ㄱㅏ"), QStringLiteral("광ㄱㅗㅏㅇ"), QStringLiteral("하ㅎㅏ"), QString(),
                 QStringLiteral("   "), QStringLiteral("나ㄴㅏ"), QStringLiteral("너ㄴㅏ"),
                 QStringLiteral("곰, ㄱ, ㅗ, ㅁ"), QStringLiteral("ㄱㄱ"), QStringLiteral("빈")});
    return t;
}

} // namespace

TEST(HangulCompose, SmallTableCases)
{
    const HangulTable t = SmallTable();
    EXPECT_EQ(t.HanTableCount(), 11);   // blank lines skipped
    const struct {
        const char16_t* raw;
        const char16_t* shown;
    } cases[] = {
        {u"ㅎㅏㄴㄱㅡㄹ", u"한글"},
        {u"ㄷㅏㄹㄱㅏ", u"달가"},   // a final consonant before a vowel moves on
        {u"ㄷㅏㄹㄱ", u"달ㄱ"},     // 닭 is not listed
        {u"ㄱㅗㅏㅇ", u"광"},
        {u"12ㄱㅏ", u"12가"},
        {u"ㄱㄱㅏ", u"ㄱ가"},
        {u"ㄱㅏㅏ", u"가ㅏ"},
        {u"ㄱㅏabcd", u"가abcd"},
        {u"ㅏ", u"ㅏ"},
        {u"ㄱ", u"ㄱ"},             // one key stays itself though the table lists it
        {u"ㄴㅏ", u"나"},           // the earlier of two entries
        {u"ㄱㅗㅁ", u"ㄱㅗㅁ"},     // the spaced sequence is never typed
        {u"Aㅎ", u"Aㅎ"},
        {u"Aㅎㅏ", u"A하"},
        {u"Aㅎㅏㄴ", u"A한"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ComposeHangulText(QString::fromUtf16(c.raw)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.raw).toStdString();
    EXPECT_EQ(t.LookupSyllable(QStringLiteral("ㄱ ㅗ ㅁ")), QStringLiteral("곰"));
    EXPECT_EQ(t.LookupSyllable(QString()), QStringLiteral("빈"));   // a line without sequence
    EXPECT_EQ(JamoClass(u'ㄲ'), u'0');
    EXPECT_EQ(JamoClass(u'ㅖ'), u'1');
    EXPECT_EQ(JamoClass(u'ㅘ'), u' ');
}

TEST(HangulCompose, EmptyOrMissingTableGivesTheKeysUncomposed)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\r\n   \r\n");
    f.close();
    for (const QString& path : {empty, dir.filePath(QStringLiteral("missing.txt"))}) {
        HangulTable t = SmallTable();
        t.LoadHangulTable(path);
        EXPECT_EQ(t.HanTableCount(), 0);
        EXPECT_EQ(t.ComposeHangulText(QStringLiteral("ㅎㅏㄴ")), QStringLiteral("ㅎㅏㄴ"));
    }
}

TEST(HangulCompose, AtMostFiveThousandEntries)
{
    QStringList lines;
    for (int i = 0; i < 5001; ++i)
        lines << QStringLiteral("가ㄱㅏ%1").arg(i);
    HangulTable t;
    t.loadLines(lines);
    EXPECT_EQ(t.HanTableCount(), 5000);
}

TEST(HangulCompose, TheShippedFileLoadsAndComposes)
{
    QFile f(TestBuildDir() + QStringLiteral("/Data/HanGeul.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Code page 949 with CR LF: the first line is 가 (B0 A1) and its jamo.
    EXPECT_TRUE(bytes.startsWith(ToCp949(QStringLiteral("가ㄱㅏ\r\n"))));
    EXPECT_EQ(bytes.count("\r\n"), 2350);
    HangulTable t;
    t.LoadHangulTable(TestBuildDir() + QStringLiteral("/Data/HanGeul.txt"));
    EXPECT_EQ(t.HanTableCount(), 2350);
    EXPECT_EQ(t.LookupSyllable(QStringLiteral("ㄷㅏㄹㄱ")), QStringLiteral("닭"));   // final cluster as two keys
    EXPECT_EQ(t.LookupSyllable(QStringLiteral("ㄱㅗㅏㅇ")), QStringLiteral("광"));   // compound vowel as two keys
    const struct {
        const char16_t* raw;
        const char16_t* shown;
    } words[] = {
        {u"ㅎㅏㄴㄱㅜㄱㅁㅏㅌㅡ", u"한국마트"},
        {u"ㄱㅣㅁㅊㅓㄹㅅㅜ", u"김철수"},
        {u"ㅅㅏㄹㅁ", u"삶"},
        {u"ㅇㅘ", u"ㅇㅘ"},   // the compound vowel is no key: nothing composes
    };
    for (const auto& w : words)
        EXPECT_EQ(t.ComposeHangulText(QString::fromUtf16(w.raw)), QString::fromUtf16(w.shown));
}

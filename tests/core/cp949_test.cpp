#include "core/cp949.h"

#include <gtest/gtest.h>

TEST(Cp949, BytesAndWidths)
{
    EXPECT_EQ(ToCp949(QStringLiteral("똠")), QByteArray("\x8c\x63"));
    EXPECT_EQ(ToCp949(QStringLiteral("가A")), QByteArray("\xb0\xa1" "A"));
    EXPECT_EQ(ToCp949(QStringLiteral("\u20a9")), QByteArray("?"));
    EXPECT_EQ(ToCp949(QStringLiteral("\U0001F600x")), QByteArray("?x"));
    EXPECT_EQ(Cp949Width(QStringLiteral("판매 ABC")), 8);
    EXPECT_EQ(FromCp949(QByteArray("\x8c\x63" "a")), QStringLiteral("똠a"));
    EXPECT_EQ(FromCp949(QByteArray("a\xb0")), QStringLiteral("a\ufffd"));
}

// ASCII runs of every length around the four-at-a-time copy, before and after the characters that
// need the converter or its replacement: each character comes out as it would alone.
TEST(Cp949, AsciiRunsOfEveryLengthAroundOtherCharacters)
{
    const struct {
        QString text;
        QByteArray bytes;        // alone
        QByteArray wonAsByte;    // alone, the won sign as 0x5C
    } pieces[] = {
        {QStringLiteral("가"), "\xb0\xa1", "\xb0\xa1"},
        {QStringLiteral("\u20a9"), "?", "\\"},
        {QStringLiteral("\U0001F600"), "?", "?"},
        {QString(QChar(0xD800)), "?", "?"},
        {QStringLiteral("\x1b!"), "\x1b!", "\x1b!"},
        {QString(), "", ""},
    };
    for (int before = 0; before <= 9; ++before)
        for (int after = 0; after <= 5; ++after)
            for (const auto& p : pieces) {
                const QString lead = QStringLiteral("ABCDEFGHIJ").left(before);
                const QString tail = QStringLiteral("vwxyz").left(after);
                const QString text = lead + p.text + tail;
                EXPECT_EQ(ToCp949(text), lead.toLatin1() + p.bytes + tail.toLatin1())
                    << before << " " << after << " " << p.bytes.toHex().toStdString();
                QByteArray out(text.size() * 2, '\0');
                out.truncate(WriteCp949(text, out.data(), '\\') - out.data());
                EXPECT_EQ(out, lead.toLatin1() + p.wonAsByte + tail.toLatin1());
            }
}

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

#include "core/xxh64.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// xxHash's own values of XXH64: every road through the algorithm (under 4 bytes, a 4-byte and
// 8-byte tail, stripes of 32, a seed), so that a digest kept by one build is the next one's.
TEST(Xxh64, GivesXxHashsOwnValues)
{
    QByteArray hundred(100, Qt::Uninitialized);
    for (int i = 0; i < 100; ++i)
        hundred[i] = char(i);
    const struct {
        QByteArray bytes;
        quint64 seed;
        quint64 want;
    } cases[] = {
        {"", 0, 0xEF46DB3751D8E999ULL},
        {"a", 0, 0xD24EC4F1A98C6E5BULL},
        {"abc", 0, 0x44BC2CF5AD770999ULL},
        {"abcd", 0, 0xDE0327B0D25D92CCULL},
        {"The quick brown fox jumps over the lazy dog", 0, 0x0B242D361FDA71BCULL},
        {"The quick brown fox jumps over the lazy dog", 0x5eed, 0xBC829B8E9F9C2502ULL},
        {QStringLiteral("고을 가정용 김치 512g\t1000.0000\t\\N").toUtf8(), 0, 0xED92D3CEEFA41F25ULL},
        {hundred, 0x9E3779B185EBCA87ULL, 0x00278BDA0EE3F586ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Xxh64(c.bytes, c.seed), c.want) << c.bytes.left(20).toHex().constData() << " seed " << c.seed;
}

} // namespace

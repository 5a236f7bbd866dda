// The double-byte table against glibc's converter, unit by unit, for all 65,536 UTF-16 code units,
// and the whole-text conversion against the same converter taking one character at a time.
#include "core/cp949.h"
#include "core/cp949_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

// The unit alone through a fresh converter state; nothing when the code page lacks it.
std::optional<QByteArray> ConvertAlone(iconv_t cd, char16_t unit)
{
    char buf[8];
    char* in = reinterpret_cast<char*>(&unit);
    size_t inLeft = 2;
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &o, &oLeft) == size_t(-1))
        return std::nullopt;
    return QByteArray(buf, int(o - buf));
}

TEST(Cp949Table, AgreesWithTheConverterForEveryCodeUnit)
{
    iconv_t cd = iconv_open("CP949", "UTF-16LE");
    ASSERT_NE(cd, iconv_t(-1));
    QString all;
    QByteArray allBytes;
    int doubles = 0;
    for (int u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = char16_t(u);
        const std::optional<QByteArray> alone = ConvertAlone(cd, unit);
        const bool twoBytes = alone && alone->size() == 2;
        doubles += twoBytes;
        ASSERT_EQ(Cp949DoubleByteUnit(unit), twoBytes) << std::hex << u;
        ASSERT_EQ(IsDoubleByte(QChar(unit)), twoBytes) << std::hex << u;
        const QString text = QString(QChar(unit));
        const QByteArray expected = alone ? *alone : QByteArray(1, kCp949Unmappable);
        ASSERT_EQ(ToCp949(text), expected) << std::hex << u;
        ASSERT_EQ(Cp949Width(text), expected.size()) << std::hex << u;
        // Every double-byte character comes back as itself: the byte cuts rely on it.
        if (twoBytes) {
            ASSERT_EQ(FromCp949(expected), text) << std::hex << u;
        }
        // Every unit but the surrogate halves, which would pair up with their neighbours.
        if (!QChar::isSurrogate(unit)) {
            all += text;
            allBytes += expected;
        }
    }
    iconv_close(cd);
    EXPECT_EQ(doubles, 17048);
    // One call over all of them goes on past each character the code page lacks.
    EXPECT_EQ(ToCp949(all), allBytes);
    EXPECT_EQ(Cp949Width(all), allBytes.size());
}

TEST(Cp949Table, SurrogatesAndUnmappablesInsideAText)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("a\U0001F600b"), "a?b"},
        {QStringLiteral("\U0001F600\U0001F600"), "??"},
        {QString(QChar(0xD800)) + QStringLiteral("가"), "?\xb0\xa1"},
        {QStringLiteral("가") + QChar(0xD800), "\xb0\xa1?"},
        {QString(QChar(0xDC00)) + QChar(0xD800), "??"},
        {QString(QChar(0xD800)) + QChar(0xD800) + QChar(0xDC00), "??"},
        {QStringLiteral("\u20a9\u20a9x\ufeff"), "??x?"},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QByteArray("a\0b", 3)},
        {QString(), QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCp949(c.text), c.bytes) << qPrintable(c.text);
        EXPECT_EQ(Cp949Width(c.text), c.bytes.size()) << qPrintable(c.text);
    }
}

// Each thread converts with its own converter.
TEST(Cp949Table, ThreadsConvertAtOnce)
{
    const QString text = QStringLiteral("농심 신라면 \u20a9 똠양꿍 \U0001F600 ABC");
    const QByteArray expected = ToCp949(text);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                wrong[size_t(t)] += ToCp949(text) != expected || FromCp949(expected) != FromCp949(ToCp949(text));
        });
    for (std::thread& t : threads)
        t.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}

} // namespace

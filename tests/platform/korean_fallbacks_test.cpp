// The Korean fallback fonts loaded on a thread while the window's thread lays out its own texts:
// nothing breaks and every width stays what it is without the thread.
#include "platform/start_warm_up.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> KoreanTextWidths(const QStringList& texts)
{
    const QFontMetrics metrics(QApplication::font());
    std::vector<int> widths;
    for (const QString& t : texts)
        widths.push_back(metrics.horizontalAdvance(t));
    return widths;
}

TEST(KoreanFallbacks, ThreadLeavesTheWindowsWidthsAsTheyAre)
{
    const QStringList texts = {QStringLiteral("로그인"), QStringLiteral("아 이 디:"), QStringLiteral("패스워드:"),
                               QStringLiteral("온라인( F1 )"), QStringLiteral("漢字 ㄱㄴ ①"), QStringLiteral("ZevPOS")};
    // The thread starts first: the window's thread meets the fallbacks while they are being loaded.
    std::vector<int> during;
    {
        std::jthread fallbacks(&platform::LoadKoreanFallbacks);
        during = KoreanTextWidths(texts);
    }
    ASSERT_GT(during[0], 0);
    EXPECT_EQ(KoreanTextWidths(texts), during);
    // A second thread finds everything loaded and changes nothing either.
    std::jthread(&platform::LoadKoreanFallbacks).join();
    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() + 3);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(texts[0]), during[0]);
}

} // namespace

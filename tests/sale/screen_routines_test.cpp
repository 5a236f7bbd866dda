// The sales screen's arithmetic and rules that need no window and no database: the work-date
// window, the load's captions and modes, the window size decision, the credit-receipt copies and
// the help text's scale identifiers.
#include "sale/screen_commands.h"
#include "sale/screen_load.h"
#include "sale/work_date.h"
#include "ui/window_routines.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// A window of 30 days would fail the first row already: 15 July plus 30 days is 14 August, not 15
// August. The step is by month, and a day the target month lacks becomes that month's last day.
TEST(WorkDateLimits, OneCalendarMonthEachSideWithTheDayClamped)
{
    struct Case {
        QDate today, lower, upper;
    };
    const Case cases[] = {
        {{2021, 7, 15}, {2021, 6, 15}, {2021, 8, 15}},
        {{2021, 3, 31}, {2021, 2, 28}, {2021, 4, 30}},   // month ends
        {{2020, 3, 31}, {2020, 2, 29}, {2020, 4, 30}},   // leap year
        {{2024, 1, 30}, {2023, 12, 30}, {2024, 2, 29}},  // across the year, into a leap February
        {{2021, 1, 31}, {2020, 12, 31}, {2021, 2, 28}},
        {{2100, 3, 29}, {2100, 2, 28}, {2100, 4, 29}},   // 2100 is no leap year
    };
    for (const Case& c : cases) {
        const WorkDateWindow w = WorkDateLimits(c.today);
        EXPECT_EQ(w.lower, c.lower) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(w.upper, c.upper) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(ScreenLoadRules, CardNetworkCaptions)
{
    struct Case {
        int van, signPad;
        std::optional<QString> caption;
    };
    // The "(S)" mark goes with a sign pad value of exactly 1, not with any non-zero value: 10 with
    // 1 gives "KIS(S)", 10 with 2 gives plain "KIS".
    const Case cases[] = {
        {0, 0, QStringLiteral("(주)엔씨밴")},
        {1, 1, QStringLiteral("KiCC(S)")},
        {3, 1, QStringLiteral("카드사용안함")},   // never with the sign pad mark
        {9, 0, QStringLiteral("나이스")},
        {10, 1, QStringLiteral("KIS(S)")},
        {10, 2, QStringLiteral("KIS")},
        {11, 1, std::nullopt},                    // the design's "?" stays
        {-1, 0, std::nullopt},
    };
    // No caption at all is a different result from an empty one, so the optionals are compared
    // whole.
    for (const Case& c : cases)
        EXPECT_EQ(VanCaption(c.van, c.signPad), c.caption) << c.van << "/" << c.signPad;
}

TEST(ScreenLoadRules, ScannerModeAndPollingInterval)
{
    EXPECT_EQ(ScannerModeFor(1, 1), 0);   // the hand scanner wins
    EXPECT_EQ(ScannerModeFor(0, 1), 1);
    EXPECT_EQ(ScannerModeFor(0, 0), 2);
    // Zero is replaced by 50; a set interval such as 200 passes through unchanged.
    EXPECT_EQ(ScanIntervalFor(0), 50);
    EXPECT_EQ(ScanIntervalFor(200), 200);
}

TEST(ScreenLoadRules, WindowSizeByScreen)
{
    struct Case {
        QSize screen;
        bool sized;
        bool maximised;
    };
    // Neither side decides alone: 1024x600 and 800x600 share a height, and 1366 lies between 1280
    // and 1920, yet the results differ.
    const Case cases[] = {
        {{1024, 600}, false, false},
        {{1366, 768}, false, false},
        {{1280, 1024}, true, false},
        {{800, 600}, true, true},
        {{1920, 1080}, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SizesMainForm(c.screen), c.sized) << c.screen.width() << "x" << c.screen.height();
        if (!c.sized)
            continue;
        const MainFormFit f = FitMainFormDecision(c.screen);
        EXPECT_EQ(f.maximised, c.maximised);
        if (!c.maximised) {
            // At 96 dpi a pixel is 15 twips, so this is 1032 by about 747 pixels, more than an
            // 800x600 screen can hold.
            EXPECT_EQ(f.widthTwips, 15480);
            EXPECT_EQ(f.heightTwips, 11200);
        }
    }
}

TEST(ScreenCommands, CreditReceiptCopiesCycleThroughFive)
{
    int16_t v = 0;
    QList<int> seen;
    // Each result is fed back as the next argument, so six calls from 0 walk the whole cycle and
    // end at 0 again.
    for (int i = 0; i < 6; ++i)
        seen << (v = NextOiPrnSu(v));
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 0}));
    // A count outside the cycle restarts at 0 instead of growing to 10.
    EXPECT_EQ(NextOiPrnSu(9), 0);
}

TEST(ScreenCommands, HelpTextScaleIdentifiers)
{
    // Six pairs with five spaces between them fill 17 characters; shorter lists are padded on the
    // left, here 12 spaces before the 5 characters of "21 22".
    EXPECT_EQ(JulBarcodeGroups(QStringLiteral("2122")), QString(12, u' ') + QStringLiteral("21 22"));
    EXPECT_EQ(JulBarcodeGroups(QString()), QString(17, u' '));
    EXPECT_EQ(JulBarcodeGroups(QStringLiteral("212223242526")), QStringLiteral("21 22 23 24 25 26"));
    // Pairs are cut from the right, so an odd digit stands alone in front.
    EXPECT_EQ(JulBarcodeGroups(QStringLiteral("212")), QString(13, u' ') + QStringLiteral("2 12"));
    const QStringList lines = HelpLines(QStringLiteral("2122"));
    ASSERT_EQ(lines.size(), 42);
    EXPECT_EQ(lines.front(), QStringLiteral("[ 단축 번호 설명서 ]"));
    EXPECT_EQ(lines[38], QStringLiteral("[ 전자저울식별번호: ") + QString(12, u' ') + QStringLiteral("21 22 ]"));
    EXPECT_EQ(lines.back(), QStringLiteral("저울-->식별2자리\u2015번호\u2015금액"));
}

} // namespace

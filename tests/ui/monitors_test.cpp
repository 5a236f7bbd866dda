// The monitor list: the sampling order over rectangles, the screens the grid misses, the look-ups
// and the centring on a monitor.
#include "ui/monitors.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

ScreenArea area(int x, int y, int w, int h, int taskBar = 0)
{
    return ScreenArea{QRect(x, y, w, h), QRect(x, y, w, h - taskBar)};
}

TEST(MonitorOrder, SamplingOrderOnRectangles)
{
    struct Case {
        const char* name;
        std::vector<ScreenArea> screens;   // the platform's order, primary first
        std::vector<int> order;
    };
    const Case cases[] = {
        {"one screen", {area(0, 0, 1024, 768)}, {0}},
        {"second right of the primary", {area(0, 0, 1024, 768), area(1024, 0, 800, 600)}, {0, 1}},
        {"listed second first", {area(1024, 0, 800, 600), area(0, 0, 1024, 768)}, {1, 0}},
        {"second left of the primary", {area(0, 0, 1024, 768), area(-800, 0, 800, 600)}, {1, 0}},
        {"second above the primary", {area(0, 0, 1024, 768), area(0, -600, 800, 600)}, {1, 0}},
        // The grid's points (320, 240), (960, 240), (1600, 240) miss a 320x240 screen at 1024,0.
        {"a small screen is appended", {area(0, 0, 1024, 768), area(1024, 0, 320, 240)}, {0, 1}},
        {"small screens by their corner after the sampled",
         {area(1024, 0, 300, 200), area(0, 0, 1024, 768), area(1024, 200, 300, 200), area(1324, 0, 800, 600)},
         {1, 3, 0, 2}},
        {"no screen", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleMonitorOrder(c.screens), c.order) << c.name;
}

TEST(MonitorOrder, TheListDescribesEachMonitor)
{
    clsMonitors m([] { return std::vector<ScreenArea>{area(0, 0, 1024, 768, 40), area(-1280, -100, 1280, 1024)}; });
    ASSERT_EQ(m.Monitors.size(), 2u);
    const clsMonitor& second = m.Monitors[0];   // met first by the grid
    EXPECT_EQ(second.Handle, 2);
    EXPECT_EQ(second.Left, -1280);
    EXPECT_EQ(second.Right, 0);
    EXPECT_EQ(second.Top, -100);
    EXPECT_EQ(second.Bottom, 924);
    EXPECT_EQ(second.Width, 1280);
    EXPECT_EQ(second.Height, 1024);
    EXPECT_EQ(m.Monitors[1].WorkBottom, 728);
    EXPECT_EQ(m.DesktopLeft(), -1280);
    EXPECT_EQ(m.DesktopTop(), -100);
    EXPECT_EQ(m.DesktopWidth(), 2304);
    EXPECT_EQ(m.GetMonitorFromXYPoint(10, 10, 0), 1);
    EXPECT_EQ(m.GetMonitorFromXYPoint(-10, 10, 0), 2);
    EXPECT_EQ(m.GetMonitorFromXYPoint(5000, 10, 0), 0);
    EXPECT_EQ(m.GetMonitorFromXYPoint(5000, 10, 1), 1);

    // The primary's work area is 1024x728: a window larger than it gets a negative offset.
    QWidget w;
    w.resize(400, 300);
    m.CenterFormOnMonitor(&w);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(312, 214));
    w.resize(1100, 300);
    m.CenterFormOnMonitor(&w);
    EXPECT_EQ(w.frameGeometry().left(), -38);
}

TEST(MonitorOrder, QtsScreensOnThisPlatform)
{
    clsMonitors m;
    ASSERT_GE(m.Monitors.size(), 1u);
    EXPECT_EQ(m.Monitors[0].Width, QtScreenAreas()[0].rect.width());
}

TEST(MonitorOrder, TwoQtScreens)
{
    if (qEnvironmentVariableIsEmpty("ZEVPOS_TWO_SCREENS"))
        GTEST_SKIP() << "runs on the two-screen platform file only";
    clsMonitors m;
    ASSERT_EQ(m.Monitors.size(), 2u);
    EXPECT_EQ(m.Monitors[0].Left, 0);
    EXPECT_EQ(m.Monitors[0].Width, 1024);
    EXPECT_EQ(m.Monitors[1].Left, 1024);
    EXPECT_EQ(m.Monitors[1].Width, 800);
    // A window centred with the second screen's window as reference lands on it.
    QWidget ref, w;
    ref.setGeometry(1100, 100, 200, 100);
    w.resize(400, 300);
    m.CenterFormOnMonitor(&w, &ref);
    EXPECT_EQ(m.GetMonitorFromWindow(&w, 0), m.Monitors[1].Handle);
}

} // namespace

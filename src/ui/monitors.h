#pragma once
// The monitors of the terminal in the order the customer display relies on: the order in which a
// 640x480 sampling grid over the virtual desktop meets each one (rows from the top, each row from
// the left), then any screen too small for the grid to meet, by its top-left corner.
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// One screen as the platform describes it: its rectangle and its work area (without task bars),
// in virtual-desktop pixels.
struct ScreenArea {
    QRect rect;
    QRect work;
};

// The positions in screens, in sampling order.
std::vector<int> SampleMonitorOrder(const std::vector<ScreenArea>& screens);

class clsMonitor {
public:
    int32_t Handle = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
    int32_t WorkLeft = 0, WorkRight = 0, WorkTop = 0, WorkBottom = 0;
};

class clsMonitors {
public:
    // Where the screens come from: Qt's screens by default; tests give their own.
    using ScreenSource = std::function<std::vector<ScreenArea>()>;
    explicit clsMonitors(ScreenSource source = {});

    // In sampling order; a monitor's Handle is its position in the platform's list plus 1.
    std::vector<clsMonitor> Monitors;
    int32_t DesktopLeft() const;
    int32_t DesktopTop() const;
    int32_t DesktopWidth() const;
    int32_t DesktopHeight() const;

    // The monitor holding the window's centre or the point; with flags 1 the primary (the
    // platform's first) when none does, with 0 then 0.
    int32_t GetMonitorFromWindow(const QWidget* window, int flags) const;
    int32_t GetMonitorFromXYPoint(int x, int y, int flags) const;
    // Moves the window to the centre of the work area of the reference window's monitor (or of
    // the monitor at 1,1), offset from the monitor's origin; its size does not change.
    void CenterFormOnMonitor(QWidget* formToCenter, const QWidget* referenceForm = nullptr) const;
    void Refresh();

private:
    ScreenSource source_;
    std::vector<ScreenArea> screens_;
    QRect desktop_;
};

// The screens Qt reports, in its own order.
std::vector<ScreenArea> QtScreenAreas();

/*
 * Keeps a snapshot of the screens' rectangles and answers which monitor a point or window is on,
 * and where to centre a form. Refresh takes the snapshot from a replaceable source, orders the
 * screens by sampling the desktop, and fills Monitors. A handle is the screen's index in the
 * snapshot plus one, so 0 can mean none, and it is not a position in Monitors. The constructor
 * refreshes once; after a change of screens Refresh must be called again.
 */
#include "ui/monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect desktopOf(const std::vector<ScreenArea>& screens)
{
    QRect d;
    for (const ScreenArea& s : screens)
        d = d.united(s.rect);
    return d;
}

// Where screens overlap, as mirrored ones do, the first in the list wins.
int screenAt(const std::vector<ScreenArea>& screens, QPoint p)
{
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i].rect.contains(p))
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::vector<int> SampleMonitorOrder(const std::vector<ScreenArea>& screens)
{
    std::vector<int> order;
    if (screens.empty())
        return order;
    const QRect d = desktopOf(screens);
    // The bounds are the desktop's width and height, not its right and bottom edge: with a left
    // and top never positive the grid covers the whole desktop.
    const int left = std::min(d.left(), 0), top = std::min(d.top(), 0);
    // Samples the centres of 640 by 480 cells, row by row, and lists a screen when a point first
    // hits it. The order thus follows position, not index: with a second screen 1920 wide to the
    // left of the primary, x starts at -1920, the first point is at -1600, and that screen comes
    // first.
    for (int y = top; y <= d.height(); y += 480) {
        for (int x = left; x <= d.width(); x += 640) {
            const int i = screenAt(screens, QPoint(x + 320, y + 240));
            if (i >= 0 && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        }
    }
    // A screen no sample point fell on would never show the display: after the sampled ones, by
    // its top-left corner.
    std::vector<int> missed;
    for (int i = 0; i < static_cast<int>(screens.size()); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end())
            missed.push_back(i);
    std::stable_sort(missed.begin(), missed.end(), [&](int a, int b) {
        const QPoint pa = screens[a].rect.topLeft(), pb = screens[b].rect.topLeft();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    order.insert(order.end(), missed.begin(), missed.end());
    return order;
}

std::vector<ScreenArea> QtScreenAreas()
{
    std::vector<ScreenArea> areas;
    // The primary first, so that it is the monitor a failed look-up falls back on.
    QList<QScreen*> screens = QGuiApplication::screens();
    // Removed before it is put in front, so the primary is not listed twice. It thereby gets
    // handle 1.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (QScreen* s : screens)
        areas.push_back(ScreenArea{s->geometry(), s->availableGeometry()});
    return areas;
}

// An empty source means the real Qt screens.
clsMonitors::clsMonitors(ScreenSource source) : source_(source ? std::move(source) : ScreenSource(QtScreenAreas))
{
    Refresh();
}

void clsMonitors::Refresh()
{
    screens_ = source_();
    desktop_ = desktopOf(screens_);
    Monitors.clear();
    for (int i : SampleMonitorOrder(screens_)) {
        const ScreenArea& s = screens_[static_cast<size_t>(i)];
        clsMonitor m;
        m.Handle = i + 1;
        m.Left = s.rect.left();
        // Right and Bottom lie one past the last pixel, unlike QRect::right(): left 0 and width
        // 1920 give 1920, not 1919. Width and Height below rely on this.
        m.Right = s.rect.left() + s.rect.width();
        m.Top = s.rect.top();
        m.Bottom = s.rect.top() + s.rect.height();
        m.WorkLeft = s.work.left();
        m.WorkRight = s.work.left() + s.work.width();
        m.WorkTop = s.work.top();
        m.WorkBottom = s.work.top() + s.work.height();
        m.Height = m.Bottom - m.Top;
        m.Width = m.Right - m.Left;
        Monitors.push_back(m);
    }
}

int32_t clsMonitors::DesktopLeft() const { return desktop_.left(); }
int32_t clsMonitors::DesktopTop() const { return desktop_.top(); }
int32_t clsMonitors::DesktopWidth() const { return desktop_.width(); }
int32_t clsMonitors::DesktopHeight() const { return desktop_.height(); }

int32_t clsMonitors::GetMonitorFromXYPoint(int x, int y, int flags) const
{
    const int i = screenAt(screens_, QPoint(x, y));
    if (i >= 0)
        return i + 1;
    // Flag 1 asks for a fallback to the first screen when the point is on none; other flags give
    // 0, as does an empty snapshot.
    return flags == 1 && !screens_.empty() ? 1 : 0;
}

int32_t clsMonitors::GetMonitorFromWindow(const QWidget* window, int flags) const
{
    if (!window)
        return flags == 1 && !screens_.empty() ? 1 : 0;
    // A window lying across two screens counts for the one that holds the centre of its frame.
    const QRect frame = window->frameGeometry();
    return GetMonitorFromXYPoint(frame.center().x(), frame.center().y(), flags);
}

void clsMonitors::CenterFormOnMonitor(QWidget* formToCenter, const QWidget* referenceForm) const
{
    if (!formToCenter)
        return;
    // Both look-ups pass flag 1, so the handle is 0 only when there are no screens at all. Without
    // a reference form the point 1,1 decides.
    const int32_t handle =
        referenceForm ? GetMonitorFromWindow(referenceForm, 1) : GetMonitorFromXYPoint(1, 1, 1);
    const QSize size = formToCenter->frameGeometry().size();
    if (handle <= 0 || handle > static_cast<int32_t>(screens_.size())) {
        formToCenter->move((desktop_.width() - size.width()) / 2, (desktop_.height() - size.height()) / 2);
        return;
    }
    // The offsets come from the monitor's rectangle, the centring from its work area's size.
    const ScreenArea& s = screens_[static_cast<size_t>(handle - 1)];
    // For a screen at left 1920 with a work area 1920 wide, a form 800 wide goes to 1920 + (1920 -
    // 800) / 2 = 2480.
    formToCenter->move(s.rect.left() + (s.work.width() - size.width()) / 2,
                       s.rect.top() + (s.work.height() - size.height()) / 2);
}

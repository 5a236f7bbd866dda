#pragma once
// Top-level windows of other programs, closed by title. On an X11 session they are found on the
// X display; the offscreen platform and sessions without X have none, and closing them does
// nothing.
#include <QByteArray>
#include <QString>
#include <memory>

namespace platform {

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // Asks every top-level window of another process whose title contains the text (letter case
    // counts) to close, and returns at once with the number of windows asked. An empty text
    // matches nothing.
    virtual int closeByTitle(const QString& text) = 0;
};

// The session's: the X display when the program runs on X (the xcb platform), otherwise none.
DesktopWindows& desktopWindows();
void setDesktopWindows(DesktopWindows* w);   // nullptr restores the session's own

// The windows of an X display (":1"; empty: $DISPLAY). Each call connects anew, so a display
// that is gone only means that no window is asked.
std::unique_ptr<DesktopWindows> X11Windows(const QByteArray& display);

} // namespace platform

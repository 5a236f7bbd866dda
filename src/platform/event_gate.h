#pragma once
// Timer ticks and serial receive events arrive through the message loop; while a modal window
// is open (or their own handler still runs) they must not run their handler again. Everything
// that raises such an event asks EventsHeld() first.
#include <QObject>
#include <QTimer>

namespace platform {

// Marks a modal window of our own (also one that is not a QDialog, such as a scripted box).
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// True inside a ModalScope, or when the installed probe sees a modal window of the desktop.
bool ModalWindowOpen();
void SetModalWindowProbe(bool (*probe)());

// The windows' timer control: Interval in milliseconds, Enabled, and the Timer event. A tick that
// falls while a modal window is open or while the previous tick's handler runs is dropped.
class PosTimer : public QObject {
    Q_OBJECT
public:
    explicit PosTimer(QObject* parent = nullptr);
    int interval() const { return timer_.interval(); }
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);   // switching on restarts the interval

signals:
    void Timer();

private:
    void tick();
    QTimer timer_;
    bool enabled_ = false;
    bool running_ = false;
};

} // namespace platform

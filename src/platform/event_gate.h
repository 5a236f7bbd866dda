#pragma once
// Timer ticks and serial receive events arrive through the message loop; while a modal window
// is open (or their own handler still runs) they must not run their handler again. Everything
// that raises such an event asks EventsHeld() first.
#include <QElapsedTimer>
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

// A long wait's turn for the windows, called every few tens of milliseconds from inside the wait
// (a statement, a server's answer, a table's rows) on the event loop's thread: what the window
// system sent is handled (a part of a window uncovered is repainted, a window shown painted), the
// paints asked for are made and the timers marked to run in waits tick (a clock). The cashier's
// keys and clicks, every other timer, the serial ports and the sockets wait for the wait's end
// (no command starts and no timer's handler reaches a link inside it); PosTimer ticks and serial
// receives are held as in a modal window. Nothing when called inside itself or off that thread.
void PaintWhileWaiting();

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
    // A timer whose handler only shows (a clock) ticks inside a long wait too (PaintWhileWaiting).
    void setRunsInWaits(bool on);
    ~PosTimer() override;
    // From PaintWhileWaiting: the tick, when its interval has passed since the last.
    void waitTick();

signals:
    void Timer();

private:
    void tick();
    QTimer timer_;
    QElapsedTimer since_;
    bool enabled_ = false;
    bool running_ = false;
};

} // namespace platform

/*
 * Counts the open modal scopes and drops timer ticks while one is open. A long wait opens such a
 * scope around its own event processing, then ticks the registered timers through waitTick(),
 * which does not ask the gate.
 */
#include "platform/event_gate.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

namespace platform {
namespace {
int modalDepth = 0;
bool (*modalProbe)() = nullptr;
bool waitTurn = false;

QList<PosTimer*>& WaitTimers()
{
    static QList<PosTimer*> timers;
    return timers;
}
}

void PaintWhileWaiting()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (waitTurn || !app || QThread::currentThread() != app->thread())
        return;
    waitTurn = true;
    struct Reset {
        ~Reset() { waitTurn = false; }
    } reset;
    const ModalScope held;
    // The keys and clicks stay queued in order for the wait's end; the window system's other
    // events (an expose, a window mapped or moved) are handled now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    // A handler may delete timers or change the list, so the loop runs over a copy whose entries
    // turn null on deletion.
    QList<QPointer<PosTimer>> timers;
    for (PosTimer* t : WaitTimers())
        timers << t;
    for (const QPointer<PosTimer>& t : timers)
        if (t)
            t->waitTick();
}

ModalScope::ModalScope() { ++modalDepth; }
ModalScope::~ModalScope() { --modalDepth; }

bool ModalWindowOpen()
{
    return modalDepth > 0 || (modalProbe && modalProbe());
}

void SetModalWindowProbe(bool (*probe)()) { modalProbe = probe; }

PosTimer::PosTimer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &PosTimer::tick);
}

PosTimer::~PosTimer()
{
    WaitTimers().removeAll(this);
}

void PosTimer::setRunsInWaits(bool on)
{
    // Removing first keeps a timer from being listed twice when it is switched on again.
    WaitTimers().removeAll(this);
    if (on)
        WaitTimers() << this;
}

void PosTimer::waitTick()
{
    // With an interval of 1000, a call 400 ms after the last tick does nothing. Before the first
    // tick since_ is invalid, so that one comes at once.
    if (!enabled_ || running_ || (since_.isValid() && since_.elapsed() < timer_.interval()))
        return;
    since_.start();
    running_ = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset{running_};
    emit Timer();
}

void PosTimer::setInterval(int ms)
{
    timer_.setInterval(ms);
    if (enabled_)
        timer_.start();
}

void PosTimer::setEnabled(bool on)
{
    enabled_ = on;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void PosTimer::tick()
{
    if (running_ || ModalWindowOpen())
        return;
    // waitTick() measures from here too, so a tick just before a wait delays the first one inside
    // it.
    since_.start();
    running_ = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset{running_};
    emit Timer();
}

} // namespace platform

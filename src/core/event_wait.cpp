/*
 * Runs the Qt event loop in passes until a condition holds or the time runs out; a condition met
 * during the last pass still counts.
 */
#include "core/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

bool WaitOnEvents(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the loop at the bound even when nothing else happens.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        // A timer that fired while the deadline still has time left is started again, for at least
        // 1 ms.
        if (!bound.isActive())
            bound.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (done())
            return true;
    }
    return done();
}

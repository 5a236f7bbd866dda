#pragma once
// Waits on a condition with a bound, letting the event loop run meanwhile. Use it as
// ASSERT_TRUE(WaitFor([&] { return ...; })); Qt's QTRY_* macros do not report to GoogleTest.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

template <typename Pred>
bool WaitFor(Pred pred, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        // Run the loop until the next event or a short slice, then look again.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

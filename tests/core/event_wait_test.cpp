// The bounded wait: events run inside it, it ends when the condition holds or the bound ran out.
#include "core/event_wait.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(EventWait, EndsOnTheConditionOrTheBound)
{
    bool set = false;
    QTimer::singleShot(20, [&] { set = true; });
    EXPECT_FALSE(set);
    EXPECT_TRUE(WaitOnEvents([&] { return set; }, 5000));

    // Already true: no event runs.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(WaitOnEvents([] { return true; }, 5000));
    EXPECT_FALSE(ran);

    // Nothing ever happens: the bound ends it, also with no event pending at all.
    EXPECT_FALSE(WaitOnEvents([] { return false; }, 50));
    EXPECT_FALSE(WaitOnEvents([] { return false; }, 0));
    EXPECT_TRUE(ran);   // the queued event ran inside the first of those waits

    // A posted call (as a component's event) is delivered inside the wait.
    int calls = 0;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++calls; }, Qt::QueuedConnection);
    EXPECT_TRUE(WaitOnEvents([&] { return calls == 1; }, 5000));
}

} // namespace

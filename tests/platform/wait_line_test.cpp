// A long wait's line: its counts as the wait reports them, and when they stand still the seconds
// since they last moved, ticked by the wait's own turns for the windows while every timer's
// handler is held (the line moves through one long statement). A label never shown by the line is
// left alone.
#include "platform/event_gate.h"
#include "platform/wait_line.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The wait's turns for the windows, as a statement run apart gives them, until the label shows
// want or a bound passes; the timers' handlers held meanwhile as in a download.
bool WaitTurnsUntil(const QLabel& label, const QString& want, int boundMs = 5000)
{
    const platform::ModalScope timersWait;
    for (QDeadlineTimer bound(boundMs); !bound.hasExpired();) {
        platform::PaintWhileWaiting();
        if (label.text() == want)
            return true;
    }
    return false;
}

TEST(WaitLine, CountsStandAsReportedAndTheSecondsMoveWhileTheyStandStill)
{
    QLabel idle(QStringLiteral("* Send End *"));
    const platform::WaitLine idleLine(&idle);
    QLabel label;
    platform::WaitLine line(&label);
    line.show(QStringLiteral("GdsCode 2000/50000"));
    EXPECT_EQ(label.text(), QStringLiteral("GdsCode 2000/50000"));
    EXPECT_TRUE(WaitTurnsUntil(label, QStringLiteral("GdsCode 2000/50000 (1초)")));
    EXPECT_TRUE(WaitTurnsUntil(label, QStringLiteral("GdsCode 2000/50000 (2초)")));
    // A line given nothing to show leaves its label's own text.
    EXPECT_EQ(idle.text(), QStringLiteral("* Send End *"));
    // Counts that move start the seconds again.
    line.show(QStringLiteral("GdsCode 4000/50000"));
    EXPECT_EQ(label.text(), QStringLiteral("GdsCode 4000/50000"));
    EXPECT_TRUE(WaitTurnsUntil(label, QStringLiteral("GdsCode 4000/50000 (1초)")));
}

} // namespace

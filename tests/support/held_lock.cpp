/*
 * Holds a database transaction open in a child process so that the test meets its locks. The
 * constructor starts this program again on the Hold test, passes the connection, statements and
 * time in environment variables, and blocks until the child prints HELD, ends, or 60 seconds pass.
 * Closing the child's stdin is the signal to roll back.
 */
#include "support/held_lock.h"

#include "db/connection.h"
#include "support/child_test.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kConn = QStringLiteral("ZEVPOS_HOLD_CONN");
const QString kSql = QStringLiteral("ZEVPOS_HOLD_SQL");
const QString kSecs = QStringLiteral("ZEVPOS_HOLD_SECS");
// A control character, since the statements themselves may hold semicolons and line breaks.
constexpr QChar kSeparator = u'\x1f';

} // namespace

// The holder, in its child process: "HELD" once the statements ran, then waits for its stdin to
// close (or the time to run out) and rolls back.
TEST(HeldLockChild, Hold)
{
    const QString text = qEnvironmentVariable(qPrintable(kConn));
    if (text.isEmpty())
        GTEST_SKIP() << "run by HeldLock";
    Connection conn;
    conn.open(text, ShareMode::Separate);
    conn.beginTrans();
    for (const QString& sql : qEnvironmentVariable(qPrintable(kSql)).split(kSeparator, Qt::SkipEmptyParts))
        conn.query(sql);
    std::printf("HELD\n");
    std::fflush(stdout);
    // A closed stdin wakes poll() even though only POLLIN is asked for; 30 seconds become 30000
    // ms.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    ::poll(&in, 1, qEnvironmentVariableIntValue(qPrintable(kSecs)) * 1000);
    conn.rollbackTrans();
}

HeldLock::HeldLock(const QString& connText, const QStringList& statements, int holdSecs)
{
    proc_ = StartChildTest(QStringLiteral("HeldLockChild.Hold"),
                           {{kConn, connText}, {kSql, statements.join(kSeparator)}, {kSecs, QString::number(holdSecs)}});
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!out.contains("HELD\n") && !deadline.hasExpired()) {
        // A child that ended early stops the wait, but only after its last output was read.
        if (proc_->state() == QProcess::NotRunning && !proc_->bytesAvailable())
            break;
        proc_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += proc_->readAllStandardOutput();
    }
    held_ = out.contains("HELD\n");
    if (!held_)
        error_ = QString::fromUtf8(out + proc_->readAllStandardError());
}

HeldLock::~HeldLock()
{
    release();
}

void HeldLock::release()
{
    if (!proc_ || proc_->state() == QProcess::NotRunning)
        return;
    proc_->closeWriteChannel();
    if (!proc_->waitForFinished(60000))
        proc_->kill();
    proc_->waitForFinished(5000);
}

/*
 * Runs the relay as a child process and talks to it in lines over its standard input and output.
 * The constructor waits for the line that names its port; after that each command is written and
 * its single reply read before the next. RelayDeadline watches from a thread of its own and kills
 * the process when time runs out.
 */
#include "support/tcp_relay.h"

#include "db/conn_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>

namespace {
constexpr int kAnswerMs = 10000;   // the relay answers at once; this is a machine under load
}

TcpRelay::TcpRelay(const QString& host, quint16 port)
{
    // Only standard error is passed on; standard output stays readable here because it carries the
    // replies.
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../zevpos_relay"),
                {QStringLiteral("--to"), host + u':' + QString::number(port)});
    if (!proc_.waitForStarted(kAnswerMs)) {
        error_ = QStringLiteral("the relay did not start: ") + proc_.errorString();
        return;
    }
    const QByteArray line = readLine();
    if (!line.startsWith("LISTEN ")) {
        error_ = QStringLiteral("the relay said: ") + QString::fromUtf8(line);
        return;
    }
    // "LISTEN 40123" gives 40123; text that is no number gives 0, which started() reports as not
    // started.
    port_ = quint16(line.mid(7).toUInt());
}

TcpRelay::~TcpRelay()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    proc_.closeWriteChannel();   // the end of its input ends it
    if (!proc_.waitForFinished(kAnswerMs)) {
        proc_.kill();
        proc_.waitForFinished(kAnswerMs);
    }
}

// The process number is copied on the calling thread, so the watching thread does not touch the
// relay object.
RelayDeadline::RelayDeadline(const TcpRelay& relay, int ms)
    : thread_([this, pid = relay.pid(), ms] {
          std::unique_lock lock(m_);
          // The wait gives true once done_ is set, so only a timeout goes on to the kill. A pid of
          // 0 or less must not reach kill(), where it means a group of processes.
          if (cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; }) || pid <= 0)
              return;
          fired_ = true;
          ::kill(pid_t(pid), SIGKILL);
      })
{
}

RelayDeadline::~RelayDeadline()
{
    {
        // Setting done_ under the lock keeps the watcher from missing it between its check and its
        // wait.
        std::lock_guard lock(m_);
        done_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Gives an empty line on timeout or when the relay has ended; that matches no expected reply, so
// the callers report failure.
QByteArray TcpRelay::readLine()
{
    const QDeadlineTimer deadline(kAnswerMs);
    while (!proc_.canReadLine()) {
        if (deadline.hasExpired() || proc_.state() == QProcess::NotRunning)
            return {};
        proc_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return proc_.readLine().trimmed();
}

bool TcpRelay::send(const QByteArray& command)
{
    if (!started())
        return false;
    proc_.write(command + '\n');
    return readLine() == "OK " + command;
}

int TcpRelay::links()
{
    if (!started())
        return -1;
    proc_.write("links\n");
    const QByteArray line = readLine();
    return line.startsWith("LINKS ") ? line.mid(6).toInt() : -1;
}

std::pair<QString, quint16> ConnServer(const QString& connText)
{
    const QString server = ParseConnText(connText).server;
    const qsizetype colon = server.lastIndexOf(u':');
    if (colon < 0)
        return {server, quint16(5432)};
    return {server.left(colon), quint16(server.mid(colon + 1).toUInt())};
}

QString RelayedConnText(const QString& connText, const TcpRelay& relay)
{
    ConnParts parts = ParseConnText(connText);
    parts.server = QStringLiteral("127.0.0.1:") + QString::number(relay.port());
    return MakeConnText(parts);
}

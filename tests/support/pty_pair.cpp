/*
 * Runs socat as a child process to get two linked pseudo-terminals and keeps the second one open,
 * so a test can play the device at the far end of a serial line. The constructor does all the
 * setup and leaves both paths empty when a step fails, which is what ok() looks at. The timed
 * reads and writePeer share one non-blocking descriptor and pair poll with a deadline, so a silent
 * line ends in a short or empty result, not in a hang.
 */
#include "pty_pair.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    socat_.setReadChannel(QProcess::StandardError);
    socat_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                           QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
    if (!socat_.waitForStarted(5000)) {
        error = QStringLiteral("socat did not start: ") + socat_.errorString();
        return;
    }
    // socat names both ptys on stderr, then reports that the transfer loop runs.
    QByteArray err;
    static const QRegularExpression pty(QStringLiteral("PTY is (\\S+)"));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !err.contains("starting data transfer loop")) {
        // Output is gathered over several reads, since a message can arrive in pieces. The floor
        // of 1 ms covers a deadline that runs out between the loop's check and this call.
        socat_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        err += socat_.readAllStandardError();
    }
    QStringList paths;
    for (auto it = pty.globalMatch(QString::fromLatin1(err)); it.hasNext();)
        paths << it.next().captured(1);
    if (paths.size() != 2 || !err.contains("starting data transfer loop")) {
        error = QStringLiteral("socat gave no pty pair: ") + QString::fromLatin1(err);
        return;
    }
    a = paths[0];
    b = paths[1];
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; O_NONBLOCK leaves all
    // waiting to poll.
    peerFd_ = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (peerFd_ < 0) {
        error = QStringLiteral("cannot open ") + b;
        a.clear();
        b.clear();
    }
}

PtyPair::~PtyPair()
{
    if (peerFd_ >= 0)
        ::close(peerFd_);
    if (socat_.state() != QProcess::NotRunning) {
        socat_.terminate();
        // The wait after kill() lets the child be gone before QProcess is destroyed.
        if (!socat_.waitForFinished(3000)) {
            socat_.kill();
            socat_.waitForFinished(3000);
        }
    }
}

QByteArray PtyPair::readPeer(int count, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    // The count is a minimum: with 10 bytes waiting, a call for 3 returns all 10.
    while (out.size() < count && !deadline.hasExpired()) {
        pollfd p{peerFd_, POLLIN, 0};
        if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(peerFd_, buf, sizeof buf);
        if (n > 0)
            out.append(buf, int(n));
    }
    return out;
}

QByteArray PtyPair::drainPeer()
{
    QByteArray out;
    pollfd p{peerFd_, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
        char buf[4096];
        const ssize_t n = ::read(peerFd_, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, int(n));
    }
    return out;
}

QByteArray PtyPair::readPeerUntil(const QByteArray& marker, bool* timedOut, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    // The marker counts as found when it is the last thing received: for marker "END", "abcEND"
    // gives "abc".
    while (!out.endsWith(marker) && !deadline.hasExpired()) {
        pollfd p{peerFd_, POLLIN, 0};
        if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(peerFd_, buf, sizeof buf);
        if (n > 0)
            out.append(buf, int(n));
    }
    const bool ok = out.endsWith(marker);
    if (timedOut)
        *timedOut = !ok;
    return ok ? out.left(out.size() - marker.size()) : QByteArray();
}

bool PtyPair::writePeer(const QByteArray& bytes)
{
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    while (done < bytes.size() && !deadline.hasExpired()) {
        // A write may take part of the bytes, so the next one starts at done; a full line gives -1
        // and waits up to 100 ms for room.
        const ssize_t n = ::write(peerFd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else {
            pollfd p{peerFd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    return done == bytes.size();
}

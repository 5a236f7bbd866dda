/*
 * Sends one request over a fresh TCP socket and runs a local event loop until the answer is whole,
 * the connection ends or a bound runs out. The socket's handlers gather bytes in one buffer, which
 * AnswerReader judges after each arrival and once more after the loop, then knowing whether the
 * peer closed. The outcome follows from that verdict and the connected, closed and failed flags.
 * Timers and other events of the thread still run during the wait, while user input is held back.
 */
#include "core/http_once.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// What of an answer is read so far, and whether it is whole.
class AnswerReader {
public:
    // True once the answer is whole; closed: the peer has ended the connection.
    bool whole(const QByteArray& in, bool closed)
    {
        // The head is parsed once, when its blank line is in. bodyStart_ is an offset into the
        // buffer, so every call must pass the same buffer, grown only at its end.
        if (!head_) {
            const qsizetype end = in.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            readHead(in.left(end));
            bodyStart_ = end + 4;
        }
        const QByteArray rest = in.mid(bodyStart_);
        // Chunks take precedence over a length, as HTTP/1.1 demands when both headers are present.
        if (chunked_)
            return Unchunk(rest, body_);
        if (length_) {
            if (rest.size() < *length_)
                return false;
            body_ = rest.left(*length_);
            return true;
        }
        // Neither length nor chunks: the answer ends with the connection.
        body_ = rest;
        // The handlers pass false here, so an answer of this kind is accepted only by the call
        // after the loop.
        return closed;
    }
    bool headRead() const { return head_; }
    int status() const { return status_; }
    const QByteArray& contentType() const { return contentType_; }
    const QByteArray& body() const { return body_; }

private:
    void readHead(const QByteArray& head)
    {
        head_ = true;
        const QList<QByteArray> lines = head.split('\n');
        // "HTTP/1.1 200 OK"
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        // A missing or unreadable status code counts as 0.
        status_ = first.value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qlonglong n = value.toLongLong(&ok);
                // An unreadable or negative length is ignored, as if the header were absent.
                if (ok && n >= 0)
                    length_ = n;
            } else if (name == "transfer-encoding") {
                chunked_ = value.toLower().contains("chunked");
            } else if (name == "content-type") {
                contentType_ = value;
            }
        }
        // No body after these whatever the headers say.
        if (status_ == 204 || status_ == 304 || (status_ >= 100 && status_ < 200))
            length_ = 0;
    }
    // The chunks of in, decoded into out; true once the last one (size 0) is in.
    static bool Unchunk(const QByteArray& in, QByteArray& out)
    {
        // Decoding starts over on each call, because out may hold the partial body of the previous
        // one.
        out.clear();
        qsizetype at = 0;
        for (;;) {
            const qsizetype eol = in.indexOf("\r\n", at);
            if (eol < 0)
                return false;
            bool ok = false;
            // The size is hexadecimal and anything after ";" is dropped: "1a;x=1" reads as 26.
            const qlonglong size = in.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return false;
            if (size == 0)
                return true;
            // The data and its closing CR LF must both be in. For "5\r\nhello\r\n" eol is 1, so 10
            // bytes are needed and the next chunk starts at 10.
            if (in.size() < eol + 2 + size + 2)
                return false;
            out += in.mid(eol + 2, size);
            at = eol + 2 + size + 2;
        }
    }

    bool head_ = false;
    qsizetype bodyStart_ = 0;
    int status_ = 0;
    std::optional<qlonglong> length_;
    bool chunked_ = false;
    QByteArray contentType_;
    QByteArray body_;
};

QByteArray RequestText(const QByteArray& method, const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // port() is -1 when the address names none; Host then goes without one.
    if (url.port() > 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray text = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: */*\r\n";
    if (method == "POST")
        text += "Content-Length: 0\r\n";
    // Asking the server to close is what ends an answer with neither length nor chunks.
    return text + "Connection: close\r\n\r\n";
}

} // namespace

HttpOnceReply HttpOnce(const QByteArray& method, const QUrl& url, int connectMs, int idleMs, int totalMs)
{
    HttpOnceReply out;
    if (!url.isValid() || url.host().isEmpty()) {
        out.outcome = HttpOnceReply::NotReached;
        out.error = QStringLiteral("invalid address: ") + url.toString();
        return out;
    }
    QTcpSocket socket;
    QByteArray in;
    AnswerReader reader;
    bool closed = false;
    bool failed = false;
    QDeadlineTimer idle(idleMs);
    // The context of every handler. It is declared after the socket and the variables the socket's
    // handlers use, so it is destroyed before them and no handler runs during the socket's own
    // teardown.
    QEventLoop loop;
    const auto check = [&] {
        if (closed || failed || reader.whole(in, false))
            loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        out.connected = true;
        // Once, whatever the connection does next: never written again.
        socket.write(RequestText(method, url));
        // The silence is counted from the connection, so a slow connect does not use it up.
        idle.setRemainingTime(idleMs);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        in += socket.readAll();
        idle.setRemainingTime(idleMs);
        check();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        in += socket.readAll();
        closed = true;
        check();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        // The peer closing is the normal end of an answer here, not a failure; whether it was
        // whole is decided after the loop.
        if (e == QAbstractSocket::RemoteHostClosedError) {
            in += socket.readAll();
            closed = true;
        } else {
            failed = true;
        }
        check();
    });
    const QDeadlineTimer total(totalMs);
    const QDeadlineTimer connectBound(std::min(connectMs, totalMs));
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (total.hasExpired() || (!out.connected && connectBound.hasExpired()) || (out.connected && idle.hasExpired()))
            loop.quit();
    });
    // The bounds are polled, so one is noticed up to about 20 ms late.
    tick.start(20);
    socket.connectToHost(url.host(), quint16(url.port(80)));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    tick.stop();
    // Asked before the flags, so a whole answer counts even if a bound ran out or an error
    // followed it.
    if (reader.whole(in, closed)) {
        out.outcome = HttpOnceReply::Answered;
        out.status = reader.status();
        out.contentType = reader.contentType();
        out.body = reader.body();
    } else if (!out.connected && (failed || closed)) {
        out.outcome = HttpOnceReply::NotReached;
        out.error = socket.errorString();
    } else if (!out.connected) {
        out.outcome = HttpOnceReply::TimedOut;
        out.error = QStringLiteral("no connection within %1 ms").arg(std::min(connectMs, totalMs));
    } else if (closed || failed) {
        out.outcome = HttpOnceReply::Lost;
        out.error = failed ? socket.errorString() : QStringLiteral("the connection ended before the whole answer");
    } else {
        out.outcome = HttpOnceReply::TimedOut;
        out.error = QStringLiteral("no whole answer within its bound");
    }
    // Drops the connection at once without waiting for unsent data. The disconnected handler may
    // run once more, but it no longer changes out.
    socket.abort();
    return out;
}

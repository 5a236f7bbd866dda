/*
 * Performs a blocking HTTP GET in two ways that fill the same reply struct. One drives Qt's
 * network stack with a local event loop and two timers; the other hands the request to HttpOnce
 * and maps its result onto the same outcomes. In both, page and contentType are kept for a whole
 * answer of whatever status, while body is filled for an Ok outcome alone. A small helper encodes
 * query text by its code page 949 bytes.
 */
#include "core/sync_http.h"

#include "core/cp949.h"
#include "core/http_once.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

SyncHttpReply SyncHttp(const QUrl& url, int connectMs, int replyMs)
{
    SyncHttpReply out;
    if (!url.isValid() || url.host().isEmpty()) {
        out.outcome = SyncHttpReply::NotReached;
        out.error = QStringLiteral("주소가 올바르지 않습니다: ") + url.toString();
        return out;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // The inactivity bound of the transfer; the whole-request timer below bounds a trickling peer.
    request.setTransferTimeout(replyMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    // abort() gives the same error whichever timer called it, so these flags record the cause for
    // the outcome chosen below.
    bool connected = false;
    bool connectExpired = false;
    bool replyExpired = false;
    // abort() also makes the reply finish, so this one connection ends the loop for a normal end
    // and for both timers.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // A sent request proves the connection; from here on the reply bounds alone limit the wait.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, [&] {
        connected = true;
        connectTimer.stop();
    });
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
        if (!connected) {
            connectExpired = true;
            reply->abort();
        }
    });
    QTimer replyTimer;
    replyTimer.setSingleShot(true);
    QObject::connect(&replyTimer, &QTimer::timeout, reply, [&] {
        replyExpired = true;
        reply->abort();
    });
    connectTimer.start(connectMs);
    replyTimer.start(replyMs);
    // quit() does nothing on a loop that is not running, so a reply finished before exec() must
    // not enter it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status line the attribute is invalid and toInt() gives 0.
    out.status = status.toInt();
    const QNetworkReply::NetworkError e = reply->error();
    // Content (4xx) and server (5xx) errors are whole status pages; all others lost the reply.
    out.answered = status.isValid() && !connectExpired && !replyExpired
                   && (e == QNetworkReply::NoError || (e >= 201 && e <= 299) || (e >= 401 && e <= 499));
    if (out.answered) {
        out.page = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    }
    // Must be tested first: the abort on connect expiry leaves OperationCanceledError, which the
    // next branch would report as TimedOut.
    if (connectExpired) {
        out.outcome = SyncHttpReply::NotReached;
        out.error = QStringLiteral("연결 시간(%1초)이 지났습니다.").arg(connectMs / 1000.0);
    } else if (replyExpired || e == QNetworkReply::TimeoutError || e == QNetworkReply::OperationCanceledError) {
        out.outcome = SyncHttpReply::TimedOut;
        out.error = QStringLiteral("응답 시간(%1초)이 지났습니다.").arg(replyMs / 1000.0);
    } else if (e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError) {
        out.outcome = SyncHttpReply::NotReached;
        out.error = reply->errorString();
    } else if (e != QNetworkReply::NoError || out.status != 200) {
        // A 404 comes here with an error and keeps its page; a 204 has no error and gets the text
        // "HTTP 204".
        out.outcome = SyncHttpReply::Failed;
        out.error = e != QNetworkReply::NoError ? reply->errorString() : QStringLiteral("HTTP %1").arg(out.status);
    } else {
        out.outcome = SyncHttpReply::Ok;
        out.body = out.page;
    }
    delete reply;
    return out;
}

SyncHttpReply SyncHttpOnce(const QUrl& url, int connectMs, int replyMs)
{
    SyncHttpReply out;
    const HttpOnceReply r = HttpOnce(QByteArrayLiteral("GET"), url, connectMs, replyMs, replyMs);
    out.status = r.status;
    out.answered = r.outcome == HttpOnceReply::Answered;
    if (out.answered) {
        out.page = r.body;
        out.contentType = r.contentType;
    }
    // NotReached needs both no connection and no answer, which sets it apart from TimedOut and
    // Failed, where the peer may have received the request.
    if (!r.connected && !out.answered) {
        out.outcome = SyncHttpReply::NotReached;
        out.error = r.outcome == HttpOnceReply::TimedOut ? QStringLiteral("연결 시간(%1초)이 지났습니다.").arg(connectMs / 1000.0)
                                                          : r.error;
    } else if (r.outcome == HttpOnceReply::TimedOut) {
        out.outcome = SyncHttpReply::TimedOut;
        out.error = QStringLiteral("응답 시간(%1초)이 지났습니다.").arg(replyMs / 1000.0);
    } else if (r.outcome == HttpOnceReply::Lost) {
        out.outcome = SyncHttpReply::Failed;
        out.error = r.error;
    } else if (out.status != 200) {
        out.outcome = SyncHttpReply::Failed;
        out.error = QStringLiteral("HTTP %1").arg(out.status);
    } else {
        out.outcome = SyncHttpReply::Ok;
        out.body = out.page;
    }
    return out;
}

QString PercentCp949(const QString& text)
{
    // The encoding works on bytes, so a double-byte character is encoded byte by byte and "A&B"
    // becomes "A%26B". The result is pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(ToCp949(text).toPercentEncoding());
}

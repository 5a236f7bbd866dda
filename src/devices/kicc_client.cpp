#include "devices/kicc_client.h"

#include "core/cp949.h"
#include "core/event_wait.h"
#include "core/pos_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace van {

QString KiccUrlText(const QString& serverIp, const QString& serverPort, const QString& request)
{
    return QStringLiteral("http://") + serverIp + u':' + serverPort + QStringLiteral("/?callback=") +
           QString::fromUtf16(kKiccCallback) + QStringLiteral("&REQ=") + request;
}

namespace {

PosError KiccError(long number, const QString& text, const QString& detail)
{
    return PosError(number, text + QStringLiteral(" (") + detail + u')', PosError::Device);
}

} // namespace

QString KiccExchange(const QString& serverIp, const QString& serverPort, const QString& request,
                     const KiccTimeouts& timeouts, int* status)
{
    if (status)
        *status = 0;
    const QString urlText = KiccUrlText(serverIp, serverPort, request);
    // QUrl sends "^" as %5E and a blank as %20; the agent decodes them.
    const QUrl url(urlText, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        throw KiccError(kErrKiccCannotConnect, QStringLiteral("The URL is invalid"), serverIp + u':' + serverPort);

    QNetworkAccessManager manager;
    QNetworkRequest req(url);
    // A silent peer ends the transfer after the receive time-out; the whole exchange has its own
    // bound below, which also covers a connect that never completes.
    req.setTransferTimeout(timeouts.receiveMs);
    QNetworkReply* reply = manager.sendCustomRequest(req, QByteArrayLiteral("POST"), QByteArray());
    std::unique_ptr<QNetworkReply> owner(reply);
    const bool finished = WaitOnEvents([reply] { return reply->isFinished(); }, timeouts.totalMs());
    if (!finished) {
        reply->abort();
        throw KiccError(kErrKiccTimeout, QStringLiteral("The operation timed out"), serverIp + u':' + serverPort);
    }
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status)
        *status = code;
    const QNetworkReply::NetworkError err = reply->error();
    // Errors below 100 are the connection's; above, the peer answered with an error status and
    // its body is the reply.
    if (err != QNetworkReply::NoError && int(err) < 100) {
        if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError)
            throw KiccError(kErrKiccTimeout, QStringLiteral("The operation timed out"), reply->errorString());
        if (err == QNetworkReply::ConnectionRefusedError || err == QNetworkReply::HostNotFoundError)
            throw KiccError(kErrKiccCannotConnect, QStringLiteral("A connection with the server could not be established"),
                            reply->errorString());
        throw KiccError(kErrKiccConnectionLost,
                        QStringLiteral("The connection with the server was terminated abnormally"), reply->errorString());
    }
    return FromCp949(reply->readAll());
}

} // namespace van

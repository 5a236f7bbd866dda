#include "devices/kicc_client.h"

#include "core/cp949.h"
#include "core/http_once.h"
#include "core/pos_error.h"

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

    // Sent once: a connection that ends before the answer is no answer, never a second approval.
    // A silent peer ends the exchange after the receive time-out; the whole has its own bound.
    const HttpOnceReply reply =
        HttpOnce(QByteArrayLiteral("POST"), url, timeouts.resolveMs + timeouts.connectMs, timeouts.receiveMs, timeouts.totalMs());
    switch (reply.outcome) {
    case HttpOnceReply::Answered:
        break;
    case HttpOnceReply::NotReached:
        throw KiccError(kErrKiccCannotConnect, QStringLiteral("A connection with the server could not be established"),
                        reply.error);
    case HttpOnceReply::TimedOut:
        throw KiccError(kErrKiccTimeout, QStringLiteral("The operation timed out"), reply.error);
    case HttpOnceReply::Lost:
        throw KiccError(kErrKiccConnectionLost, QStringLiteral("The connection with the server was terminated abnormally"),
                        reply.error);
    }
    // An error status still hands its body back.
    if (status)
        *status = reply.status;
    return FromCp949(reply.body);
}

} // namespace van

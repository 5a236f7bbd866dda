/*
 * Accepts loopback connections, gathers each request until it is complete, records its target, REQ
 * and callback, and answers as the public field answer says. A connection carries one request and
 * at most one reply; the bytes so far and the answered mark are kept as dynamic properties on the
 * socket. serve parses, then hangs up, waits or hands over to respond, which builds the body and
 * closes. The mode and reply are read while a request is served, so set them before it arrives.
 */
#include "kicc_sim_server.h"

#include "core/cp949.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace van::sim {

KiccSimServer::KiccSimServer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so take them until
        // none is left.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

bool KiccSimServer::listen(quint16 port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

// The text in RS17 holds 똠, a syllable that code page 949 has and strict EUC-KR lacks, so a reader
// needs the full code page to get it back.
std::vector<std::pair<QString, QString>> KiccSimServer::ApprovalReply()
{
    // A BC card, under KICC's code for BC.
    return {
        {QStringLiteral("SUC"), QStringLiteral("00")},     {QStringLiteral("MSG"), QStringLiteral("정상처리")},
        {QStringLiteral("RQ02"), QStringLiteral("DAN1234")}, {QStringLiteral("RQ04"), QStringLiteral("9410851234567890")},
        {QStringLiteral("RQ06"), QStringLiteral("00")},    {QStringLiteral("RQ07"), QStringLiteral("7000")},
        {QStringLiteral("RS04"), QStringLiteral("0000")},  {QStringLiteral("RS05"), QStringLiteral("0026")},
        {QStringLiteral("RS07"), QStringLiteral("210715103000")}, {QStringLiteral("RS09"), QStringLiteral("30012345")},
        {QStringLiteral("RS12"), QStringLiteral("비씨카드")}, {QStringLiteral("RS13"), QStringLiteral("00951234")},
        {QStringLiteral("RS14"), QStringLiteral("비씨")},   {QStringLiteral("RS16"), QStringLiteral("정상승인")},
        {QStringLiteral("RS17"), QStringLiteral("똠양꿍 감사합니다")},
    };
}

// Keys go out bare and values in single quotes, unescaped: callback cb with SUC and RQ06 both 00
// gives cb({SUC:'00',RQ06:'00'}).
QString KiccSimServer::JsonpBody(const QString& callback, const std::vector<std::pair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [k, v] : pairs)
        parts << k + QStringLiteral(":'") + v + u'\'';
    return callback + QStringLiteral("({") + parts.join(u',') + QStringLiteral("})");
}

void KiccSimServer::serve(QTcpSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // TCP may deliver a request in pieces, so each call adds to the buffer and examines it again
    // from the start.
    const QByteArray buf = socket->property("buf").toByteArray() + socket->readAll();
    socket->setProperty("buf", buf);
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = buf.left(headEnd);
    qsizetype length = 0;
    // The name with its colon is 15 characters; trimmed drops the space and the carriage return
    // left by the split, so "Content-Length: 12" gives 12. Without the header the length stays 0.
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (buf.size() < headEnd + 4 + length)
        return;
    // Marked before any answer, so bytes arriving during a delayed one do not record the request
    // twice.
    socket->setProperty("answered", true);

    // "POST /?callback=...&REQ=... HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
    const QByteArray target = requestLine.value(1);
    rawTargets << QString::fromLatin1(target);
    const QByteArray query = target.mid(target.indexOf('?') + 1);
    QString callback;
    QString req;
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = pair.left(eq);
        // Decoded only after the split, so an encoded & (%26) inside a value does not end it.
        const QString value = QUrl::fromPercentEncoding(pair.mid(eq + 1));
        if (key == "callback")
            callback = value;
        else if (key == "REQ")
            req = value;
    }
    requests << req;
    callbacks << callback;

    if (answer == KiccAnswer::Hangup) {
        socket->disconnectFromHost();
        return;
    }
    if (answer == KiccAnswer::TooLate) {
        if (lateMs >= 0) {
            // The client may leave during the wait and the socket then deletes itself; the
            // QPointer turns null and the answer is dropped.
            QPointer<QTcpSocket> s(socket);
            QTimer::singleShot(lateMs, this, [this, s, callback] {
                if (s)
                    respond(s, callback);
            });
        }
        return;
    }
    respond(socket, callback);
}

void KiccSimServer::respond(QTcpSocket* socket, const QString& callback)
{
    QByteArray status = "200 OK";
    QByteArray body;
    switch (answer) {
    case KiccAnswer::Http500:
        status = "500 Internal Server Error";
        body = "<html><body>500 Internal Server Error</body></html>";
        break;
    case KiccAnswer::NotJsonp:
        body = "<html><body>agent busy</body></html>";
        break;
    case KiccAnswer::CommaValue: {
        auto pairs = reply;
        for (auto& [k, v] : pairs)
            if (k == u"MSG")
                v = QStringLiteral("승인금액 1,000원");
        body = ToCp949(JsonpBody(callback, pairs));
        break;
    }
    case KiccAnswer::Reply:
    case KiccAnswer::TooLate:
    case KiccAnswer::Hangup: {
        auto pairs = reply;
        // Each reply uses up one count: 2 pads the next two replies, and the third is plain again.
        if (paddedReplies > 0) {
            --paddedReplies;
            for (int i = 0; i < kPaddedFields; ++i)
                pairs.emplace_back(QStringLiteral("PAD"), QString());
        }
        body = ToCp949(JsonpBody(callback, pairs));
        break;
    }
    }
    // The length counts bytes after conversion: 비씨 is 2 characters but 4 bytes in code page 949.
    QByteArray out = "HTTP/1.1 " + status + "\r\nContent-Type: text/javascript\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace van::sim

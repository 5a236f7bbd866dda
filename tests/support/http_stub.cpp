/*
 * Answers HTTP requests on a free local port from scripted replies. Each socket carries its own
 * state in two properties: "buf" gathers bytes until the headers are complete, and "read" marks
 * the request as taken. serve() then records the target, picks a reply and passes it to answer(),
 * at once or after a delay.
 */
#include "support/http_stub.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

HttpStub::HttpStub()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            s->setParent(this);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

HttpStub::~HttpStub() = default;

void HttpStub::reply(const QString& target, const Reply& r)
{
    script_[target].push_back(r);
}

void HttpStub::clear()
{
    script_.clear();
    requests_.clear();
}

void HttpStub::serve(QTcpSocket* s)
{
    if (s->property("read").toBool()) {
        s->readAll();
        return;
    }
    // A request may arrive in pieces, so nothing is decided before the blank line that ends the
    // headers.
    const QByteArray buf = s->property("buf").toByteArray() + s->readAll();
    s->setProperty("buf", buf);
    if (buf.indexOf("\r\n\r\n") < 0)
        return;
    s->setProperty("read", true);
    // "GET /path?query HTTP/1.1"
    const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
    const QString target = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
    requests_ << target;
    Reply r{404, "not found", 0, false};
    if (auto it = script_.find(target); it != script_.end() && !it->empty()) {
        // The last reply stays: with A and B scripted, three requests get A, B, B.
        r = it->front();
        if (it->size() > 1)
            it->pop_front();
    }
    if (r.never)
        return;
    if (r.delayMs <= 0) {
        answer(s, r);
        return;
    }
    // The client may hang up during the delay and its socket be deleted; QPointer is then null.
    QTimer::singleShot(r.delayMs, this, [this, p = QPointer<QTcpSocket>(s), r] {
        if (p)
            answer(p, r);
    });
}

void HttpStub::answer(QTcpSocket* s, const Reply& r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error")
                      + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(r.body.size())
                      + "\r\nConnection: close\r\n\r\n";
    s->write(head + r.body);
    s->disconnectFromHost();
}

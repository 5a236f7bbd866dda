#pragma once
// A web server on 127.0.0.1 for tests, in the test's own process: it answers each GET from a
// script (by the request's path and query as sent), after a delay when one is set, or never
// (a peer that hangs). Every request is recorded. It serves while the test's event loop runs,
// also inside a client's own wait for its reply.
//
//   HttpStub web;
//   web.reply("/zevmydatetime.php", "x\r\n~> Date:2021-06-07 09:05:30\r\n");
//   ... the client asks http://127.0.0.1:<web.port()>/zevmydatetime.php ...
//   EXPECT_EQ(web.requests(), QStringList{"/zevmydatetime.php"});
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <deque>

class QTcpSocket;

class HttpStub : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;        // before the reply is sent
        bool never = false;     // the request is read and never answered
    };

    HttpStub();
    ~HttpStub() override;
    quint16 port() const { return server_.serverPort(); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }

    // The next request for target (path and query as sent) gets this reply; replies queued for
    // one target go out in order, and the last one stays for later requests.
    void reply(const QString& target, const Reply& r);
    void reply(const QString& target, const QByteArray& body) { reply(target, Reply{200, body, 0, false}); }
    // Targets without a script get 404.
    const QStringList& requests() const { return requests_; }
    void clear();

private:
    void serve(QTcpSocket* s);
    void answer(QTcpSocket* s, const Reply& r);
    QTcpServer server_;
    QHash<QString, std::deque<Reply>> script_;
    QStringList requests_;
};

// A TCP relay for tests: sits between a terminal and its server (PostgreSQL, a web page) on the
// loopback and does to the links what a failing network would.
//
//   zevpos_relay --to HOST:PORT [--listen PORT]
//
// Prints "LISTEN port" once it listens on 127.0.0.1 (port 0 or none: a free one), then reads one
// command per line on its standard input and answers each with "OK command" once it is done:
//   pass       new links reach the server; links that were black-holed stay so
//   refuse     new links are reset as soon as they arrive (open ones go on)
//   reset      every open link is reset on both sides (the mode for new links stays)
//   blackhole  nothing passes any more, either way, on open and new links; nothing is closed
//   links      answers "LINKS n": the links open now
//   quit       ends the relay (so does the end of its input)
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <list>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum class Mode { Pass, Refuse, BlackHole };

void Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Closes a socket with a reset (no orderly end), as a peer that vanished or a broken router does.
void Reset(QTcpSocket* s)
{
    if (!s)
        return;
    const qintptr fd = s->socketDescriptor();
    if (fd >= 0) {
        linger l{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    s->abort();
}

struct Link {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> server;
    QByteArray pending;     // from the client before the server link is up
    bool blackHoled = false;
};

class Relay : public QObject {
public:
    Relay(QHostAddress host, quint16 port) : host_(std::move(host)), port_(port)
    {
        connect(&listener_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen(quint16 port) { return listener_.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return listener_.serverPort(); }

    void command(const QByteArray& raw)
    {
        const QByteArray cmd = raw.trimmed().toLower();
        if (cmd.isEmpty())
            return;
        if (cmd == "pass") {
            mode_ = Mode::Pass;
        } else if (cmd == "refuse") {
            mode_ = Mode::Refuse;
        } else if (cmd == "blackhole") {
            mode_ = Mode::BlackHole;
            for (Link& l : links_)
                l.blackHoled = true;
        } else if (cmd == "reset") {
            for (Link& l : links_) {
                Reset(l.client);
                Reset(l.server);
            }
            links_.clear();
        } else if (cmd == "links") {
            prune();
            Say("LINKS " + QByteArray::number(qsizetype(links_.size())));
            return;
        } else if (cmd == "quit") {
            Say("OK quit");
            QCoreApplication::quit();
            return;
        } else {
            Say("ERR unknown command " + cmd);
            return;
        }
        Say("OK " + cmd);
    }

private:
    void prune()
    {
        links_.remove_if([](const Link& l) { return !l.client || l.client->state() == QAbstractSocket::UnconnectedState; });
    }

    void accept()
    {
        while (QTcpSocket* c = listener_.nextPendingConnection()) {
            c->setParent(this);
            if (mode_ == Mode::Refuse) {
                Reset(c);
                c->deleteLater();
                continue;
            }
            prune();
            links_.push_back(Link{c, nullptr, {}, mode_ == Mode::BlackHole});
            Link* l = &links_.back();
            auto* s = new QTcpSocket(this);
            l->server = s;
            connect(c, &QTcpSocket::readyRead, this, [this, c] { carry(c, true); });
            connect(s, &QTcpSocket::readyRead, this, [this, s] { carry(s, false); });
            connect(s, &QTcpSocket::connected, this, [this, s] {
                if (Link* k = find(s, false); k && !k->pending.isEmpty() && !k->blackHoled) {
                    s->write(k->pending);
                    k->pending.clear();
                }
            });
            // An orderly end on one side ends the other; a failure resets it.
            connect(c, &QTcpSocket::disconnected, this, [this, c] { ended(c, true); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] { ended(s, false); });
            connect(s, &QTcpSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::RemoteHostClosedError)
                    return;
                if (Link* k = find(s, false); k && !k->blackHoled)
                    Reset(k->client);
            });
            if (!l->blackHoled)
                s->connectToHost(host_, port_);
        }
    }

    Link* find(QTcpSocket* s, bool isClient)
    {
        for (Link& l : links_)
            if ((isClient ? l.client : l.server) == s)
                return &l;
        return nullptr;
    }

    void carry(QTcpSocket* from, bool fromClient)
    {
        const QByteArray data = from->readAll();
        Link* l = find(from, fromClient);
        if (!l || l->blackHoled)
            return;
        QTcpSocket* to = fromClient ? l->server : l->client;
        if (!to)
            return;
        if (fromClient && to->state() != QAbstractSocket::ConnectedState)
            l->pending += data;
        else
            to->write(data);
    }

    void ended(QTcpSocket* s, bool isClient)
    {
        Link* l = find(s, isClient);
        if (!l || l->blackHoled)
            return;
        QTcpSocket* other = isClient ? l->server : l->client;
        if (other && other->state() == QAbstractSocket::ConnectedState)
            other->disconnectFromHost();
    }

    QTcpServer listener_;
    QHostAddress host_;
    quint16 port_;
    Mode mode_ = Mode::Pass;
    std::list<Link> links_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("to"), QStringLiteral("server to relay to"), QStringLiteral("host:port")});
    parser.addOption({QStringLiteral("listen"), QStringLiteral("loopback port to listen on"), QStringLiteral("port")});
    parser.process(app);
    const QString to = parser.value(QStringLiteral("to"));
    const qsizetype colon = to.lastIndexOf(u':');
    bool ok = false;
    const int port = colon > 0 ? to.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        std::fputs("zevpos_relay: --to HOST:PORT is required\n", stderr);
        return 2;
    }
    Relay relay(QHostAddress(to.left(colon)), quint16(port));
    if (!relay.listen(quint16(parser.value(QStringLiteral("listen")).toUInt()))) {
        std::fputs("zevpos_relay: cannot listen\n", stderr);
        return 1;
    }
    Say("LISTEN " + QByteArray::number(relay.port()));

    QByteArray input;
    QSocketNotifier stdinReady(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinReady, &QSocketNotifier::activated, &app, [&] {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            stdinReady.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        input.append(buf, n);
        qsizetype nl;
        while ((nl = input.indexOf('\n')) >= 0) {
            const QByteArray line = input.left(nl);
            input.remove(0, nl + 1);
            relay.command(line);
        }
    });
    return app.exec();
}

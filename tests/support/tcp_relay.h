#pragma once
// The relay program (tools/zevpos_relay) between the test and a server on the loopback, told by
// its control lines what the network does to the links: pass them, refuse new ones, reset every
// one, or black-hole them. Each call returns once the relay has done it.
//
//   TcpRelay relay(QStringLiteral("127.0.0.1"), pgPort);
//   ASSERT_TRUE(relay.started()) << relay.error();
//   conn.open(RelayedConnText(text, relay));   ...   relay.resetAll();
#include <QProcess>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class TcpRelay {
public:
    TcpRelay(const QString& host, quint16 port);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    bool started() const { return port_ != 0; }
    QString error() const { return error_; }
    quint16 port() const { return port_; }   // on 127.0.0.1

    bool pass() { return send("pass"); }
    bool refuse() { return send("refuse"); }
    bool resetAll() { return send("reset"); }
    bool blackHole() { return send("blackhole"); }
    // The links open through the relay now; -1 when it did not answer.
    int links();
    // Asks the relay to end and returns at once (several then end side by side); the destructor
    // waits for it. It takes no command after.
    void end() { proc_.closeWriteChannel(); }
    qint64 pid() const { return proc_.processId(); }

private:
    bool send(const QByteArray& command);
    QByteArray readLine();
    QProcess proc_;
    quint16 port_ = 0;
    QString error_;
};

// Kills the relay when it still runs ms after this is made: a call that would wait for ever on
// its black-holed link then fails as a lost link instead of holding the test. fired() says
// whether it had to (the call did not end by itself).
class RelayDeadline {
public:
    RelayDeadline(const TcpRelay& relay, int ms);
    ~RelayDeadline();
    RelayDeadline(const RelayDeadline&) = delete;
    RelayDeadline& operator=(const RelayDeadline&) = delete;
    bool fired() const { return fired_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// A PostgreSQL connection text with its server part pointed at the relay.
QString RelayedConnText(const QString& connText, const TcpRelay& relay);
// The host and port of a connection text's server part ("host[:port]", 5432 when none).
std::pair<QString, quint16> ConnServer(const QString& connText);

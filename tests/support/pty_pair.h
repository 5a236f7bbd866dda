#pragma once
// A serial line for device tests: socat joins two pseudo-terminals, so what a port writes on
// one end arrives on the other. Started from the test and stopped when the object goes away.
#include <QByteArray>
#include <QProcess>
#include <QString>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    bool ok() const { return !a.isEmpty() && !b.isEmpty(); }
    QString error;
    QString a;   // the end the program opens
    QString b;   // the test's end

    // Reads from the test's end until `count` bytes arrived or the bound ran out.
    QByteArray readPeer(int count, int timeoutMs = 5000);
    // Reads until the marker arrived (the marker itself is cut off); what came before it is
    // exactly what was sent before the marker. Empty with `timedOut` set when the bound ran out.
    QByteArray readPeerUntil(const QByteArray& marker, bool* timedOut = nullptr, int timeoutMs = 5000);
    // Reads what has arrived at the test's end, without waiting.
    QByteArray drainPeer();
    // Writes to the test's end.
    bool writePeer(const QByteArray& bytes);

private:
    QProcess socat_;
    int peerFd_ = -1;
};

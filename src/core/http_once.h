#pragma once
// One HTTP/1.1 exchange on a connection of its own, its request sent exactly once. A connection
// that closes before the whole answer came is no answer, never a second request: the network
// access manager sends a request again when its connection closes before any reply, which a peer
// that moves money or points takes as a second request. Every wait has its bound; nothing here
// throws.
#include <QByteArray>
#include <QString>
#include <QUrl>

struct HttpOnceReply {
    enum Outcome {
        Answered,     // a whole answer came (any status): status, content type and body
        NotReached,   // refused or no such host: nothing was sent
        TimedOut,     // no whole answer within the bounds (connected false: no connection either)
        Lost,         // the connection ended before the whole answer
    };
    Outcome outcome = Lost;
    bool connected = false;   // a connection was made (the request may have left)
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QString error;            // the socket's or the bound's own words, for logs
};

// method: "GET" or "POST" (sent with an empty body). connectMs bounds the connection; idleMs the
// silence between the request and each part of its answer; totalMs the whole exchange.
HttpOnceReply HttpOnce(const QByteArray& method, const QUrl& url, int connectMs, int idleMs, int totalMs);

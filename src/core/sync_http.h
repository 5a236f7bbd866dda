#pragma once
// The program's one synchronous HTTP GET: the caller's wait pumps events (user input held back)
// and ends within the bounds given, whatever the peer does. Nothing here throws.
#include <QByteArray>
#include <QString>
#include <QUrl>

struct SyncHttpReply {
    enum Outcome { Ok, NotReached, TimedOut, Failed };
    Outcome outcome = Failed;
    int status = 0;       // the HTTP status when a reply came
    QByteArray body;      // the body of a 200 reply
    QString error;        // what went wrong, for messages and logs
    // A whole HTTP answer came, error pages included (not a lost or cut one): its body and type.
    bool answered = false;
    QByteArray page;
    QByteArray contentType;
    bool ok() const { return outcome == Ok; }
};

// connectMs bounds the wait for the connection; replyMs the whole request from its start. A
// status other than 200 is Failed with body dropped (page keeps it).
SyncHttpReply SyncHttp(const QUrl& url, int connectMs, int replyMs);

// The same GET sent exactly once on a connection of its own (core/http_once.h): for a peer whose
// requests move money or points, where a request sent again is a second request. No redirect is
// followed: a redirect is answered, its page kept, and Failed.
SyncHttpReply SyncHttpOnce(const QUrl& url, int connectMs, int replyMs);

// Text for a URL's query: unreserved ASCII as it is, every other byte of its code page 949 form
// as %XX (a store code or barcode with blanks, "&" or Hangul cannot change the request).
QString PercentCp949(const QString& text);

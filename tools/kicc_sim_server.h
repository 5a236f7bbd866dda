#pragma once
// A stand-in for the KICC local agent: a real HTTP server on 127.0.0.1 that takes the agent's
// empty POST, percent-decodes its query (QUrl sends "^" as %5E) and answers JSONP in code page
// 949, or fails as an agent can: HTTP 500, a body that is no JSONP, a value holding a comma, an
// answer too late (or never), or a connection ended once the request is read (Hangup).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <utility>
#include <vector>

namespace van::sim {

enum class KiccAnswer { Reply, Http500, NotJsonp, CommaValue, TooLate, Hangup };

class KiccSimServer : public QObject {
    Q_OBJECT
public:
    explicit KiccSimServer(QObject* parent = nullptr);
    // Listens on 127.0.0.1 (port 0: a free one); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const { return server_.serverPort(); }
    void close() { server_.close(); }

    KiccAnswer answer = KiccAnswer::Reply;
    // The reply's keys and values in order (an approval by default).
    std::vector<std::pair<QString, QString>> reply = ApprovalReply();
    // The next this-many replies carry kPaddedFields more (empty) fields after their own: more
    // than a reply can be read with.
    int paddedReplies = 0;
    static constexpr int kPaddedFields = 10001;
    // TooLate: the answer comes after this many milliseconds; below 0 never.
    int lateMs = -1;

    // What came in: the decoded REQ and callback values, and the request lines as sent.
    QStringList requests;
    QStringList callbacks;
    QStringList rawTargets;

    static std::vector<std::pair<QString, QString>> ApprovalReply();
    // The JSONP body for a callback and pairs: callback({KEY:'value',...}).
    static QString JsonpBody(const QString& callback, const std::vector<std::pair<QString, QString>>& pairs);

private:
    void serve(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QString& callback);
    QTcpServer server_;
};

} // namespace van::sim

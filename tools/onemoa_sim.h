#pragma once
// A stand-in for the membership-points service: a real HTTP server on 127.0.0.1 serving
// GET /ONE/C100.mart with the four modes. Members come from a data file (one a line:
// "number,code,name,points"; the number is a phone or a card number); registrations add to it
// in memory. Every request is recorded as sent, and appended to a record file when one is set.
// It can also answer late, never, cut its reply, garble it, hang up, or refuse connections.
#include "http_sim_server.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <deque>
#include <vector>

namespace van::sim {

// Hangup: the request is read and the connection ends before any answer.
enum class OneMoaSimMode { Answer, Late, Never, Cut, Garbled, Refuse, Hangup };

struct OneMoaSimMember {
    QString number, code, name;
    qint64 points = 0;
};

class OneMoaSimServer : public QObject {
    Q_OBJECT
public:
    explicit OneMoaSimServer(QObject* parent = nullptr);
    bool listen(quint16 port = 0);
    quint16 port() const { return port_; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

    // Refuse stops listening; any other mode listens again on the same port.
    void setMode(OneMoaSimMode mode, int lateMs = 0);
    OneMoaSimMode mode() const { return mode_; }

    // Members: from a data file (false when it cannot be read), or added here.
    bool loadMembers(const QString& path);
    void addMember(const OneMoaSimMember& m) { members_.push_back(m); }
    const std::vector<OneMoaSimMember>& members() const { return members_; }

    // A number no member has: an empty array instead of a row without a member.
    bool unknownAsEmpty = false;
    // The result codes of the next report and registration requests, in order ("0" when none).
    std::deque<QString> resultCodes;

    // Every request's target as it came (path and query), and its decoded query.
    QStringList targets;
    std::vector<QUrlQuery> queries;
    // The decoded query values of one key of the requests of one mode, in order.
    QStringList values(const QString& mode, const QString& key) const;
    void clear();
    // Each request's decoded target is also appended to this file (the demo's request record).
    void setRecordFile(const QString& path) { recordFile_ = path; }

    // The reply body a mode gives for a decoded query.
    QByteArray answerFor(const QUrlQuery& q);

private:
    HttpSimServer::Reply serve(const QString& target);
    HttpSimServer http_;
    quint16 port_ = 0;
    OneMoaSimMode mode_ = OneMoaSimMode::Answer;
    int lateMs_ = 0;
    std::vector<OneMoaSimMember> members_;
    QString recordFile_;
};

// The demo's stand-in, started by the program when the setting "OneMoaSim" is 1: members from
// <data folder>/OneMoaMembers.txt (written with the demo's members when missing), requests
// recorded in <data folder>/OneMoaRequests.txt, the host setting pointed at it.
inline constexpr auto kOneMoaSimMembersFile = u"OneMoaMembers.txt";
inline constexpr auto kOneMoaSimRecordFile = u"OneMoaRequests.txt";
void StartOneMoaSimIfChosen();

} // namespace van::sim

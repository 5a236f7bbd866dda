/*
 * Answers member lookups, registrations and sales reports over HTTP from a member list held in
 * memory. Each request passes through serve, which records it, lets answerFor work out the body
 * and change the members, and only then applies the failure mode to the delivery. Result codes
 * queued by a test are used up one by one by registrations and reports. StartOneMoaSimIfChosen
 * sets up one such server for the running program and points the host setting at it.
 */
#include "onemoa_sim.h"

#include "core/paths.h"
#include "core/settings_store.h"
#include "customer/onemoa_client.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace van::sim {

namespace {

// Lets a number match however it is punctuated: "010-2345-6789" becomes "01023456789". Text
// without ASCII digits gives an empty string.
QString Digits(const QString& s)
{
    QString d;
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

QByteArray Rows(const QJsonArray& rows)
{
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

OneMoaSimServer::OneMoaSimServer(QObject* parent) : QObject(parent)
{
    http_.setHandler([this](const QString& target) { return serve(target); });
}

bool OneMoaSimServer::listen(quint16 port)
{
    if (!http_.listen(port))
        return false;
    // Port 0 asks for a free port, so the real one is read back here; setMode needs it to listen
    // again after Refuse.
    port_ = http_.port();
    return true;
}

void OneMoaSimServer::setMode(OneMoaSimMode mode, int lateMs)
{
    mode_ = mode;
    lateMs_ = lateMs;
    if (mode == OneMoaSimMode::Refuse)
        http_.close();
    else if (!http_.isListening() && port_ != 0)
        http_.listen(port_);
}

// Adds to the members already held, so loading a file twice doubles them. Lines with fewer than
// four fields or starting with # are skipped, further fields are ignored, and points that are no
// number count as 0.
bool OneMoaSimServer::loadMembers(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList p = QString::fromUtf8(raw).trimmed().split(u',');
        if (p.size() >= 4 && !p[0].startsWith(u'#'))
            members_.push_back({p[0].trimmed(), p[1].trimmed(), p[2].trimmed(), p[3].trimmed().toLongLong()});
    }
    return true;
}

// A request of that mode without the key still adds an empty string, so positions match the order
// of those requests.
QStringList OneMoaSimServer::values(const QString& mode, const QString& key) const
{
    QStringList out;
    for (const QUrlQuery& q : queries)
        if (q.queryItemValue(QStringLiteral("mode")) == mode)
            out << q.queryItemValue(key, QUrl::FullyDecoded);
    return out;
}

// Forgets the recorded requests and the queued result codes; members, their points and the mode
// stay.
void OneMoaSimServer::clear()
{
    targets.clear();
    queries.clear();
    resultCodes.clear();
}

// Registrations and sales change the members here, so a direct call has the same lasting effect as
// a request over HTTP.
QByteArray OneMoaSimServer::answerFor(const QUrlQuery& q)
{
    const QString mode = q.queryItemValue(QStringLiteral("mode"));
    auto value = [&](const char* key) { return q.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded); };
    auto nextCode = [&] {
        if (resultCodes.empty())
            return QStringLiteral("0");
        const QString c = resultCodes.front();
        resultCodes.pop_front();
        return c;
    };
    if (mode == u"proc_pos_personfind") {
        const QString wanted = Digits(value("person_num"));
        QJsonArray found;
        for (const OneMoaSimMember& m : members_) {
            // An empty search must match nobody, or it would find every member whose number has no
            // digits. Otherwise the member's number, digits only, or the exact member code may
            // match.
            if (wanted.isEmpty() || (Digits(m.number) != wanted && m.code != wanted))
                continue;
            found.append(QJsonObject{{QStringLiteral("clientcode"), value("clientcode")},
                                     {QStringLiteral("clientgbn"), QStringLiteral("1")},
                                     {QStringLiteral("personcode"), m.code},
                                     {QStringLiteral("personname"), m.name},
                                     {QStringLiteral("persontel"), m.number},
                                     {QStringLiteral("usingpoint"), QString::number(m.points)},
                                     {QStringLiteral("happoint"), QString::number(m.points)},
                                     {QStringLiteral("resultcode"), QStringLiteral("0")},
                                     {QStringLiteral("resultmsg"), QString()}});
        }
        if (!found.isEmpty() || unknownAsEmpty)
            return Rows(found);
        return Rows({QJsonObject{{QStringLiteral("personcode"), QString()},
                                 {QStringLiteral("resultcode"), QStringLiteral("1")},
                                 {QStringLiteral("resultmsg"), QStringLiteral("등록되지 않은 회원입니다.")}}});
    }
    if (mode == u"proc_person_reg_order" || mode == u"proc_pos_sells" || mode == u"proc_pos_sellslist") {
        // Takes one queued code for each of these three modes; lookups leave the queue alone. Any
        // code but "0" leaves the members unchanged.
        const QString code = nextCode();
        if (code == u"0" && mode == u"proc_person_reg_order") {
            // A 9 and the new member's position in 12 digits: with two members held, the third
            // gets 9000000000003. Members are never removed, so each registration gets a different
            // code.
            const QString memberCode = QStringLiteral("9%1").arg(members_.size() + 1, 12, 10, QChar(u'0'));
            members_.push_back({value("persontel"), memberCode, value("personname"), value("salespoint").toLongLong()});
        }
        if (code == u"0" && mode == u"proc_pos_sells") {
            // One point per hundred won spent, less the points used.
            for (OneMoaSimMember& m : members_)
                if (m.code == value("personcode"))
                    m.points += qint64(value("totalamount").toDouble() / 100) - value("usepoint").toLongLong();
        }
        return Rows({QJsonObject{{QStringLiteral("resultcode"), code},
                                 {QStringLiteral("returnmsg"), code == u"0" ? QString() : QStringLiteral("처리 실패 ") + code}}});
    }
    return Rows({QJsonObject{{QStringLiteral("resultcode"), QStringLiteral("8")},
                             {QStringLiteral("returnmsg"), QStringLiteral("unknown mode")}}});
}

HttpSimServer::Reply OneMoaSimServer::serve(const QString& target)
{
    targets << target;
    // QUrl needs an absolute address to split the target; the host x is a filler that is never
    // contacted.
    const QUrl url(QStringLiteral("http://x") + target);
    const QUrlQuery query(url);
    queries.push_back(query);
    if (!recordFile_.isEmpty()) {
        QFile f(recordFile_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(QUrl::fromPercentEncoding(target.toLatin1()).toUtf8() + "\n");
    }
    HttpSimServer::Reply r;
    r.contentType = "application/json; charset=utf-8";
    if (url.path() != u"/ONE/C100.mart") {
        r.body = "not found";
        return r;
    }
    // Worked out before the mode is applied, so a sale counts and a result code is used up even
    // when the client gets a late, cut or missing answer.
    r.body = answerFor(query);
    switch (mode_) {
    case OneMoaSimMode::Never:
    case OneMoaSimMode::Refuse: r.never = true; break;
    case OneMoaSimMode::Cut: r.cut = true; break;
    case OneMoaSimMode::Hangup: r.hangup = true; break;
    // Half the body behind an HTML tag is no JSON, and the byte 0xFF cannot occur in UTF-8, so
    // both parsing and decoding meet bad input.
    case OneMoaSimMode::Garbled: r.body = "<html>" + r.body.left(r.body.size() / 2) + "\x01\xff"; break;
    case OneMoaSimMode::Late: r.delayMs = lateMs_; break;
    case OneMoaSimMode::Answer: break;
    }
    return r;
}

void StartOneMoaSimIfChosen()
{
    try {
        if (GetSetting(QStringLiteral("OneMoaSim")).trimmed() != u"1")
            return;
        const QDir data(DataDir());
        data.mkpath(QStringLiteral("."));
        QFile members(data.filePath(QString::fromUtf16(kOneMoaSimMembersFile)));
        // Written only when missing, so members edited into the file survive the next start.
        if (!members.exists() && members.open(QIODevice::WriteOnly)) {
            members.write(QStringLiteral("# number,member code,name,usable points\n"
                                         "010-2345-6789,2101234567890,이서연,3200\n"
                                         "2101234567890123,2109876543210,박도윤,15000\n")
                              .toUtf8());
            members.close();
        }
        // Set before listening is tried, so later calls return at once, even after a failed start.
        static OneMoaSimServer* server = nullptr;   // lives as long as the program
        if (server)
            return;
        server = new OneMoaSimServer(qApp);
        server->loadMembers(members.fileName());
        server->setRecordFile(data.filePath(QString::fromUtf16(kOneMoaSimRecordFile)));
        if (!server->listen())
            return;
        // Saved only once the server listens, since the free port is not known earlier; a failed
        // start leaves the former host setting in place.
        SaveSetting(QString::fromUtf16(kOneMoaHostKey), server->hostPort());
    } catch (const std::exception& e) {
        qWarning().noquote() << "membership stand-in not started:" << e.what();
    }
}

} // namespace van::sim

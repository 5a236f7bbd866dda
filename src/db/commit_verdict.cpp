// The verdict on a COMMIT whose answer was lost: the server's own where it keeps one (PostgreSQL,
// by the transaction's id), else what the transaction wrote. Asked only of the server the
// transaction ran on.
#include "db/connection.h"

#include "db/connection_link.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace {

int gDoubtNoticeMs = kDoubtNoticeMs;
int gDoubtLimitMs = kDoubtLimitMs;
DoubtNotice gDoubtNotice;

enum class XactEnd { Committed, Aborted, Running, Idle, Forgotten };

// How the server says transaction xid ended; Forgotten when it is too old to tell. Still running
// while its server process (pid) sits idle in it: Idle, the COMMIT never reached it. That
// process's wait, while it is there, goes to *waitingOn (for the log).
XactEnd AskServer(Connection& c, qint64 xid, qint64 pid, QString* waitingOn)
{
    // The process is the transaction's only while it still holds that transaction's id (32 bits of
    // the 64 the id was read with).
    const Recordset rs = c.query(QStringLiteral("SELECT txid_status(?), a.state, a.wait_event FROM (SELECT 1 AS one) o "
                                                "LEFT JOIN pg_stat_activity a ON a.pid=? AND a.backend_xid::text=?"),
                                 {xid, pid, QString::number(quint64(xid) & 0xffffffffu)});
    const QString state = rs.getText(1);
    *waitingOn = rs.isNull(2) ? state : rs.getText(2);
    if (rs.isNull(0))
        return XactEnd::Forgotten;
    const QString s = rs.getText(0);
    if (s == u"committed")
        return XactEnd::Committed;
    if (s == u"aborted")
        return XactEnd::Aborted;
    return state.startsWith(u"idle in transaction") ? XactEnd::Idle : XactEnd::Running;
}

// Ends the server process pid and returns once it is gone (true), or false at the deadline.
bool EndIdleProcess(Connection& c, qint64 pid, const QElapsedTimer& waited)
{
    qWarning().noquote() << "commit in doubt: server process" << pid << "sits idle in the transaction; it is ended";
    c.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    for (int pause = 5;; pause = std::min(pause * 2, 200)) {
        if (c.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid}).getInt(0) == 0)
            return true;
        if (waited.elapsed() >= gDoubtLimitMs)
            return false;
        QThread::msleep(ulong(pause));
    }
}

// The cashier told of a wait for the server, once, and told again when it is over.
class DoubtWaitShown {
public:
    ~DoubtWaitShown()
    {
        if (shown_ && gDoubtNotice)
            gDoubtNotice(QString());
    }
    void show(qint64 xid, qint64 pid, const QString& waitingOn)
    {
        if (shown_)
            return;
        shown_ = true;
        qWarning().noquote() << "commit in doubt: transaction" << xid << "still runs on server process" << pid
                             << (waitingOn.isEmpty() ? QString() : QStringLiteral("(") + waitingOn + u')')
                             << "- waiting for its end";
        if (gDoubtNotice)
            gDoubtNotice(QStringLiteral("* 서버 저장 확인중 *"));
    }

private:
    bool shown_ = false;
};

// Where the questions go: first (the COMMIT's own link, or a link to its database), and when that
// fails one new link to the same database. A link that reaches another server answers nothing:
// from then on every question is left unknown.
class Asking {
public:
    Asking(Connection& first, bool ownLink, QString server)
        : first_(first), ownLink_(ownLink), server_(std::move(server))
    {
    }

    std::optional<bool> ask(const std::function<bool(Connection&)>& question)
    {
        if (elsewhere_)
            return std::nullopt;
        if (!fresh_ && first_.isOpen()) {
            if (ownLink_ || sameServer(first_)) {
                try {
                    return question(first_);
                } catch (const PosError&) {
                }
            } else {
                return elsewhere(first_);
            }
        }
        try {
            if (!fresh_) {
                fresh_.emplace();
                fresh_->open(first_.connText(), ShareMode::Separate);
                if (!sameServer(*fresh_))
                    return elsewhere(*fresh_);
            }
            return question(*fresh_);
        } catch (const PosError&) {
            return std::nullopt;
        }
    }

private:
    bool sameServer(const Connection& c) const { return !server_.isEmpty() && c.serverIdentity() == server_; }
    std::optional<bool> elsewhere(const Connection& c)
    {
        elsewhere_ = true;
        qWarning().noquote() << "commit in doubt: the link reaches" << c.serverIdentity() << "and the transaction ran on"
                             << server_ << "- its end is left unknown";
        return std::nullopt;
    }

    Connection& first_;
    bool ownLink_;
    QString server_;
    std::optional<Connection> fresh_;
    bool elsewhere_ = false;
};

std::optional<bool> Judge(Asking& asking, const Connection::Doubt& doubt, const std::function<bool(Connection&)>& look)
{
    // PostgreSQL's own verdict on the transaction: a COMMIT whose answer was lost may still run on
    // the server (a slow flush, a wait for a synchronous standby), its rows not yet visible to the
    // look. Committed and aborted decide; running waits, with a bound.
    if (doubt.serverTells) {
        if (doubt.xid == 0)
            return false;   // a transaction with no id wrote nothing
        QElapsedTimer waited;
        waited.start();
        DoubtWaitShown shown;
        bool ended = false;
        for (int pause = 10;; pause = std::min(pause * 2, 500)) {
            XactEnd end = XactEnd::Running;
            QString waitingOn;
            std::optional<bool> gone;
            const std::optional<bool> asked = asking.ask([&](Connection& c) {
                end = AskServer(c, doubt.xid, doubt.pid, &waitingOn);
                // The COMMIT never reached it: once it is gone the server has the verdict (it
                // is read, not assumed: the COMMIT may have come just before).
                if (end == XactEnd::Idle && !ended)
                    gone = EndIdleProcess(c, doubt.pid, waited);
                return true;
            });
            if (!asked)
                return std::nullopt;
            if (end == XactEnd::Committed)
                return true;
            if (end == XactEnd::Aborted)
                return false;
            if (end == XactEnd::Forgotten)
                break;   // too old for the server to tell: the rows tell
            if (gone) {
                ended = true;
                if (*gone)
                    continue;
            }
            if (waited.elapsed() >= gDoubtLimitMs) {
                qWarning().noquote() << "commit in doubt: transaction" << doubt.xid << "still runs after" << waited.elapsed()
                                     << "ms; its end is left unknown";
                return std::nullopt;
            }
            if (waited.elapsed() >= gDoubtNoticeMs)
                shown.show(doubt.xid, doubt.pid, waitingOn);
            QThread::msleep(ulong(std::min<qint64>(pause, gDoubtLimitMs - waited.elapsed() + 1)));
        }
    }
    return asking.ask(look);
}

} // namespace

void SetDoubtNotice(DoubtNotice notice)
{
    gDoubtNotice = std::move(notice);
}

void SetDoubtWait(int noticeMs, int limitMs)
{
    gDoubtNoticeMs = noticeMs;
    gDoubtLimitMs = limitMs;
}

QString Connection::serverIdentity() const
{
    return isOpen() ? link_->server : QString();
}

Connection::Doubt Connection::commitDoubt() const
{
    Doubt d;
    if (!link_)
        return d;
    d.serverTells = link_->doubtKnown;
    d.xid = link_->doubtXid;
    d.pid = link_->backendPid;
    d.server = link_->server;
    return d;
}

Connection::Doubt Connection::pendingDoubt()
{
    Link& l = link();
    Doubt d;
    d.serverTells = l.engine == DbEngine::PostgreSQL;
    d.xid = d.serverTells && l.depth > 0 ? l.transactionId() : 0;
    d.pid = l.backendPid;
    d.server = l.server;
    return d;
}

std::optional<bool> LookAfterDoubt(Connection& conn, const std::function<bool(Connection&)>& look)
{
    const Connection::Doubt doubt = conn.commitDoubt();
    // conn first (its link may have come through), then once a new link to the same database.
    Asking asking(conn, true, doubt.server);
    return Judge(asking, doubt, look);
}

std::optional<bool> LookAfterDoubt(Connection& conn, const Connection::Doubt& doubt,
                                   const std::function<bool(Connection&)>& look)
{
    Asking asking(conn, false, doubt.server);
    return Judge(asking, doubt, look);
}

std::optional<bool> SettleCommitInDoubt(Connection& conn, const std::function<bool(Connection&)>& look)
{
    const std::optional<bool> stored = LookAfterDoubt(conn, look);
    if (stored && conn.isOpen())
        conn.settleDoubt(*stored);
    return stored;
}

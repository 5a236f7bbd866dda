// The verdict on a COMMIT whose answer was lost: what the transaction wrote, on the database it
// went to; the server's word by the transaction's id only for whether it still runs there, in the
// same life. And the wait for a terminal's COMMITs that a stop left running on the server.
#include "db/connection.h"

#include "core/settings.h"
#include "db/connection_link.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <set>

namespace {

int gDoubtNoticeMs = kDoubtNoticeMs;
int gDoubtLimitMs = kDoubtLimitMs;
DoubtNotice gDoubtNotice;

enum class XactEnd { Committed, Aborted, Running, Idle, Forgotten, OtherLife };

// Whether the server behind c is the one the doubt's transaction ran on, in the same life: the
// postmaster the COMMIT's link found (its start time and timeline) and its log at or past where
// it stood before the COMMIT. A copy restored from a backup, a standby promoted in its place, the
// server restarted: another life, where the transaction's id may name another transaction (the
// copy's ids run on past it). A doubt noted without its life proves nothing.
bool SameLife(Connection& c, const Connection::Doubt& doubt)
{
    if (doubt.life.isEmpty() || doubt.lsn.isEmpty())
        return false;
    const Recordset rs = c.query(QStringLiteral("SELECT ") + ServerLifeSql()
                                     + QStringLiteral(", CASE WHEN pg_is_in_recovery() THEN 0 WHEN pg_current_wal_insert_lsn() >= "
                                                      "CAST(? AS pg_lsn) THEN 1 ELSE 0 END"),
                                 {doubt.lsn});
    return rs.getText(0) == doubt.life && rs.getInt(1) == 1;
}

// The database an identity names: an identity kept by an earlier program holds the checkpoint's
// timeline between the system identifier and the database, which a database's life changes.
QString DatabaseOf(const QString& identity)
{
    if (identity.startsWith(u"started "))
        return identity;
    const QStringList parts = identity.split(u'/');
    return parts.size() == 3 ? parts[0] + u'/' + parts[2] : identity;
}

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
        const QString what = xid != 0 ? QStringLiteral("commit in doubt: transaction %1").arg(xid) : QStringLiteral("an earlier COMMIT");
        qWarning().noquote() << what << "still runs on server process" << pid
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
    bool sameServer(const Connection& c) const
    {
        return !server_.isEmpty() && DatabaseOf(c.serverIdentity()) == DatabaseOf(server_);
    }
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
    // Whether the transaction still runs, by its id, on the server it ran on in the same life: a
    // COMMIT whose answer was lost may still run there (a slow flush, a wait for a synchronous
    // standby), its rows not yet visible to the look. Running waits, with a bound; once it has
    // ended, or on any other server, the rows decide.
    XactEnd told = XactEnd::Forgotten;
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
                end = SameLife(c, doubt) ? AskServer(c, doubt.xid, doubt.pid, &waitingOn) : XactEnd::OtherLife;
                // The COMMIT never reached it: once it is gone the server has the verdict (it
                // is read, not assumed: the COMMIT may have come just before).
                if (end == XactEnd::Idle && !ended)
                    gone = EndIdleProcess(c, doubt.pid, waited);
                return true;
            });
            if (!asked)
                return std::nullopt;
            if (end != XactEnd::Running && end != XactEnd::Idle) {
                told = end;
                break;
            }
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
        if (told == XactEnd::OtherLife)
            qInfo().noquote() << "commit in doubt: the server is not the one transaction" << doubt.xid
                              << "ran on in the same life; its rows decide";
    }
    const std::optional<bool> found = asking.ask(look);
    if (!found || *found)
        return found;
    if (told == XactEnd::Committed) {
        // Its rows are not there though the server says it committed: taken away since, or the
        // look misses them. Neither makes it unwritten: written again it could be there twice.
        qWarning().noquote() << "commit in doubt: transaction" << doubt.xid
                             << "committed by the server's word but its rows are not there; its end is left unknown";
        return std::nullopt;
    }
    return false;
}

} // namespace

QString ServerLifeSql()
{
    return QStringLiteral("pg_postmaster_start_time()::text || ';' || CASE WHEN pg_is_in_recovery() THEN 'recovery' "
                          "ELSE substr(pg_walfile_name(pg_current_wal_insert_lsn()), 1, 8) END");
}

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
    d.life = link_->life;
    d.lsn = link_->doubtLsn;
    return d;
}

Connection::Doubt Connection::pendingDoubt()
{
    Link& l = link();
    Doubt d;
    d.serverTells = l.engine == DbEngine::PostgreSQL;
    if (d.serverTells && l.depth > 0) {
        const Link::DoubtMark mark = l.doubtMark();
        d.xid = mark.xid;
        d.lsn = mark.lsn;
    }
    d.pid = l.backendPid;
    d.server = l.server;
    d.life = l.life;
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

bool EarlierCommitsEnded(Connection& conn)
{
    const int owner = CommitLockOwner();
    if (!conn.isOpen() || conn.engine() != DbEngine::PostgreSQL || owner <= 0)
        return true;
    // Once over on a link, only this process's own COMMITs can take the lock on it again.
    static std::set<quint64> over;
    if (over.count(conn.linkId()) > 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    DoubtWaitShown shown;
    std::set<qint64> ended;
    for (int pause = 10;; pause = std::min(pause * 2, 500)) {
        const std::set<qint64> own = OwnBackendPids();
        bool running = false;
        std::optional<qint64> idle;
        QString waitingOn;
        qint64 pid = 0;
        for (Recordset rs = conn.query(QStringLiteral("SELECT l.pid, a.state, a.wait_event FROM pg_locks l LEFT JOIN "
                                                      "pg_stat_activity a ON a.pid=l.pid WHERE l.locktype='advisory' AND "
                                                      "l.granted AND l.database=(SELECT oid FROM pg_database WHERE "
                                                      "datname=current_database()) AND l.classid=CAST(? AS oid) AND "
                                                      "l.objid=CAST(? AS oid) AND l.objsubid=2"),
                                       {kCommitLockClass, owner});
             !rs.eof(); rs.moveNext()) {
            pid = rs.getInt64(0);
            if (own.count(pid) > 0)
                continue;
            running = true;
            waitingOn = rs.isNull(2) ? rs.getText(1) : rs.getText(2);
            // It holds the lock taken just before its COMMIT and waits for its client: the COMMIT
            // never reached it.
            if (rs.getText(1).startsWith(u"idle in transaction") && ended.count(pid) == 0)
                idle = pid;
        }
        if (!running) {
            over.insert(conn.linkId());
            return true;
        }
        if (idle) {
            ended.insert(*idle);
            if (EndIdleProcess(conn, *idle, waited))
                continue;
        }
        if (waited.elapsed() >= gDoubtLimitMs) {
            qWarning().noquote() << "terminal" << owner << ": a COMMIT sent before still runs on server process" << pid << "after"
                                 << waited.elapsed() << "ms; main cannot tell yet what it holds";
            return false;
        }
        if (waited.elapsed() >= gDoubtNoticeMs)
            shown.show(0, pid, waitingOn);
        QThread::msleep(ulong(std::min<qint64>(pause, gDoubtLimitMs - waited.elapsed() + 1)));
    }
}

std::optional<bool> SettleCommitInDoubt(Connection& conn, const std::function<bool(Connection&)>& look)
{
    const std::optional<bool> stored = LookAfterDoubt(conn, look);
    if (stored && conn.isOpen())
        conn.settleDoubt(*stored);
    return stored;
}

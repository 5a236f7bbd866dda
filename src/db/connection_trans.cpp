#include "db/connection.h"

#include "db/connection_link.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

// ---- Transactions counted by depth ----

void Connection::beginTrans()
{
    Link& l = link();
    if (l.depth == 0) {
        WaitForPendingWrites();
        l.doubtWork.clear();
        l.doubtKnown = false;
        l.control(Dialect::of(l.engine).beginSql());
        l.doomed = false;
        l.aborted = false;
    }
    ++l.depth;
}

void Connection::commitTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    if (l.depth > 1) {
        --l.depth;
        return;
    }
    const bool doomed = l.doomed;
    const bool failed = l.transactionFailed();
    l.depth = 0;
    l.doomed = false;
    l.aborted = false;
    if (doomed || failed) {
        // PostgreSQL answers COMMIT of a failed transaction by rolling back without an error;
        // the caller must hear that nothing was written.
        try {
            l.rollback();
        } catch (const PosError&) {
            runTransEndWork(false);
            throw;
        }
        const std::optional<PosError> late = runTransEndWork(false);
        throw PosError(kErrDbTransaction,
                       (doomed ? QStringLiteral("안쪽 트랜잭션이 취소되어 전체를 취소했습니다.")
                               : QStringLiteral("트랜잭션 중 오류가 있어 커밋하지 못하고 취소했습니다."))
                           + (late ? u' ' + late->description() : QString()));
    }
    // The transaction's id before its COMMIT goes: should the answer be lost, the server tells how
    // it ended, even while the COMMIT still runs there (its rows are not yet visible to a look).
    // Lost on the way, the COMMIT never went: 0, nothing was written.
    qint64 xid = 0;
    try {
        if (l.engine == DbEngine::PostgreSQL)
            xid = l.transactionId();
        l.control(QStringLiteral("COMMIT"));
    } catch (const PosError& e) {
        l.quietRollback();
        // The link went down during COMMIT: whether it happened cannot be known here. A writer may
        // retry a broken link, but never an in-doubt commit without looking first.
        if (e.kind() == PosError::ConnectionLost) {
            l.doubtWork = std::move(l.endWork);
            l.endWork.clear();
            l.doubtKnown = l.engine == DbEngine::PostgreSQL;
            l.doubtXid = xid;
            throw PosError(kErrDbCommitInDoubt,
                           QStringLiteral("커밋 중 연결이 끊어져 반영 여부를 알 수 없습니다: ") + e.description(),
                           PosError::CommitInDoubt);
        }
        runTransEndWork(false);
        throw;
    }
    runTransEndWork(true);
}

void Connection::rollbackTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    if (l.depth > 1) {
        --l.depth;
        l.doomed = true;
        return;
    }
    l.depth = 0;
    l.doomed = false;
    l.aborted = false;
    try {
        l.rollback();
    } catch (const PosError&) {
        runTransEndWork(false);   // the server drops the transaction of a lost link all the same
        throw;
    }
    if (std::optional<PosError> late = runTransEndWork(false))
        throw *late;
}

int Connection::transDepth() const
{
    return link_ ? link_->depth : 0;
}

// ---- Work waiting for the end of the outermost transaction ----

void Connection::atTransEnd(TransEndWork work)
{
    Link& l = link();
    if (l.depth == 0) {
        work(*this, true);
        return;
    }
    l.endWork.push_back(std::move(work));
}

void Connection::executeLasting(const std::function<void(Connection&)>& write)
{
    Link& l = link();
    const bool inTrans = l.depth > 0;
    if (!inTrans || !l.transactionFailed()) {
        if (std::optional<PosError> e = RunUnderSavepoint(*this, [&] { write(*this); }))
            throw *e;
    }
    if (inTrans)
        l.endWork.push_back([write](Connection& conn, bool committed) {
            if (!committed)
                write(conn);
        });
}

std::optional<PosError> Connection::settleDoubt(bool committed)
{
    // Run as the end of the transaction it belongs to, never inside a later one.
    return runWork(link().doubtWork, committed);
}

std::optional<PosError> Connection::runTransEndWork(bool committed)
{
    return runWork(link_->endWork, committed);
}

// Empties the list and runs its work, all of it, in order; returns the first failure.
std::optional<PosError> Connection::runWork(std::vector<TransEndWork>& list, bool committed)
{
    std::vector<TransEndWork> work;
    work.swap(list);
    std::optional<PosError> first;
    for (TransEndWork& w : work) {
        try {
            w(*this, committed);
        } catch (const PosError& e) {
            if (!first)
                first = e;
        }
    }
    return first;
}

// ---- Savepoint ----

Savepoint::Savepoint(Connection& conn) : conn_(conn)
{
    Connection::Link& l = conn_.link();
    if (l.depth == 0)
        return;
    name_ = QStringLiteral("zsp%1").arg(++l.savepointSerial);
    wasAborted_ = l.aborted;
    l.control(QStringLiteral("SAVEPOINT ") + name_);
    active_ = true;
}

Savepoint::~Savepoint()
{
    if (!active_)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

void Savepoint::release()
{
    if (!active_)
        return;
    active_ = false;
    conn_.link().control(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

void Savepoint::rollback()
{
    if (!active_)
        return;
    active_ = false;
    Connection::Link& l = conn_.link();
    l.control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    l.aborted = wasAborted_;
    l.control(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

std::optional<PosError> RunUnderSavepoint(Connection& conn, const std::function<void()>& step)
{
    Savepoint sp(conn);
    try {
        step();
    } catch (const PosError& e) {
        sp.rollback();
        return e;
    }
    sp.release();
    return std::nullopt;
}

// ---- The verdict on a commit in doubt ----

namespace {

int gDoubtNoticeMs = kDoubtNoticeMs;
int gDoubtLimitMs = kDoubtLimitMs;
DoubtNotice gDoubtNotice;

enum class XactEnd { Committed, Aborted, Running, Forgotten };

// How the server says transaction xid ended; Forgotten when it is too old to tell. The old backend's
// wait, while it is there, goes to *waitingOn (for the log).
XactEnd AskServer(Connection& c, qint64 xid, qint64 pid, QString* waitingOn)
{
    const Recordset rs = c.query(QStringLiteral("SELECT txid_status(?), (SELECT coalesce(wait_event, state) FROM "
                                                "pg_stat_activity WHERE pid=?)"),
                                 {xid, pid});
    *waitingOn = rs.getText(1);
    if (rs.isNull(0))
        return XactEnd::Forgotten;
    const QString s = rs.getText(0);
    if (s == u"committed")
        return XactEnd::Committed;
    if (s == u"aborted")
        return XactEnd::Aborted;
    return XactEnd::Running;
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

std::optional<bool> LookAfterDoubt(Connection& conn, const std::function<bool(Connection&)>& look)
{
    std::optional<Connection> fresh;
    // conn first (its link may have come through), then once a new link to the same database.
    auto ask = [&](const std::function<bool(Connection&)>& question) -> std::optional<bool> {
        if (!fresh) {
            try {
                return question(conn);
            } catch (const PosError&) {
            }
        }
        try {
            if (!fresh) {
                fresh.emplace();
                fresh->open(conn.connText(), ShareMode::Separate);
            }
            return question(*fresh);
        } catch (const PosError&) {
            return std::nullopt;
        }
    };

    // PostgreSQL's own verdict on the transaction: a COMMIT whose answer was lost may still run on
    // the server (a slow flush, a wait for a synchronous standby), its rows not yet visible to the
    // look. Committed and aborted decide; running waits, with a bound.
    const std::shared_ptr<Connection::Link> l = conn.link_;
    if (l && l->doubtKnown) {
        if (l->doubtXid == 0)
            return false;   // a transaction with no id wrote nothing
        const qint64 xid = l->doubtXid;
        const qint64 pid = l->backendPid;
        QElapsedTimer waited;
        waited.start();
        DoubtWaitShown shown;
        for (int pause = 10;; pause = std::min(pause * 2, 500)) {
            XactEnd end = XactEnd::Running;
            QString waitingOn;
            const std::optional<bool> asked = ask([&](Connection& c) {
                end = AskServer(c, xid, pid, &waitingOn);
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
            if (waited.elapsed() >= gDoubtLimitMs) {
                qWarning().noquote() << "commit in doubt: transaction" << xid << "still runs after" << waited.elapsed()
                                     << "ms; its end is left unknown";
                return std::nullopt;
            }
            if (waited.elapsed() >= gDoubtNoticeMs)
                shown.show(xid, pid, waitingOn);
            QThread::msleep(ulong(std::min<qint64>(pause, gDoubtLimitMs - waited.elapsed() + 1)));
        }
    }
    return ask(look);
}

TransScope::~TransScope()
{
    if (done_)
        return;
    try {
        conn_.rollbackTrans();
    } catch (...) {
    }
}

void TransScope::commit()
{
    done_ = true;
    conn_.commitTrans();
}

std::optional<bool> SettleCommitInDoubt(Connection& conn, const std::function<bool(Connection&)>& look)
{
    const std::optional<bool> stored = LookAfterDoubt(conn, look);
    if (stored && conn.isOpen())
        conn.settleDoubt(*stored);
    return stored;
}

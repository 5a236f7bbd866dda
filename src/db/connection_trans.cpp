/*
 * Counts nested transactions by depth on a connection's link, so only the outermost begin, commit
 * or rollback reaches the server. An inner rollback marks the whole transaction doomed, and the
 * outermost commit then rolls back and throws. Work queued during the transaction runs once its
 * outcome is known, told whether it committed. When the link is lost during COMMIT the outcome is
 * unknown: the work is set aside until settleDoubt(), which must come before the next begin clears
 * it. Savepoints let a single step fail without losing the transaction around it.
 */
#include "db/connection.h"

#include "db/connection_link.h"

#include "core/settings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>

namespace {
int gCommitWaitMs = kCommitWaitMs;
}

// Zero or a negative value restores the default wait.
void SetCommitWait(int ms)
{
    gCommitWaitMs = ms > 0 ? ms : kCommitWaitMs;
}

int CommitWaitMs()
{
    return gCommitWaitMs;
}

int CommitLockOwner()
{
    return PosSettings.giSetPosNo;
}

// Runs inside the transaction just before its COMMIT. A null transaction id means the server
// assigned none, and is kept as 0. With a positive owner number the same statement takes a shared
// advisory lock, which PostgreSQL holds until the transaction ends.
Connection::Link::DoubtMark Connection::Link::doubtMark()
{
    const int owner = CommitLockOwner();
    const QString sql = owner > 0 ? QStringLiteral("SELECT txid_current_if_assigned(), pg_current_wal_insert_lsn()::text, "
                                                   "pg_advisory_xact_lock_shared(?, ?)::text")
                                  : QStringLiteral("SELECT txid_current_if_assigned(), pg_current_wal_insert_lsn()::text");
    const SqlArgs args = owner > 0 ? SqlArgs{kCommitLockClass, owner} : SqlArgs{};
    const ServerAnswerWatch answer = watch(sql);
    DoubtMark mark;
    std::shared_ptr<const Recordset::Columns> columns;
    std::vector<std::vector<QVariant>> rows;
    // When RunWaited returns false, the same statement goes through the Qt driver below.
    if (int affected = 0; RunWaited(*this, sql, args, true, columns, rows, affected)) {
        if (!rows.empty() && rows[0].size() >= 2) {
            mark.xid = rows[0][0].isNull() ? 0 : rows[0][0].toLongLong();
            mark.lsn = rows[0][1].toString();
        }
        return mark;
    }
    NoteDriverStatement(engine);
    QSqlQuery q(db);
    if (!q.exec(args.empty() ? sql : inlineArgs(db.driver(), sql, args)))
        throw fail(q.lastError());
    answered.start();
    if (q.next()) {
        mark.xid = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
        mark.lsn = q.value(1).toString();
    }
    return mark;
}

// On PostgreSQL the wait for the answer is bounded; other engines, and a PostgreSQL link where the
// bounded run is unavailable, fall through to the plain run.
void Connection::Link::commit()
{
    const QString sql = QStringLiteral("COMMIT");
    passSeam(sql);
    if (engine == DbEngine::PostgreSQL) {
        const PgBoundedRun run = RunPgBounded(db, sql.toUtf8(), gCommitWaitMs);
        switch (run.result) {
        case PgBoundedRun::Answered:
            answered.start();
            return;
        case PgBoundedRun::Failed:
            throw fail(run.error);
        case PgBoundedRun::TimedOut:
            qWarning().noquote() << "commit: no answer within" << gCommitWaitMs << "ms; the link is given up";
            giveUp();
            throw PosError(kErrDbFail, QStringLiteral("서버가 %1초 안에 커밋에 답하지 않아 연결을 끊었습니다.").arg(gCommitWaitMs / 1000.0),
                           PosError::ConnectionLost);
        case PgBoundedRun::Unavailable:
            break;
        }
    }
    run(sql);
}

// ---- Transactions counted by depth ----

void Connection::beginTrans()
{
    Link& l = link();
    // Depth rises only after BEGIN succeeded, so a begin that throws leaves no level to undo.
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

// Cannot nest, but ends like any other transaction, through commitTrans() or rollbackTrans().
void Connection::beginReadSnapshot()
{
    Link& l = link();
    if (l.depth != 0)
        throw PosError(kErrDbTransaction, QStringLiteral("트랜잭션 안에서는 읽기 스냅숏을 시작할 수 없습니다."));
    l.doubtWork.clear();
    l.doubtKnown = false;
    l.control(Dialect::of(l.engine).beginSnapshotSql());
    l.doomed = false;
    l.aborted = false;
    ++l.depth;
}

void Connection::commitTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    // An inner commit sends nothing: at depth 2 it only goes to 1, and the outer level still
    // decides.
    if (l.depth > 1) {
        --l.depth;
        return;
    }
    // Both flags are read before the reset. Depth is 0 before any queued work runs, so that work
    // finds no transaction open and may begin its own.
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
    Link::DoubtMark mark;
    try {
        if (l.engine == DbEngine::PostgreSQL)
            mark = l.doubtMark();
        l.commit();
    } catch (const PosError& e) {
        // Whatever the failure, the link must not stay inside a transaction that depth no longer
        // counts.
        l.quietRollback();
        // The link went down during COMMIT: whether it happened cannot be known here. A writer may
        // retry a broken link, but never an in-doubt commit without looking first.
        if (e.kind() == PosError::ConnectionLost) {
            // The queued work cannot be told an outcome yet, so it moves aside with the
            // transaction's id and log position.
            l.doubtWork = std::move(l.endWork);
            l.endWork.clear();
            l.doubtKnown = l.engine == DbEngine::PostgreSQL;
            l.doubtXid = mark.xid;
            l.doubtLsn = mark.lsn;
            throw PosError(kErrDbCommitInDoubt,
                           QStringLiteral("커밋 중 연결이 끊어져 반영 여부를 알 수 없습니다: ") + e.description(),
                           PosError::CommitInDoubt);
        }
        runTransEndWork(false);
        throw;
    }
    // The commit already stands, so a failure in this work is not thrown.
    runTransEndWork(true);
}

void Connection::rollbackTrans()
{
    Link& l = link();
    if (l.depth == 0)
        throw PosError(kErrDbTransaction, QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    // With depth 2, this leaves 1 and dooms the rest: the outer commitTrans() will roll back and
    // throw.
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

// Makes a write survive a rollback: it runs now and, if the transaction does not commit, again
// afterwards. In a transaction that has already failed the first run is skipped. The write may
// therefore run twice and is copied into the queue.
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
    // Swapping first means work queued by a running item lands in the emptied list, not in this
    // loop.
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

// ROLLBACK TO keeps the savepoint defined, hence the RELEASE after it. The aborted flag returns to
// its value from before the savepoint.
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

// Hands a PosError from the step back as a value; other exceptions pass through, and the
// destructor rolls back.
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
    // Set first because commitTrans() takes off its level before it can fail; a rollback from the
    // destructor would then hit an enclosing level.
    done_ = true;
    conn_.commitTrans();
}


// The probe of a link and the bounded COMMIT: one statement whose answer is awaited for a bounded
// time. The Qt driver waits for PostgreSQL as long as the network lets it (a black-holed link, a
// COMMIT waiting for a standby that never answers: for ever), so on PostgreSQL the statement goes
// through libpq's asynchronous interface on the driver's own handle and the wait is on the socket.
#include "db/connection.h"
#include "db/connection_link.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// libpq's asynchronous calls, from the copy the Qt driver loaded.
struct PgAsync {
    decltype(&::PQsendQuery) sendQuery = nullptr;
    decltype(&::PQsocket) socket = nullptr;
    decltype(&::PQconsumeInput) consumeInput = nullptr;
    decltype(&::PQisBusy) isBusy = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;

    PgAsync()
    {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return;
        sendQuery = reinterpret_cast<decltype(sendQuery)>(dlsym(lib, "PQsendQuery"));
        socket = reinterpret_cast<decltype(socket)>(dlsym(lib, "PQsocket"));
        consumeInput = reinterpret_cast<decltype(consumeInput)>(dlsym(lib, "PQconsumeInput"));
        isBusy = reinterpret_cast<decltype(isBusy)>(dlsym(lib, "PQisBusy"));
        getResult = reinterpret_cast<decltype(getResult)>(dlsym(lib, "PQgetResult"));
        resultStatus = reinterpret_cast<decltype(resultStatus)>(dlsym(lib, "PQresultStatus"));
        resultErrorField = reinterpret_cast<decltype(resultErrorField)>(dlsym(lib, "PQresultErrorField"));
        ntuples = reinterpret_cast<decltype(ntuples)>(dlsym(lib, "PQntuples"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(lib, "PQclear"));
        errorMessage = reinterpret_cast<decltype(errorMessage)>(dlsym(lib, "PQerrorMessage"));
    }
    bool ok() const
    {
        return sendQuery && socket && consumeInput && isBusy && getResult && resultStatus && resultErrorField
               && ntuples && clear && errorMessage;
    }
    static const PgAsync& get()
    {
        static PgAsync a;
        return a;
    }
};

// The failure as the driver words it: libpq's message, and the server's state as its code.
QSqlError Failure(PGconn* c, const PGresult* r)
{
    const PgAsync& pq = PgAsync::get();
    const QString code = r ? QString::fromLatin1(pq.resultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
    QString message = QString::fromUtf8(pq.errorMessage(c));
    if (!code.isEmpty())
        message += QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("QPSQL: ") + QCoreApplication::translate("QPSQLResult", "Unable to create query"),
                     message, QSqlError::StatementError, code);
}

// How often a bounded wait inside a wait lets the windows paint.
constexpr int kPaintLookMs = 20;

} // namespace

PgBoundedRun RunPgBounded(const QSqlDatabase& db, const QByteArray& sql, int timeoutMs)
{
    PgBoundedRun out;
    const PgAsync& pq = PgAsync::get();
    auto* c = static_cast<PGconn*>(const_cast<void*>(pgHandle(db)));
    if (!c || !pq.ok())
        return out;
    out.result = PgBoundedRun::Failed;
    if (!pq.sendQuery(c, sql.constData())) {
        out.error = Failure(c, nullptr);
        return out;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = pq.socket(c);
    for (;;) {
        if (!pq.consumeInput(c)) {
            out.error = Failure(c, nullptr);
            return out;
        }
        if (!pq.isBusy(c))
            break;
        pollfd p{fd, POLLIN, 0};
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        // Inside a wait the windows paint between short looks; the bound stays the deadline's.
        const bool paints = ServerWaitSet();
        const int n = left > 0 ? ::poll(&p, 1, paints ? qMin(left, kPaintLookMs) : left) : 0;
        if (paints)
            CallServerWait();
        if (n == 0 && paints && deadline.remainingTime() > 0)
            continue;
        if (n == 0) {
            out.result = PgBoundedRun::TimedOut;
            return out;
        }
        if (n < 0 && errno != EINTR) {
            out.error = Failure(c, nullptr);
            return out;
        }
    }
    bool failed = false;
    while (PGresult* r = pq.getResult(c)) {
        const ExecStatusType status = pq.resultStatus(r);
        if (status == PGRES_TUPLES_OK)
            out.rows = pq.ntuples(r);
        else if (status != PGRES_COMMAND_OK && !failed) {
            failed = true;
            out.error = Failure(c, r);
        }
        pq.clear(r);
    }
    out.result = failed ? PgBoundedRun::Failed : PgBoundedRun::Answered;
    return out;
}

void Connection::Link::giveUp()
{
    // The statement may still be in flight: nothing else may use this link. Shutting the socket
    // makes every later statement on it fail at once instead of waiting on a dead network.
    broken = true;
    if (engine != DbEngine::PostgreSQL)
        return;
    const PgAsync& pq = PgAsync::get();
    if (const void* h = pgHandle(db); h && pq.socket)
        ::shutdown(pq.socket(static_cast<const PGconn*>(h)), SHUT_RDWR);
}

int32_t Connection::probe(const QString& sql, int timeoutMs)
{
    if (!isOpen())
        return -1;
    Link& l = *link_;
    const PgStatus& st = PgStatus::get();
    void* h = l.engine == DbEngine::PostgreSQL ? const_cast<void*>(pgHandle(l.db)) : nullptr;
    if (l.depth > 0) {
        if (l.engine != DbEngine::PostgreSQL || !h || !st.status)
            return 0;
        return st.status(h) == kPgConnectionOk ? 0 : -1;
    }
    if (l.engine != DbEngine::PostgreSQL || !h || !PgAsync::get().ok()) {
        // It runs before scans: kept prepared on the link.
        try {
            return queryKept(sql).recordCount();
        } catch (const PosError& e) {
            qWarning().noquote() << "probe:" << e.description();
            return -1;
        }
    }
    try {
        if (statementHook)
            statementHook(sql);
    } catch (const PosError& e) {
        if (e.kind() == PosError::ConnectionLost)
            l.broken = true;
        return -1;
    }
    LastSqlText = sql;
    const PgBoundedRun run = RunPgBounded(l.db, sql.toUtf8(), timeoutMs);
    if (run.result == PgBoundedRun::Answered && run.rows >= 0) {
        l.answered.start();
        return run.rows;
    }
    if (run.result == PgBoundedRun::TimedOut) {
        qWarning().noquote() << "probe: no answer within" << timeoutMs << "ms; the link is given up";
        l.giveUp();
    } else if (st.status && st.status(h) != kPgConnectionOk) {
        qWarning().noquote() << "probe: the link is down";
        l.broken = true;
    }
    return -1;
}

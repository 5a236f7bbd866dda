// The probe of a link: one query whose answer is awaited for a bounded time. The Qt driver waits
// for PostgreSQL as long as the network lets it (a black-holed link: for ever), so on PostgreSQL
// the probe sends its query through libpq's asynchronous interface on the driver's own handle and
// waits on the socket itself.
#include "db/connection.h"
#include "db/connection_link.h"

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
        ntuples = reinterpret_cast<decltype(ntuples)>(dlsym(lib, "PQntuples"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(lib, "PQclear"));
        errorMessage = reinterpret_cast<decltype(errorMessage)>(dlsym(lib, "PQerrorMessage"));
    }
    bool ok() const
    {
        return sendQuery && socket && consumeInput && isBusy && getResult && resultStatus && ntuples && clear
               && errorMessage;
    }
    static const PgAsync& get()
    {
        static PgAsync a;
        return a;
    }
};

// -1 when the query failed or no answer came in time; timedOut tells the two apart.
int32_t ProbePg(PGconn* c, const QByteArray& sql, int timeoutMs, bool& timedOut)
{
    const PgAsync& pq = PgAsync::get();
    timedOut = false;
    if (!pq.sendQuery(c, sql.constData()))
        return -1;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = pq.socket(c);
    for (;;) {
        if (!pq.consumeInput(c))
            return -1;
        if (!pq.isBusy(c))
            break;
        pollfd p{fd, POLLIN, 0};
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        const int n = left > 0 ? ::poll(&p, 1, left) : 0;
        if (n == 0) {
            timedOut = true;
            return -1;
        }
        if (n < 0 && errno != EINTR)
            return -1;
    }
    int32_t rows = -1;
    bool failed = false;
    while (PGresult* r = pq.getResult(c)) {
        if (pq.resultStatus(r) == PGRES_TUPLES_OK)
            rows = pq.ntuples(r);
        else
            failed = true;
        pq.clear(r);
    }
    return failed ? -1 : rows;
}

} // namespace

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
    auto* c = static_cast<PGconn*>(h);
    bool timedOut = false;
    const int32_t rows = ProbePg(c, sql.toUtf8(), timeoutMs, timedOut);
    if (rows >= 0) {
        l.answered.start();
        return rows;
    }
    if (timedOut || (st.status && st.status(h) != kPgConnectionOk)) {
        // The query may still be in flight: nothing else may use this link. Shutting the socket
        // makes every later statement on it fail at once instead of waiting on a dead network.
        if (timedOut)
            qWarning().noquote() << "probe: no answer within" << timeoutMs << "ms; the link is given up";
        else
            qWarning().noquote() << "probe: the link is down";
        l.broken = true;
        if (timedOut)
            ::shutdown(PgAsync::get().socket(c), SHUT_RDWR);
    }
    return -1;
}

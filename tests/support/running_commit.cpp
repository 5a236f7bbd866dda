/*
 * Makes a writer lose the answer to one COMMIT while its PostgreSQL backend is still inside it.
 * The constructor installs a control hook that acts on the first COMMIT of the chosen link: it
 * notes the backend's pid, opens an admin connection and starts a watcher thread, which polls
 * pg_stat_activity and shuts the writer's socket down. Where that cannot be arranged, the hook
 * runs the COMMIT itself and throws ConnectionLost. waiting() and end() join the watcher before
 * they ask the server about that pid.
 */
#include "support/running_commit.h"

#include "core/pos_error.h"
#include "db/conn_text.h"
#include "support/tcp_relay.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sys/socket.h>

namespace {

// libpq as the Qt driver loaded it: the watcher thread speaks to the server on its own, since a
// driver's connection belongs to the thread that opened it.
struct Pq {
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQsocket) socket = nullptr;
    Pq()
    {
        // Without the library the pointers stay null, ok() is false and the hook takes its plain
        // way of commit and throw.
        void* lib = dlopen("libpq.so.5", RTLD_NOW);
        if (!lib)
            return;
        connectdb = reinterpret_cast<decltype(connectdb)>(dlsym(lib, "PQconnectdb"));
        status = reinterpret_cast<decltype(status)>(dlsym(lib, "PQstatus"));
        exec = reinterpret_cast<decltype(exec)>(dlsym(lib, "PQexec"));
        ntuples = reinterpret_cast<decltype(ntuples)>(dlsym(lib, "PQntuples"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(lib, "PQclear"));
        finish = reinterpret_cast<decltype(finish)>(dlsym(lib, "PQfinish"));
        socket = reinterpret_cast<decltype(socket)>(dlsym(lib, "PQsocket"));
    }
    bool ok() const { return connectdb && status && exec && ntuples && clear && finish && socket; }
};

const Pq& pq()
{
    static const Pq p;
    return p;
}

bool IsCommit(const QString& sql)
{
    // The whole statement has to match: " commit " does, "COMMIT;" does not.
    return sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0;
}

PGconn* Handle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The handle's type may be registered under the typedef or the struct's own name, so both are
    // accepted. The variant stores the pointer itself, hence the extra dereference below.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

QByteArray Conninfo(const QString& connText)
{
    const ConnParts parts = ParseConnText(connText);
    const auto [host, port] = ConnServer(connText);
    auto quoted = [](const QString& v) {
        QString s = v;
        // Backslashes are doubled first; the other way round, those added before quotes would be
        // doubled too.
        s.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + s + u'\'';
    };
    return (QStringLiteral("host=") + quoted(host) + QStringLiteral(" port=") + QString::number(port)
            + QStringLiteral(" user=") + quoted(parts.uid) + QStringLiteral(" password=") + quoted(parts.pwd)
            + QStringLiteral(" dbname=") + quoted(parts.database) + QStringLiteral(" connect_timeout=10"))
        .toUtf8();
}

} // namespace

RunningCommit::RunningCommit(const Connection& on, const QString& waitEvent)
    : linkName_(on.database().connectionName()), connText_(on.connText()), waitEvent_(waitEvent)
{
    SetControlHook([this](const QString& sql, const QSqlDatabase& db) {
        if (cut_ || !IsCommit(sql) || db.connectionName() != linkName_)
            return;
        // Set before anything else runs, so a later COMMIT, such as a retry's, passes untouched.
        cut_ = true;
        if (db.driverName() == u"QPSQL" && pq().ok()) {
            QSqlQuery q(db);
            // With no standby named, a COMMIT has nothing to wait for and would never show
            // SyncRep.
            const bool standby = waitEvent_ != u"SyncRep"
                                 || (q.exec(QStringLiteral("SHOW synchronous_standby_names")) && q.next()
                                     && !q.value(0).toString().trimmed().isEmpty());
            // The handle serves to read the socket's number before the thread starts; the watcher
            // never touches the writer's PGconn.
            PGconn* h = Handle(db);
            if (standby && h && q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) {
                // The pid is asked for now, because the link cannot answer a query once its COMMIT
                // is running.
                pid_ = q.value(0).toLongLong();
                // SET LOCAL ends with this transaction, so the link's own setting is unchanged
                // afterwards.
                if (waitEvent_ != u"SyncRep" || QSqlQuery(db).exec(QStringLiteral("SET LOCAL synchronous_commit = on"))) {
                    admin_.open(connText_, ShareMode::Separate);
                    real_ = true;
                    // Cuts the client's side only: the backend, waiting inside its COMMIT, does not
                    // read its socket and goes on.
                    watcher_ = std::thread([this, conninfo = Conninfo(connText_), fd = pq().socket(h),
                                            look = QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid=%1 "
                                                                  "AND wait_event='%2'")
                                                       .arg(pid_)
                                                       .arg(waitEvent_)
                                                       .toUtf8()] {
                        PGconn* c = pq().connectdb(conninfo.constData());
                        const QDeadlineTimer deadline(30000);
                        while (c && pq().status(c) == CONNECTION_OK && !deadline.hasExpired()) {
                            PGresult* r = pq().exec(c, look.constData());
                            const bool there = r && pq().ntuples(r) > 0;
                            pq().clear(r);
                            if (there) {
                                seen_ = true;
                                ::shutdown(fd, SHUT_RDWR);
                                break;
                            }
                        }
                        pq().finish(c);
                        // Never left hanging: a backend not seen waiting is cut all the same.
                        if (!seen_)
                            ::shutdown(fd, SHUT_RDWR);
                    });
                    // Returning without a throw lets the COMMIT go out; the watcher then cuts off
                    // its answer.
                    return;
                }
            }
        }
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
    });
}

RunningCommit::~RunningCommit()
{
    // The hook goes first because it holds this object. The join must follow, since destroying a
    // joinable std::thread ends the program, and end() then leaves no backend waiting.
    SetControlHook({});
    joinWatcher();
    if (real_ && !ended_)
        end();
}

void RunningCommit::joinWatcher()
{
    if (watcher_.joinable())
        watcher_.join();
}

bool RunningCommit::waiting()
{
    // The join can last as long as the watcher's 30 s search.
    joinWatcher();
    if (!real_ || !seen_)
        return false;
    return admin_.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=? AND wait_event=?"),
                        {pid_, waitEvent_})
               .getInt(0)
           > 0;
}

bool RunningCommit::end()
{
    joinWatcher();
    if (!real_ || ended_)
        return true;
    ended_ = true;
    // pg_terminate_backend just sends a signal, so the loop below looks until the pid has left
    // pg_stat_activity.
    admin_.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid_});
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // Each look is a round trip to the server, which paces the loop.
        if (admin_.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid_}).getInt(0) == 0)
            return true;
    }
    return false;
}

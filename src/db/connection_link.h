#pragma once
// The physical link behind a Connection and what the layer's files share about it. Private to
// src/db: nothing outside the database layer includes it.
#include "db/connection.h"
#include "db/native_statement.h"
#include "db/read_hook.h"
#include "db/server_answer.h"
#include "db/sqlite_cause.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

// libpq's own view of a link: whether it is still up and whether its transaction has failed.
// The Qt driver does not expose either, so ask the library it has loaded.
struct PgStatus {
    int (*status)(const void*) = nullptr;
    int (*txStatus)(const void*) = nullptr;
    int (*backendPid)(const void*) = nullptr;
    PgStatus()
    {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libpq.so.5", RTLD_NOW);
        if (lib) {
            status = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "PQstatus"));
            txStatus = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "PQtransactionStatus"));
            backendPid = reinterpret_cast<int (*)(const void*)>(dlsym(lib, "PQbackendPID"));
        }
    }
    static const PgStatus& get()
    {
        static PgStatus s;
        return s;
    }
};
constexpr int kPgConnectionOk = 0;
constexpr int kPgTransInError = 3;

// One statement sent on a PostgreSQL link through libpq's asynchronous interface, its answer
// awaited on the socket for timeoutMs at most (in connection_probe.cpp). Unavailable when the
// driver's handle or libpq's functions cannot be had (the caller then runs it on the driver).
struct PgBoundedRun {
    enum Result { Answered, Failed, TimedOut, Unavailable } result = Unavailable;
    int32_t rows = -1;    // Answered: the rows of a query
    QSqlError error;      // Failed: as the driver would report it (the server's state as its code)
};
PgBoundedRun RunPgBounded(const QSqlDatabase& db, const QByteArray& sql, int timeoutMs);

// In connection.cpp.
const void* pgHandle(const QSqlDatabase& db);
// The server processes behind this process's open PostgreSQL links.
std::set<qint64> OwnBackendPids();
// A PostgreSQL statement's text with its values put in as the driver formats literals.
QString inlineArgs(const QSqlDriver* driver, const QString& sql, const SqlArgs& args);
// Inside a wait (SetServerWait) a statement on a PostgreSQL link goes on the engine's own library,
// its answer awaited on the socket with the windows painted (the driver holds the thread until it
// comes): true when it went so (a failure thrown as the driver's would be), false when the driver
// is to run it.
bool RunWaited(Connection::Link& l, const QString& sql, const SqlArgs& args, bool fetch,
               std::shared_ptr<const Recordset::Columns>& columns, std::vector<std::vector<QVariant>>& rows, int& affected);
long errorNumber(const QSqlError& e);
QString errorText(const QSqlError& e);
extern StatementHook statementHook;
extern ReadHook readHook;
extern ControlHook controlHook;
void refuseNul(const QString& sql, const SqlArgs& args);
// Reads every remaining row of q, each with its first `columns` values.
void FetchRows(QSqlQuery& q, int columns, std::vector<std::vector<QVariant>>& rows);
// In commit_verdict.cpp: the select list (one text) of a PostgreSQL server's life: the start time
// of its postmaster and the timeline it writes on now ("recovery" for a standby), which a restored
// copy, a promoted standby and a restart change though the database stays the same.
QString ServerLifeSql();
// The first key of a terminal's commit lock (pg_advisory_xact_lock_shared(kCommitLockClass, its
// number)): taken by every COMMIT the terminal sends, asked for by its start (EarlierCommitsEnded).
inline constexpr int kCommitLockClass = 0x5A56;
// The terminal whose COMMITs take the lock: its number, 0 for none.
int CommitLockOwner();
// In connection_kept.cpp: a table definition sent through the layer ends the kept statements.
void NoteTableDefinition(const QString& sql);
// In db_settings.cpp: a write to the settings tables through the layer ends their snapshots.
void NoteSettingsWrite(const QString& sql);

// A statement prepared once and kept on its link, with the look of its rows: on the engine's own
// client library when it can be (native), else on the driver (query).
struct KeptStatement {
    bool eachRun = false;   // planned by the server at each run
    std::unique_ptr<NativeStatement> native;
    QSqlQuery query;
    std::shared_ptr<const Recordset::Columns> columns;
};

// ---- Link: one physical connection ----

struct Connection::Link {
    QString qtName;
    quint64 id = 0;         // unique in this run
    QElapsedTimer answered; // since the last statement that succeeded
    QString connText;
    QString key;            // what decides sharing
    DbEngine engine = DbEngine::SQLite;
    QSqlDatabase db;
    int depth = 0;
    bool doomed = false;    // an inner rollback happened
    bool aborted = false;   // a statement failed inside the transaction (PostgreSQL)
    bool broken = false;    // the link was lost
    bool shareable = true;
    bool parked = false;    // closed for a fork, to be opened again as it was (ParkLinksForFork)
    int connectSecs = 10;
    int savepointSerial = 0;
    std::vector<Connection::TransEndWork> endWork;   // waits for the outermost transaction's end
    std::vector<Connection::TransEndWork> doubtWork; // of a commit in doubt: waits for the writer's verdict
    qint64 backendPid = 0;  // PostgreSQL: the server process behind the link (taken at the opening)
    QString server;         // the server's identity (Connection::serverIdentity), taken at the opening
    QString life;           // PostgreSQL: the server's life as the opening found it (ServerLifeSql)
    // PostgreSQL: the transaction whose COMMIT lost its answer, by its id taken before the COMMIT
    // went (0: it had none, it wrote nothing), for the server's own verdict on it. Until the next BEGIN.
    bool doubtKnown = false;
    qint64 doubtXid = 0;
    QString doubtLsn;       // where the server's log stood before that COMMIT went
    std::unordered_map<QString, std::unique_ptr<KeptStatement>> kept;   // by statement text
    // The statement run last, with its text (shared, so that text stays where it is): the same
    // text object again finds it without hashing and comparing a long statement.
    QString lastText;
    KeptStatement* lastKept = nullptr;
    quint64 keptSchema = 0;   // the table-definition count the kept statements were prepared under
    // Kept statements given up inside a transaction: PostgreSQL cannot free them until it ends.
    std::vector<std::unique_ptr<KeptStatement>> dropped;

    ~Link()
    {
        // Before the driver goes: each kept statement frees itself on the link.
        kept.clear();
        dropped.clear();
        if (db.isValid()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(qtName);
        }
    }

    PosError fail(const QSqlError& e)
    {
        PosError::Kind kind = Dialect::of(engine).classify(e);
        if (engine == DbEngine::PostgreSQL && AnswerLate()) {
            // The answer did not come within the bound and the link was shut: a lost link, said so.
            broken = true;
            if (depth > 0)
                aborted = true;
            const QString said = errorText(e);
            return PosError(errorNumber(e),
                            QStringLiteral("서버가 %1초 안에 답하지 않아 연결을 끊었습니다").arg(AnswerWaitMs() / 1000)
                                + (said.isEmpty() ? QString() : QStringLiteral(" (") + said + u')'),
                            PosError::ConnectionLost);
        }
        if (engine == DbEngine::PostgreSQL) {
            const PgStatus& pq = PgStatus::get();
            if (const void* h = pgHandle(db); h && pq.status) {
                // A failure the server explained (with its state) stands as it was classified;
                // one without a state is a lost link only when libpq finds the link down.
                bool up = pq.status(h) == kPgConnectionOk;
                if (!up)
                    kind = PosError::ConnectionLost;
                else if (kind == PosError::ConnectionLost && e.nativeErrorCode().isEmpty())
                    kind = PosError::Other;
            }
            if (depth > 0)
                aborted = true;
        }
        if (kind == PosError::ConnectionLost)
            broken = true;
        PosError out(errorNumber(e), errorText(e), kind);
        // A failure of the terminal's file names its real cause (a full disk, a folder's rights).
        if (engine == DbEngine::SQLite)
            out.setCause(SqliteFileCause(db, out.number()));
        return out;
    }

    bool transactionFailed() const
    {
        if (engine != DbEngine::PostgreSQL)
            return false;
        const PgStatus& pq = PgStatus::get();
        if (const void* h = pgHandle(db); h && pq.txStatus)
            return pq.txStatus(h) == kPgTransInError;
        return aborted;
    }

    // The wait for a statement's answer on this link, bounded (nothing to watch on SQLite).
    ServerAnswerWatch watch(const QString& sql) const
    {
        return ServerAnswerWatch(engine == DbEngine::PostgreSQL ? ServerSocket(db) : -1, sql);
    }

    // Transaction control and settings; these leave LastSqlText to the statement they follow.
    void run(const QString& sql)
    {
        const ServerAnswerWatch answer = watch(sql);
        int affected = 0;
        if (runApart(sql, {}, affected))
            return;
        std::shared_ptr<const Recordset::Columns> columns;
        std::vector<std::vector<QVariant>> rows;
        if (RunWaited(*this, sql, {}, false, columns, rows, affected))
            return;
        NoteDriverStatement(engine);
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw fail(q.lastError());
        answered.start();
    }

    // True when sql ran on a thread apart while this one painted (a wait's watch stands on the
    // terminal's file); false when the caller is to run it.
    bool runApart(const QString& sql, const SqlArgs& args, int& affected)
    {
        if (engine != DbEngine::SQLite)
            return false;
        QSqlError err;
        switch (RunSqliteApart(db, sql, args, affected, err)) {
        case NativePrepare::Failed:
            throw fail(err);
        case NativePrepare::Prepared:
            answered.start();
            return true;
        case NativePrepare::Unavailable:
            break;
        }
        return false;
    }

    // Transaction statements go past the test seam; a lost link there is a lost link.
    void passSeam(const QString& sql)
    {
        try {
            if (statementHook)
                statementHook(sql);
            if (controlHook)
                controlHook(sql, db);
        } catch (const PosError& e) {
            if (e.kind() == PosError::ConnectionLost)
                broken = true;
            throw;
        }
    }
    void control(const QString& sql)
    {
        passSeam(sql);
        run(sql);
    }

    // The COMMIT, through the seams as control() sends it; on PostgreSQL its answer awaited for
    // CommitWaitMs at most (in connection_trans.cpp). Past the bound the link is given up and the
    // failure is a lost link's.
    void commit();

    // Nothing more goes over the link: every later statement on it fails at once as a lost link,
    // instead of waiting on a network that may have swallowed what was sent (in connection_probe.cpp).
    void giveUp();

    // Taken before a COMMIT goes, for the verdict should its answer be lost: the id of the open
    // transaction (PostgreSQL; 0 when it has none: nothing was written in it) and where the
    // server's write-ahead log stands (a server found behind it later is not the one the COMMIT
    // went to). With the terminal's number set, the transaction takes the terminal's shared commit
    // lock too, held through the COMMIT and its wait for a standby (EarlierCommitsEnded). Past the
    // test seams: it belongs to the COMMIT that follows (in connection_trans.cpp).
    struct DoubtMark {
        qint64 xid = 0;
        QString lsn;
    };
    DoubtMark doubtMark();

    // Ends whatever transaction the database still holds after a failed COMMIT or ROLLBACK
    // (SQLite keeps it open when COMMIT fails); nothing to report when there is none.
    void quietRollback()
    {
        try {
            run(QStringLiteral("ROLLBACK"));
        } catch (const PosError&) {
        }
    }

    void rollback()
    {
        try {
            control(QStringLiteral("ROLLBACK"));
        } catch (const PosError&) {
            quietRollback();
            throw;
        }
    }
};

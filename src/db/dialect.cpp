#include "db/dialect.h"

#include "db/conn_text.h"
#include "db/connection.h"
#include "db/server_answer.h"

#include <QSqlError>

namespace {

// How long a SQLite writer waits for the write lock. A sale commit holds it for tens of
// milliseconds, so eight terminals queue well within a second; a month-table creation, a
// download or a closing run on another terminal holds it for seconds. 30 s rides those out,
// and is still short enough that a cashier sees an error rather than a screen that never
// comes back.
constexpr int kSqliteBusyMs = 30000;

// A PostgreSQL identifier in double quotes, inner quotes doubled.
QString QuotedName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int gLockWaitMs = 0;

} // namespace

// How long a PostgreSQL statement waits for a row or table another link holds. A sale's own
// statements and the other terminals' hold their locks for milliseconds; a lock held for seconds
// is a stuck transaction, and the till must not wait on it with its screen frozen.
constexpr int kPgLockWaitMs = 10000;

int LockWaitMs(DbEngine engine)
{
    if (gLockWaitMs > 0)
        return gLockWaitMs;
    return engine == DbEngine::SQLite ? kSqliteBusyMs : kPgLockWaitMs;
}

void SetLockWaitMs(int ms)
{
    gLockWaitMs = ms;
}

QString EngineName(DbEngine e)
{
    return e == DbEngine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

const Dialect& Dialect::of(DbEngine e)
{
    static const Dialect sqlite(DbEngine::SQLite);
    static const Dialect pg(DbEngine::PostgreSQL);
    return e == DbEngine::SQLite ? sqlite : pg;
}

QString Dialect::qtDriver() const
{
    return isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::connectOptions(int connectSecs) const
{
    if (isSqlite())
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMs(engine_));
    // A wrong server must fail within the time-out, and a dead network must be noticed within
    // seconds, not the minutes of the system's defaults: an idle link is probed after 5 s (then
    // every 2 s, given up after 2 unanswered), and data the peer does not acknowledge within 5 s
    // ends the link. Quoted text is safe only while a backslash is a plain character: the session
    // starts with standard_conforming_strings on, whatever the server's or database's default,
    // so the driver sees it from its first statement.
    // A lock another terminal holds ends the statement's wait after LockWaitMs. A statement that
    // runs past the bound of a round trip is ended by the server (server_answer.h), and the server
    // probes the terminal as the terminal probes it: a link that died ends its session, and the
    // session's open transaction rolls back instead of holding its locks.
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=2;"
                          "tcp_user_timeout=5000;options='-c standard_conforming_strings=on -c lock_timeout=%2 "
                          "-c statement_timeout=%3 -c tcp_keepalives_idle=5 -c tcp_keepalives_interval=2 "
                          "-c tcp_keepalives_count=2'")
        .arg(connectSecs)
        .arg(LockWaitMs(engine_))
        .arg(ServerAnswerMs());
}

QStringList Dialect::sessionSql() const
{
    if (!isSqlite())
        return {};
    // A terminal must not lose a sale: write-ahead log, synced at every commit.
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("PRAGMA busy_timeout=%1").arg(LockWaitMs(engine_))};
}

QString Dialect::columnType(ColType t) const
{
    if (isSqlite()) {
        switch (t) {
        case ColType::Text: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColType::ExactText: return QStringLiteral("TEXT");
        case ColType::Money:
        case ColType::SmallMoney: return QStringLiteral("NUMERIC");
        case ColType::Int16:
        case ColType::Int32:
        case ColType::Int64: return QStringLiteral("INT");
        case ColType::Double: return QStringLiteral("REAL");
        }
    } else {
        switch (t) {
        case ColType::Text: return QStringLiteral("citext");
        case ColType::ExactText: return QStringLiteral("TEXT");
        case ColType::Money: return QStringLiteral("NUMERIC(19,4)");
        case ColType::SmallMoney: return QStringLiteral("NUMERIC(10,4)");
        case ColType::Int16: return QStringLiteral("SMALLINT");
        case ColType::Int32: return QStringLiteral("INTEGER");
        case ColType::Int64: return QStringLiteral("BIGINT");
        case ColType::Double: return QStringLiteral("DOUBLE PRECISION");
        }
    }
    return QString();
}

QString Dialect::decimalType(int precision, int scale) const
{
    return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(scale);
}

UniqueKeySql Dialect::uniqueKeySql(const QString& table, const std::vector<UniqueColumn>& columns) const
{
    QStringList names;
    bool nullable = false;
    for (const UniqueColumn& c : columns) {
        names << c.name;
        nullable = nullable || c.nullable;
    }
    if (isPostgres())
        return {QStringLiteral("CONSTRAINT IX_%1 UNIQUE%2 (%3)")
                    .arg(table, nullable ? QStringLiteral(" NULLS NOT DISTINCT") : QString(), names.join(QLatin1Char(','))),
                QString()};
    if (!nullable)
        return {QStringLiteral("CONSTRAINT IX_%1 UNIQUE (%2)").arg(table, names.join(QLatin1Char(','))), QString()};
    // A NULL becomes an empty blob, which equals no number or text but itself.
    QStringList terms;
    for (const UniqueColumn& c : columns) {
        QString term = c.nullable ? QStringLiteral("ifnull(%1, x'')").arg(c.name) : c.name;
        if (c.caseBlind)
            term += QStringLiteral(" COLLATE NOCASE");
        terms << term;
    }
    return {QString(), QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS IX_%1 ON %1 (%2)").arg(table, terms.join(QLatin1Char(',')))};
}

QString Dialect::caseBlindTextReadySql() const
{
    return isSqlite() ? QString() : QStringLiteral("SELECT COUNT(*) FROM pg_extension WHERE extname = 'citext'");
}

QString Dialect::caseBlindTextSetupSql() const
{
    return isSqlite() ? QString() : QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext");
}

QString Dialect::createDatabaseSql(const QString& name) const
{
    return QStringLiteral("CREATE DATABASE ") + QuotedName(name);
}

QString Dialect::dropDatabaseSql(const QString& name) const
{
    return QStringLiteral("DROP DATABASE IF EXISTS ") + QuotedName(name) + QStringLiteral(" WITH (FORCE)");
}

QString Dialect::databaseExistsSql() const
{
    return QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?");
}

QString Dialect::moneySum(const QString& expr) const
{
    if (isSqlite())
        return QStringLiteral("SUM(ROUND((%1)*10000))/10000.0").arg(expr);
    return QStringLiteral("SUM(%1)").arg(expr);
}

QString Dialect::textPrint(const QString& expr) const
{
    if (isSqlite())
        return QStringLiteral("zev_text_print(%1)").arg(expr);
    return QStringLiteral("(('x' || substr(md5(CAST(%1 AS TEXT)), 1, 7))::bit(28)::int)").arg(expr);
}

QString Dialect::tableExistsSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
    return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"
                          " AND table_type = 'BASE TABLE' AND lower(table_name) = lower(?)");
}

QString Dialect::tableListSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
                              " AND name NOT LIKE 'sqlite^_%' ESCAPE '^' AND lower(name) LIKE lower(?) ORDER BY lower(name)");
    return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                          " AND table_type = 'BASE TABLE' AND lower(table_name) LIKE lower(?) ORDER BY lower(table_name)");
}

QString Dialect::tableNamesSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
                              " AND name NOT LIKE 'sqlite^_%' ESCAPE '^'");
    return QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
}

QString Dialect::schemaNamesSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'virtual')"
                              " AND name NOT LIKE 'sqlite^_%' ESCAPE '^'"
                              " UNION ALL SELECT name FROM sqlite_master WHERE type = 'index'");
    return QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                          " WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'i')");
}

QString Dialect::beginSql() const
{
    return isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString Dialect::beginSnapshotSql() const
{
    // SQLite's deferred transaction keeps the snapshot of its first read while writers go on (WAL).
    return isSqlite() ? QStringLiteral("BEGIN DEFERRED")
                      : QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

QString Dialect::deleteSomeSql(const QString& table, const QString& where, int rows) const
{
    // PostgreSQL has no DELETE ... LIMIT; its row addresses in an array go by a TID scan.
    if (isSqlite())
        return QStringLiteral(" Delete From %1 Where rowid In (Select rowid From %1 Where %2 Limit %3)").arg(table, where).arg(rows);
    return QStringLiteral(" Delete From %1 Where ctid = Any(Array(Select ctid From %1 Where %2 Limit %3))").arg(table, where).arg(rows);
}

QString Dialect::lockForWritersSql(const QString& table) const
{
    return isSqlite() ? QString() : QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE");
}

QString Dialect::numberClaim(const QString& key, const QString& number) const
{
    if (isSqlite())
        return QStringLiteral("(%1 IS NOT NULL)").arg(key);
    // Two 32-bit keys: a space of their own beside the single-key locks used elsewhere.
    return QStringLiteral("pg_try_advisory_xact_lock(hashtext(%1), CAST(%2 AS INTEGER))").arg(key, number);
}

PosError::Kind Dialect::classify(const QSqlError& e) const
{
    const QString code = e.nativeErrorCode();
    if (isSqlite()) {
        // Primary key (1555) and unique (2067) are the extended forms of SQLITE_CONSTRAINT (19).
        if (code == u"2067" || code == u"1555"
            || (code == u"19" && e.databaseText().contains(u"UNIQUE constraint failed")))
            return PosError::UniqueViolation;
        return PosError::Other;
    }
    if (code == u"23505")
        return PosError::UniqueViolation;
    // Class 08 is the connection class; 57P01-57P03 the server going away. A failure without a
    // state never reached the server.
    if (code.startsWith(u"08") || code == u"57P01" || code == u"57P02" || code == u"57P03")
        return PosError::ConnectionLost;
    // A statement the server ended (past the session's statement limit, or cancelled): no answer,
    // as from a link that went silent.
    if (code == u"57014")
        return PosError::ConnectionLost;
    if (code.isEmpty() && e.type() != QSqlError::NoError)
        return PosError::ConnectionLost;
    return PosError::Other;
}

QString CreateServerDatabase(Connection& server, const QString& name)
{
    const Dialect& d = server.dialect();
    if (d.isSqlite())
        throw PosError(kErrDbConnText, QStringLiteral("SQLite 데이터베이스는 파일이라 서버에 만들 수 없습니다: %1").arg(name));
    server.execute(d.createDatabaseSql(name));
    ConnParts parts = ParseConnText(server.connText());
    parts.database = name;
    const QString text = MakeConnText(parts);
    Connection made;
    made.open(text, ShareMode::Separate);
    made.execute(d.caseBlindTextSetupSql());
    return text;
}

bool ServerDatabaseExists(Connection& server, const QString& name)
{
    return server.query(server.dialect().databaseExistsSql(), {name}).getInt64(0) > 0;
}

bool TableExists(Connection& conn, const QString& table)
{
    Recordset rs = conn.query(conn.dialect().tableExistsSql(), {table});
    return rs.getInt64(0) > 0;
}

QStringList TableNames(Connection& conn, const QString& likePattern)
{
    Recordset rs = conn.query(conn.dialect().tableListSql(),
                              {likePattern.isEmpty() ? QStringLiteral("%") : likePattern});
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs.getText(0);
    return names;
}

#pragma once
// The few places where SQLite and PostgreSQL differ for us: the driver and its session settings,
// column types in DDL, creating a database, the table-exists and table-list tests, the statement
// that begins a transaction, money sums on SQLite and the classes of driver errors. Statements are
// otherwise written once in the subset both engines share, and nothing outside this file asks
// which engine it runs on to pick a text.
#include "core/pos_error.h"

#include <QString>
#include <QStringList>
#include <vector>

class QSqlError;
class Connection;

enum class DbEngine { SQLite, PostgreSQL };
QString EngineName(DbEngine e);   // "SQLite", "PostgreSQL"

// Text is case-blind; ExactText compares letter case (the few columns the original kept so).
// A column of a unique key.
struct UniqueColumn {
    QString name;
    bool nullable;
    bool caseBlind;
};
// A unique key as a constraint inside CREATE TABLE, or (empty constraint) as an index made after it.
struct UniqueKeySql {
    QString constraint;
    QString index;
};

enum class ColType { Text, ExactText, Money, SmallMoney, Int16, Int32, Int64, Double };

// How long a statement waits for a lock another link holds before it fails (SQLite: the busy
// time-out for the write lock; PostgreSQL: lock_timeout): a till never waits without bound on a
// lock the store server holds. Test seam: SetLockWaitMs sets both engines' wait for links opened
// afterwards (0 restores the defaults).
int LockWaitMs(DbEngine engine);
void SetLockWaitMs(int ms);

class Dialect {
public:
    static const Dialect& of(DbEngine e);
    DbEngine engine() const { return engine_; }
    bool isSqlite() const { return engine_ == DbEngine::SQLite; }
    bool isPostgres() const { return engine_ == DbEngine::PostgreSQL; }

    // The Qt driver of the engine ("QSQLITE", "QPSQL") and its connect options.
    QString qtDriver() const;
    // The driver's options; connectSecs bounds the opening of a server link.
    QString connectOptions(int connectSecs = 10) const;
    // Statements run once on every new link, before anything else.
    QStringList sessionSql() const;

    // Column type for CREATE TABLE: text is case-blind on both engines (NOCASE / citext), money
    // is NUMERIC(19,4) on PostgreSQL and NUMERIC on SQLite. Integers are "INT" on SQLite, never
    // "INTEGER": a one-column INTEGER key would become the rowid and fill in a missing key
    // instead of refusing it.
    QString columnType(ColType t) const;
    // NUMERIC(precision,scale), the same on both engines.
    QString decimalType(int precision, int scale) const;

    // The unique key IX_<table> over the columns. Two NULLs count as equal in it, as on the original
    // server: PostgreSQL says so in the constraint; SQLite would not, so with a nullable column it
    // becomes a unique index over the columns with NULL read as an empty blob.
    UniqueKeySql uniqueKeySql(const QString& table, const std::vector<UniqueColumn>& columns) const;

    // Case-blind text needs an extension on PostgreSQL: a statement giving one row, one column,
    // nonzero when the database has it, and the statement that adds it. Empty on SQLite.
    QString caseBlindTextReadySql() const;
    QString caseBlindTextSetupSql() const;

    // Server databases (PostgreSQL only; a SQLite database is a file). The name goes quoted, so
    // that it keeps its letter case as a connection text names it and nothing in it can end the
    // statement. The exists test takes the name as its one "?".
    QString createDatabaseSql(const QString& name) const;
    QString dropDatabaseSql(const QString& name) const;   // IF EXISTS, closing its links
    QString databaseExistsSql() const;

    // SUM over a money expression that comes back exact to four decimals: summing doubles on
    // SQLite drifts, so there it sums the value in ten-thousandths.
    QString moneySum(const QString& expr) const;
    // A whole number from 0 to 2^28-1 made from a text expression's bytes (the first 28 bits of
    // their MD5), the same on both engines: rows compared by numbers where they are see a text
    // that changed, even to one of the same length.
    QString textPrint(const QString& expr) const;

    // Statement with one "?" for the table name giving one row, one column: the number of base
    // tables of that name (case-blind; views and indexes do not count).
    QString tableExistsSql() const;
    // Statement with one "?" for a LIKE pattern (case-blind) giving the names of base tables.
    QString tableListSql() const;
    // Statement without values giving the names of every base table of the schema, from the
    // engine's own catalogue (PostgreSQL's information_schema costs a millisecond per call).
    // SQLite's full-text tables and their shadow tables are no base tables.
    QString tableNamesSql() const;
    // The same with the indexes and SQLite's full-text tables: what a schema check looks for.
    // Tables and indexes share one name space on both engines.
    QString schemaNamesSql() const;

    // Statement that begins a write transaction. SQLite takes the write lock up front: a deferred
    // BEGIN would take it at the first write and could then fail at once when another terminal
    // wrote in between, where waiting at BEGIN queues behind it.
    QString beginSql() const;
    // BEGIN of a transaction that only reads, all of it from one snapshot of the database.
    QString beginSnapshotSql() const;
    // DELETE of at most rows rows of table that meet where (a condition on its own columns, with
    // its ? marks): a long delete goes in bounded pieces, the window painting between them.
    QString deleteSomeSql(const QString& table, const QString& where, int rows) const;
    // Inside a write transaction: makes the writers of the table wait their turn until it ends
    // (readers go on). Empty on SQLite, where the write transaction already holds the one lock.
    QString lockForWritersSql(const QString& table) const;
    // Inside a write transaction: an expression true when the transaction may take the number
    // (an integer expression) among those of key (a text expression) that no row holds yet. On
    // PostgreSQL a claim held until the transaction ends, had without waiting (another writer's
    // claim says no): two writers looking for a free number at once take two. On SQLite always
    // true: the write transaction holds the one lock.
    QString numberClaim(const QString& key, const QString& number) const;

    PosError::Kind classify(const QSqlError& e) const;

private:
    explicit constexpr Dialect(DbEngine e) : engine_(e) {}
    DbEngine engine_;
};

// Creates database name on the server that server links to and readies it for our tables; the
// connection text of the new database (server's text with the database part replaced) is
// returned. The database must not exist; on a SQLite link it throws.
QString CreateServerDatabase(Connection& server, const QString& name);
// Whether the server holds a database of exactly that name.
bool ServerDatabaseExists(Connection& server, const QString& name);

// Case-blind tests on the connection's catalogue; only base tables count.
bool TableExists(Connection& conn, const QString& table);
// Base table names matching a LIKE pattern ("PanChit%"), case-blind; all tables for an empty one.
QStringList TableNames(Connection& conn, const QString& likePattern = QString());

#pragma once
// The few places where SQLite and PostgreSQL differ for us: column types in DDL, the table-exists
// and table-list tests, money sums on SQLite and the classes of driver errors. Statements are
// otherwise written once in the subset both engines share.
#include "core/pos_error.h"

#include <QString>
#include <QStringList>

class QSqlError;
class Connection;

enum class DbEngine { SQLite, PostgreSQL };
QString EngineName(DbEngine e);   // "SQLite", "PostgreSQL"

enum class ColType { Text, Money, Int16, Int32, Int64, Double };

class Dialect {
public:
    static const Dialect& of(DbEngine e);
    DbEngine engine() const { return engine_; }
    bool isSqlite() const { return engine_ == DbEngine::SQLite; }
    bool isPostgres() const { return engine_ == DbEngine::PostgreSQL; }

    // Column type for CREATE TABLE: text is case-blind on both engines (NOCASE / citext), money
    // is NUMERIC(19,4) on PostgreSQL and NUMERIC on SQLite.
    QString columnType(ColType t) const;

    // SUM over a money expression that comes back exact to four decimals: summing doubles on
    // SQLite drifts, so there it sums the value in ten-thousandths.
    QString moneySum(const QString& expr) const;

    // Statement with one "?" for the table name giving one row, one column: the number of base
    // tables of that name (case-blind; views and indexes do not count).
    QString tableExistsSql() const;
    // Statement with one "?" for a LIKE pattern (case-blind) giving the names of base tables.
    QString tableListSql() const;

    // Statement that begins a write transaction. SQLite takes the write lock up front: a deferred
    // BEGIN would take it at the first write and could then fail at once when another terminal
    // wrote in between, where waiting at BEGIN queues behind it.
    QString beginSql() const;

    PosError::Kind classify(const QSqlError& e) const;

private:
    explicit constexpr Dialect(DbEngine e) : engine_(e) {}
    DbEngine engine_;
};

// Case-blind tests on the connection's catalogue; only base tables count.
bool TableExists(Connection& conn, const QString& table);
// Base table names matching a LIKE pattern ("PanChit%"), case-blind; all tables for an empty one.
QStringList TableNames(Connection& conn, const QString& likePattern = QString());

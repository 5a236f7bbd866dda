#include "db/dialect.h"

#include "db/connection.h"

#include <QSqlError>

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

QString Dialect::columnType(ColType t) const
{
    if (isSqlite()) {
        switch (t) {
        case ColType::Text: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColType::Money: return QStringLiteral("NUMERIC");
        case ColType::Int16:
        case ColType::Int32:
        case ColType::Int64: return QStringLiteral("INTEGER");
        case ColType::Double: return QStringLiteral("REAL");
        }
    } else {
        switch (t) {
        case ColType::Text: return QStringLiteral("citext");
        case ColType::Money: return QStringLiteral("NUMERIC(19,4)");
        case ColType::Int16: return QStringLiteral("smallint");
        case ColType::Int32: return QStringLiteral("integer");
        case ColType::Int64: return QStringLiteral("bigint");
        case ColType::Double: return QStringLiteral("double precision");
        }
    }
    return QString();
}

QString Dialect::moneySum(const QString& expr) const
{
    if (isSqlite())
        return QStringLiteral("SUM(ROUND((%1)*10000))/10000.0").arg(expr);
    return QStringLiteral("SUM(%1)").arg(expr);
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
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite^_%' ESCAPE '^'"
                              " AND lower(name) LIKE lower(?) ORDER BY lower(name)");
    return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                          " AND table_type = 'BASE TABLE' AND lower(table_name) LIKE lower(?) ORDER BY lower(table_name)");
}

QString Dialect::beginSql() const
{
    return isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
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
    if (code.isEmpty() && e.type() != QSqlError::NoError)
        return PosError::ConnectionLost;
    return PosError::Other;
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

#include "db/db_settings.h"

#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "exchange/cst_server.h"

#include <limits>

namespace {

// A statement with its bound values.
struct Stmt {
    QString sql;
    SqlArgs args;
};

Stmt RegistrySelect(const QString& table, const QString& key)
{
    return {QStringLiteral("Select * from %1 Where regKey=?").arg(table), {key}};
}

Stmt EnvironmentSelect(const QString& user, const QString& option)
{
    return {QStringLiteral("Select * from ZevEnvironment Where EnvID=? And EnvKey=?"), {user, option}};
}

// The named column of the first row, or a null value when anything fails or there is no row.
// Read under a savepoint: on PostgreSQL a failed read would otherwise abort the transaction of
// the caller (a sale write reads its settings inside its own).
QVariant FirstValue(Connection& conn, const Stmt& select, const QString& column)
{
    LastSqlText = select.sql;
    QVariant value;
    try {
        RunUnderSavepoint(conn, [&] {
            Recordset rs;
            if (RsOpen(conn, rs, select.sql, select.args) != 0)
                value = rs.value(column);
        });
    } catch (const PosError&) {
    }
    return value;
}

// The same for a registry key, read per scan and per sale: the statement stays prepared on the
// link and the key is bound.
QVariant RegistryValue(Connection& conn, const QString& table, const QString& key, const QString& column)
{
    const Stmt select = RegistrySelect(table, key);
    QVariant v;
    try {
        RunUnderSavepoint(conn, [&] {
            Recordset rs = conn.queryKept(select.sql, select.args);
            if (rs.recordCount() > 0)
                v = rs.value(column);
        });
    } catch (const PosError&) {
    }
    LastSqlText = select.sql;
    return v;
}

Currency AsMoney(const QVariant& v)
{
    try {
        return CurNz(v);
    } catch (const PosError&) {
        return Currency();
    }
}

int32_t AsInt(const QVariant& v)
{
    const int64_t n = AsMoney(v).toInt64HalfEven();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(n);
}

// Runs the update when the row exists, else the insert. A row that another terminal inserted in
// the meantime (the insert hits the key) is updated instead.
QString Upsert(const Stmt& select, const Stmt& update, const Stmt& insert)
{
    try {
        TransScope trans(MainConn);
        Recordset rs;
        LastSqlText = select.sql;
        const bool exists = RsOpen(MainConn, rs, select.sql, select.args) != 0;
        RsClose(rs);
        if (exists) {
            LastSqlText = update.sql;
            MainConn.execute(update.sql, update.args);
        } else {
            LastSqlText = insert.sql;
            std::optional<PosError> err = RunUnderSavepoint(MainConn, [&] { MainConn.execute(insert.sql, insert.args); });
            if (err) {
                if (err->kind() != PosError::UniqueViolation)
                    throw *err;
                LastSqlText = update.sql;
                MainConn.execute(update.sql, update.args);
            }
        }
        trans.commit();
        return QString();
    } catch (const PosError& e) {
        return QStringLiteral("[%1:%2]").arg(e.number()).arg(e.description());
    }
}

} // namespace

Currency GetRegIntCur(const QString& key)
{
    return AsMoney(RegistryValue(MainConn, QStringLiteral("ZevRegistry"), key, QStringLiteral("regInt")));
}

int32_t GetRegInt(const QString& key)
{
    return AsInt(RegistryValue(MainConn, QStringLiteral("ZevRegistry"), key, QStringLiteral("regInt")));
}

int32_t RegIntOf(const QVariant& regInt)
{
    return AsInt(regInt);
}

int32_t GetRegIntSrv(const QString& key)
{
    return AsInt(RegistryValue(CstServerConn, QStringLiteral("ZevRegistry"), key, QStringLiteral("regInt")));
}

int32_t GetRegTsInt(const QString& key)
{
    return AsInt(RegistryValue(PosConn, QStringLiteral("ZevRegistryTs"), key, QStringLiteral("regInt")));
}

QString GetRegChar(const QString& key)
{
    return StrNz(RegistryValue(MainConn, QStringLiteral("ZevRegistry"), key, QStringLiteral("regChar")));
}

QString GetRegText(const QString& key)
{
    return StrNz(RegistryValue(MainConn, QStringLiteral("ZevRegistry"), key, QStringLiteral("regText")));
}

int32_t GetEnvInt(const QString& user, const QString& option)
{
    return AsInt(FirstValue(MainConn, EnvironmentSelect(user, option), QStringLiteral("EnvInt")));
}

QString PutRegistry(const QString& key, int32_t value)
{
    const QString k = TrimBlanks(key);
    return Upsert(RegistrySelect(QStringLiteral("ZevRegistry"), key),
                  {QStringLiteral("Update ZevRegistry Set regInt=? Where regKey=?"), {value, k}},
                  {QStringLiteral("Insert into ZevRegistry(regKey, regInt, regChar, regText, regSss1, regSss2, regSss3, "
                                  "regSss4, regSss5) Values(?, ?, '', '', 0, 0, 0, 0, 0)"),
                   {k, value}});
}

QString PutEnvironment(const QString& user, const QString& option, int32_t value)
{
    const QString u = TrimBlanks(user);
    const QString o = TrimBlanks(option);
    return Upsert(EnvironmentSelect(user, option),
                  {QStringLiteral("Update ZevEnvironment Set EnvInt=? Where EnvID=? And EnvKey=?"), {value, u, o}},
                  {QStringLiteral("Insert into ZevEnvironment(EnvID, EnvKey, EnvInt, EnvChar, EnvText, EnvSss1, EnvSss2, "
                                  "EnvSss3, EnvSss4, EnvSss5) Values(?, ?, ?, '', '', 0, 0, 0, 0, 0)"),
                   {u, o, value}});
}

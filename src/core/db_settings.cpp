/*
 * Reads and writes single option rows in three settings tables over three connections. The readers
 * turn a PosError from the query and a missing row into the same null value, which is then
 * converted, so a caller cannot tell the two apart. The writers go through Upsert on the main
 * connection and return an empty string, or the error as text. The statement last worked on stays
 * in the shared LastSqlText.
 */
#include "core/db_settings.h"

#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/values.h"
#include "db/connection.h"
#include "exchange/cst_server.h"

#include <limits>

namespace {

// Upsert runs this text to look for the row; RegistryValue only shows it in LastSqlText, with the
// key in place of the bound parameter.
QString RegistrySelect(const QString& table, const QString& key)
{
    return QStringLiteral("Select * from %1 Where regKey=%2").arg(table, SqlQuote(key));
}

QString EnvironmentSelect(const QString& user, const QString& option)
{
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls, a "%2" inside the user name would be filled in too.
    return QStringLiteral("Select * from ZevEnvironment Where EnvID=%1 And EnvKey=%2").arg(SqlQuote(user), SqlQuote(option));
}

// The named column of the first row, or a null value when anything fails or there is no row.
QVariant FirstValue(Connection& conn, const QString& sql, const QString& column)
{
    LastSqlText = sql;
    try {
        Recordset rs;
        if (RsOpen(conn, rs, sql) == 0)
            return QVariant();
        return rs.value(column);
    } catch (const PosError&) {
        return QVariant();
    }
}

// The same for a registry key, read per scan and per sale: the statement stays prepared on the
// link and the key is bound; LastSqlText shows the statement with its key.
QVariant RegistryValue(Connection& conn, const QString& table, const QString& key, const QString& column)
{
    QVariant v;
    try {
        Recordset rs = conn.queryKept(QStringLiteral("Select * from %1 Where regKey=?").arg(table), {key});
        if (rs.recordCount() > 0)
            v = rs.value(column);
    } catch (const PosError&) {
    }
    // Set after the try block, so it names this key whether the query succeeded or threw.
    LastSqlText = RegistrySelect(table, key);
    return v;
}

// A value that CurNz refuses with a PosError becomes a default Currency instead of an error for
// the reader's caller.
Currency AsMoney(const QVariant& v)
{
    try {
        return CurNz(v);
    } catch (const PosError&) {
        return Currency();
    }
}

// The range is checked in 64 bits before narrowing: 2147483648, one above the int32_t maximum,
// gives 0 and is neither wrapped nor held at the limit.
int32_t AsInt(const QVariant& v)
{
    const int64_t n = AsMoney(v).toInt64HalfEven();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(n);
}

// Runs the update when the row exists, else the insert. A row that another terminal inserted in
// the meantime (the insert hits the key) is updated instead.
QString Upsert(const QString& select, const QString& update, const QString& insert)
{
    try {
        // The look-up and the write share one transaction; a PosError on the way skips the commit
        // and becomes the returned "[number:description]" text.
        TransScope trans(MainConn);
        Recordset rs;
        LastSqlText = select;
        const bool exists = RsOpen(MainConn, rs, select) != 0;
        RsClose(rs);
        if (exists) {
            LastSqlText = update;
            MainConn.execute(update);
        } else {
            LastSqlText = insert;
            // The savepoint confines a failed insert, so that the transaction can go on with the
            // update. Only a duplicate key leads there; another error is rethrown to the outer
            // catch.
            std::optional<PosError> err = RunUnderSavepoint(MainConn, [&] { MainConn.execute(insert); });
            if (err) {
                if (err->kind() != PosError::UniqueViolation)
                    throw *err;
                LastSqlText = update;
                MainConn.execute(update);
            }
        }
        trans.commit();
        return QString();
    } catch (const PosError& e) {
        return QStringLiteral("[%1:%2]").arg(e.number()).arg(e.description());
    }
}

} // namespace

// Keeps the value as Currency, without the rounding and the int32_t range check of GetRegInt.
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
    const QString k = key.trimmed();
    // The update touches regInt alone, so the other columns of an existing row stay; only a new
    // row gets them as '' and 0.
    return Upsert(RegistrySelect(QStringLiteral("ZevRegistry"), key),
                  QStringLiteral("Update ZevRegistry Set regInt=%1 Where regKey=%2").arg(QString::number(value), SqlQuote(k)),
                  QStringLiteral("Insert into ZevRegistry(regKey, regInt, regChar, regText, regSss1, regSss2, regSss3, "
                                 "regSss4, regSss5) Values(%1, %2, '', '', 0, 0, 0, 0, 0)")
                      .arg(SqlQuote(k), QString::number(value)));
}

QString PutEnvironment(const QString& user, const QString& option, int32_t value)
{
    const QString u = user.trimmed();
    const QString o = option.trimmed();
    return Upsert(EnvironmentSelect(user, option),
                  QStringLiteral("Update ZevEnvironment Set EnvInt=%1 Where EnvID=%2 And EnvKey=%3")
                      .arg(QString::number(value), SqlQuote(u), SqlQuote(o)),
                  QStringLiteral("Insert into ZevEnvironment(EnvID, EnvKey, EnvInt, EnvChar, EnvText, EnvSss1, EnvSss2, "
                                 "EnvSss3, EnvSss4, EnvSss5) Values(%1, %2, %3, '', '', 0, 0, 0, 0, 0)")
                      .arg(SqlQuote(u), SqlQuote(o), QString::number(value)));
}

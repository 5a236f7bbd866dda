#include "db/db_settings.h"

#include "core/pos_error.h"
#include "core/sql_text.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/connection_link.h"
#include "db/cst_server.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <limits>

namespace {

// ---- The registry snapshot of a sale ----

enum RegColumn { kRegInt, kRegChar, kRegText };

struct RegistryTable {
    QString table;
    QString keySelect;       // the statement a read of one key stands for
    quint64 linkId = 0;
    bool readable = false;   // false: the table could not be read whole
    QHash<QString, std::array<QVariant, 3>> rows;   // by key folded as the engine compares it
};

struct RegistrySnapshot {
    bool kept = false;
    std::vector<RegistryTable> tables;
    quint64 version = 0;   // moves whenever what the snapshot answers may change
};

quint64 gSnapshotVersions = 0;

RegistrySnapshot& Snapshot()
{
    static RegistrySnapshot s;
    return s;
}

// Keys compare case-blind on both engines (NOCASE folds ASCII letters only; the keys are ASCII).
QString FoldedKey(const QString& key)
{
    const auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (std::none_of(key.cbegin(), key.cend(), upper))
        return key;
    QString k = key;
    for (QChar& c : k)
        if (upper(c))
            c = QChar(c.unicode() + 32);
    return k;
}

int ColumnOf(const QString& column)
{
    if (column.compare(u"regChar", Qt::CaseInsensitive) == 0)
        return kRegChar;
    if (column.compare(u"regText", Qt::CaseInsensitive) == 0)
        return kRegText;
    return kRegInt;
}

// The table's snapshot over conn's present link, read now when there is none yet.
const RegistryTable* SnapshotTable(Connection& conn, const QString& table)
{
    const quint64 id = conn.linkId();
    if (id == 0)
        return nullptr;
    auto& tables = Snapshot().tables;
    for (const RegistryTable& t : tables)
        if (t.linkId == id && t.table == table)
            return &t;
    // Reads over links since closed are left behind; a few per sale at most.
    if (tables.size() >= 8)
        tables.clear();
    RegistryTable t;
    t.table = table;
    t.keySelect = QStringLiteral("Select * from %1 Where regKey=?").arg(table);
    t.linkId = id;
    const QString sql = QStringLiteral("SELECT regKey, regInt, regChar, regText FROM %1").arg(table);
    try {
        // A read that failed (its error comes back from under the savepoint) leaves the table to
        // the key-by-key reads.
        t.readable = !RunUnderSavepoint(conn, [&] {
            for (Recordset rs = conn.queryKept(sql); !rs.eof(); rs.moveNext()) {
                const QString key = FoldedKey(rs.getText(0));
                if (!t.rows.contains(key))
                    t.rows.insert(key, {rs.value(1), rs.value(2), rs.value(3)});
            }
        });
    } catch (const PosError&) {
        t.readable = false;
    }
    if (!t.readable)
        t.rows.clear();
    tables.push_back(std::move(t));
    Snapshot().version = ++gSnapshotVersions;
    return &tables.back();
}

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
// link and the key is bound. A sale's snapshot answers instead when it could read the table.
QVariant RegistryValue(Connection& conn, const QString& table, const QString& key, const QString& column)
{
    if (Snapshot().kept) {
        if (const RegistryTable* t = SnapshotTable(conn, table); t && t->readable) {
            LastSqlText = t->keySelect;
            const auto it = t->rows.constFind(FoldedKey(key));
            return it == t->rows.cend() ? QVariant() : (*it)[size_t(ColumnOf(column))];
        }
    }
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

void NoteSettingsWrite(const QString& sql)
{
    RegistrySnapshot& s = Snapshot();
    if (s.tables.empty())
        return;
    const QStringView head = QStringView(sql).trimmed().left(6);
    if (head.compare(u"SELECT", Qt::CaseInsensitive) == 0)
        return;
    if (sql.contains(u"ZevRegistry", Qt::CaseInsensitive)) {
        s.tables.clear();
        s.version = ++gSnapshotVersions;
    }
}

void KeepRegistrySnapshot()
{
    Snapshot().kept = true;
    Snapshot().version = ++gSnapshotVersions;
}

void DropRegistrySnapshot()
{
    Snapshot() = RegistrySnapshot{};
}

quint64 RegistrySnapshotVersion(Connection& conn, const QString& table)
{
    const RegistrySnapshot& s = Snapshot();
    if (!s.kept || conn.linkId() == 0)
        return 0;
    for (const RegistryTable& t : s.tables)
        if (t.linkId == conn.linkId() && t.table == table)
            return t.readable ? s.version : 0;
    return 0;
}

bool RegistrySnapshotKept()
{
    return Snapshot().kept;
}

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

RegistryKeys::RegistryKeys(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    QString marks(keys.size() * 2 - 1, u',');
    for (qsizetype i = 0; i < marks.size(); i += 2)
        marks[i] = u'?';
    const QString sql = QStringLiteral("Select regKey, regInt, regChar from ZevRegistry Where regKey In (%1)").arg(marks);
    SqlArgs args;
    args.reserve(std::size_t(keys.size()));
    for (const QString& k : keys)
        args.emplace_back(k);
    try {
        failure_ = RunUnderSavepoint(MainConn, [&] {
            for (Recordset rs = MainConn.queryKept(sql, args); !rs.eof(); rs.moveNext()) {
                const QString key = FoldedKey(rs.getText(0));
                if (!rows_.contains(key))
                    rows_.insert(key, {rs.value(1), rs.value(2)});
            }
        });
    } catch (const PosError& e) {
        failure_ = e;
    }
    if (failure_)
        rows_.clear();
    LastSqlText = sql;
}

QVariant RegistryKeys::column(const QString& key, int column) const
{
    const auto it = rows_.constFind(FoldedKey(key));
    if (it == rows_.cend())
        return QVariant();
    return column == kRegInt ? it->first : it->second;
}

int32_t RegistryKeys::regInt(const QString& key) const
{
    return AsInt(column(key, kRegInt));
}

Currency RegistryKeys::regIntCur(const QString& key) const
{
    return AsMoney(column(key, kRegInt));
}

QString RegistryKeys::regChar(const QString& key) const
{
    return StrNz(column(key, kRegChar));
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

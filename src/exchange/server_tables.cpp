/*
 * Makes the customer server's month tables when they are missing. A definition is put together
 * from the local catalogue's columns, or from the ledger columns below, with a key for the server,
 * and turned into SQL for the server's engine. Ensure looks for the month's table first and only
 * when it is absent prepares the database and runs the statements in a transaction. The Create
 * functions return the same statements without running them. The look-ups and the creation use the
 * shared CstServerConn, so that link must be open beforehand.
 */
#include "exchange/server_tables.h"

#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"

namespace {

using db::ColumnDef;
using db::TableDef;
using T = db::SqlType;

// The customer ledger lines exist only on the server.
constexpr ColumnDef kCstWnjgTColumns[] = {
    {"CwjKey", T::Decimal, 10, 0, true, false},
    {"CwjYear", T::Int, 0, 0, true, false},
    {"CwjMon", T::Int, 0, 0, true, false},
    {"CwjDay", T::Int, 0, 0, true, false},
    {"CwjDate", T::Char, 8, 0, true, true},
    {"CwjComNo", T::Int, 0, 0, true, false},
    {"CwjChtNo", T::Int, 0, 0, true, false},
    {"CwjGdsKey", T::Decimal, 10, 0, false, false},
    {"CwjGods", T::Char, 30, 0, false, true},
    {"CwjPsn", T::Char, 30, 0, false, true},
    {"CwjYVelda", T::Money, 0, 0, false, false},
    {"CwjYJumsu", T::Money, 0, 0, false, false},
    {"CwjRVelda", T::Money, 0, 0, false, false},
    {"CwjVelda", T::Money, 0, 0, false, false},
    {"CwjJumsu", T::Money, 0, 0, false, false},
    {"CwjNVelda", T::Money, 0, 0, false, false},
    {"CwjNJumsu", T::Money, 0, 0, false, false},
    {"CwjWrtDate", T::Char, 8, 0, true, true},
    {"CwjWrtTime", T::Char, 8, 0, true, true},
    {"CwjBigo", T::Char, 30, 0, false, true},
    {"CwjSss1", T::Int, 0, 0, false, false},
    {"CwjSss2", T::Int, 0, 0, false, false},
    {"CwjSss3", T::Int, 0, 0, false, false},
    {"CwjSss4", T::Int, 0, 0, false, false},
    {"CwjSss5", T::Int, 0, 0, false, false},
};
// CwjKey leads the key, so one slip of a store can have several ledger lines as long as their
// CwjKey differs.
constexpr const char* kCstWnjgTKey[] = {"CwjKey", "CwjYear", "CwjMon", "CwjDay", "CwjDate", "CwjComNo", "CwjChtNo"};
// The server's headers and tender rows are keyed by store and slip.
constexpr const char* kPanChitTKey[] = {"PctYear", "PctMon", "PctDay", "PctDate", "PctComNo", "PctChtNo"};
// One tender row per store, date and slip: a second row with the same six values is refused by the
// primary key, while slip 12 of store 1 and slip 12 of store 2 stand side by side.
constexpr const char* kPanListTKey[] = {"PclYear", "PclMon", "PclDay", "PclDate", "PclComNo", "PclChtNo"};

// The server's rows have the shape of the local queue's (PanChitOn, PanListOn) and of the local
// audit rows (PosLogs); only the keys differ.
TableDef Def(const char* name, const char* shapeOf, std::span<const char* const> key)
{
    // The columns come from the catalogue, so a column added to the local table's definition is
    // also in server tables made from then on; a table already on the server is not altered.
    const TableDef* shape = db::FindTableDef(QString::fromLatin1(shapeOf));
    if (!shape)
        throw PosError(5, QStringLiteral("No definition of table \"%1\"").arg(QString::fromLatin1(shapeOf)));
    // An empty key means the shape's own primary key is kept, as PosLogs does. The name stays
    // without its month here; Ensure adds it.
    return TableDef{name, shape->columns, key.empty() ? shape->primaryKey : key, {}};
}

TableDef PanChitTDef() { return Def("PanChitT", "PanChitOn", kPanChitTKey); }
TableDef PanListTDef() { return Def("PanListT", "PanListOn", kPanListTKey); }
TableDef CstWnjgTDef() { return TableDef{"CstWnjgT", kCstWnjgTColumns, kCstWnjgTKey, {}}; }
TableDef PosLogsDef() { return Def("PosLogs", "PosLogs", {}); }

// For example, "PanChitT" with 2106 gives PanChitT2106.
QString Name(const char* base, int16_t yymm)
{
    return MonthTableName(QString(), QString::fromLatin1(base), yymm);
}

// Case-blind text on PostgreSQL needs citext in the server's database.
void EnsureCaseBlindText(Connection& conn)
{
    // An empty query means this engine needs no preparation. Otherwise the query counts what is
    // installed, and a count above 0 skips the setup.
    const QString ready = conn.dialect().caseBlindTextReadySql();
    if (ready.isEmpty() || conn.query(ready).getInt64(0) > 0)
        return;
    try {
        conn.execute(conn.dialect().caseBlindTextSetupSql());
    } catch (const PosError&) {
        // Another store may have made it at the same moment.
        if (conn.query(ready).getInt64(0) == 0)
            throw;
    }
}

// Safe to repeat: a table found is left as it is, so only the first call for a month creates
// anything.
void Ensure(const TableDef& def, int16_t yymm)
{
    const QString name = Name(def.name, yymm);
    if (ExistsServerTable(name))
        return;
    Connection& conn = CstServerConn;
    EnsureCaseBlindText(conn);
    try {
        // The scope sits inside the try so that it has ended before the handler runs: PostgreSQL
        // refuses further queries in a transaction once a statement failed, and the handler has to
        // ask for the table again.
        TransScope trans(conn);
        for (const QString& sql : db::CreateTableStatements(def, name, conn.engine()))
            conn.execute(sql);
        trans.commit();
    } catch (const PosError&) {
        // Another store made it first: PostgreSQL fails the loser's statement even with IF NOT
        // EXISTS, and the winner's table is all that is needed.
        if (ExistsServerTable(name))
            return;
        // Still no table, so it was not a lost race: the caller gets the original error.
        throw;
    }
}

} // namespace

bool ExistsServerTable(const QString& tableName)
{
    // Asked of the server at every call, with nothing remembered, so Ensure's second look sees a
    // table another store has just made.
    return SchemaTableExists(CstServerConn, tableName) != 0;
}

bool ExistsServerPanChitTTable(int16_t yymm) { return ExistsServerTable(Name("PanChitT", yymm)); }
bool ExistsServerPanListTTable(int16_t yymm) { return ExistsServerTable(Name("PanListT", yymm)); }
bool ExistsServerCstWnjgTTable(int16_t yymm) { return ExistsServerTable(Name("CstWnjgT", yymm)); }
bool ExistsServerPosLogsTable(int16_t yymm) { return ExistsServerTable(Name("PosLogs", yymm)); }

QStringList CreateServerPanChitTTable(int16_t yymm)
{
    return db::CreateTableStatements(PanChitTDef(), Name("PanChitT", yymm), CstServerConn.engine());
}
QStringList CreateServerPanListTTable(int16_t yymm)
{
    return db::CreateTableStatements(PanListTDef(), Name("PanListT", yymm), CstServerConn.engine());
}
// The engine comes from the caller, not from CstServerConn, so the text can be made without that
// link.
QStringList CstWnjgTStatements(const QString& tableName, DbEngine engine)
{
    return db::CreateTableStatements(CstWnjgTDef(), tableName, engine);
}

QStringList CreateServerCstWnjgTTable(int16_t yymm)
{
    return db::CreateTableStatements(CstWnjgTDef(), Name("CstWnjgT", yymm), CstServerConn.engine());
}
QStringList CreateServerPosLogsTable(int16_t yymm)
{
    return db::CreateTableStatements(PosLogsDef(), Name("PosLogs", yymm), CstServerConn.engine());
}

void EnsureServerPanChitT(int16_t yymm) { Ensure(PanChitTDef(), yymm); }
void EnsureServerPanListT(int16_t yymm) { Ensure(PanListTDef(), yymm); }
void EnsureServerCstWnjgT(int16_t yymm) { Ensure(CstWnjgTDef(), yymm); }
void EnsureServerPosLogs(int16_t yymm) { Ensure(PosLogsDef(), yymm); }

void EnsureServerTables(int16_t yymm)
{
    if (yymm == 0)
        return;
    // Each table has its own transaction. If the third fails, the first two stay, the fourth is
    // not tried, and the next call passes over those already there.
    EnsureServerPanChitT(yymm);
    EnsureServerPanListT(yymm);
    EnsureServerCstWnjgT(yymm);
    EnsureServerPosLogs(yymm);
}

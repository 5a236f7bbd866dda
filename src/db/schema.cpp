#include "db/schema.h"

#include "db/connection.h"
#include "db/table_catalogue.h"
#include "db/word_index.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

SchemaStatementObserver& Observer()
{
    static SchemaStatementObserver observer;
    return observer;
}

void Notify(const QString& sql)
{
    if (Observer())
        Observer()(sql);
}

int SchemaExec(Connection& conn, const QString& sql)
{
    Notify(sql);
    return conn.execute(sql);
}

// SetupCode's one row. Written with the table in one step; the guard keeps a second terminal's
// step from adding a second row if it lost the race to create the table.
const QString& SetupCodeSeedSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO SetupCode(cms,bundle,s1,s2,s3,s4,s5) SELECT 2,1,1,1,1,1,1"
        " WHERE NOT EXISTS (SELECT 1 FROM SetupCode)");
    return sql;
}

// Table names go into statement text, so only plain identifiers are allowed.
void CheckTableName(const QString& name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(name).hasMatch())
        throw PosError(5, QStringLiteral("Invalid table name: \"%1\"").arg(name));
}

// Case-blind text may need an extension (PostgreSQL's citext); a database made by hand may lack it.
void EnsureCaseBlindText(Connection& conn)
{
    const QString ready = conn.dialect().caseBlindTextReadySql();
    if (ready.isEmpty())
        return;
    Notify(ready);
    Recordset rs = conn.query(ready);
    if (rs.getInt64(0) > 0)
        return;
    try {
        SchemaExec(conn, conn.dialect().caseBlindTextSetupSql());
    } catch (const PosError&) {
        // Another terminal may have created it at the same moment.
        Recordset again = conn.query(ready);
        if (again.getInt64(0) == 0)
            throw;
    }
}

}  // namespace

void SetSchemaStatementObserver(SchemaStatementObserver observer)
{
    Observer() = std::move(observer);
}

Connection& SchemaConn(int16_t selector)
{
    return selector == 0 ? MainConn : PosConn;
}

int16_t SchemaTableExists(Connection& conn, const QString& tableName)
{
    const QString sql = conn.dialect().tableExistsSql();
    Notify(sql);
    Recordset rs = conn.query(sql, {tableName});
    return rs.getInt64(0) > 0 ? 1 : 0;
}

namespace {

// The names one catalogue statement lists, in lower case.
QSet<QString> LowerNames(Connection& conn, const QString& sql)
{
    Notify(sql);
    QSet<QString> names;
    for (Recordset rs = conn.query(sql); !rs.eof(); rs.moveNext())
        names.insert(rs.getText(0).toLower());
    return names;
}

} // namespace

QSet<QString> SchemaTableNames(Connection& conn)
{
    return LowerNames(conn, conn.dialect().tableNamesSql());
}

QSet<QString>& SchemaTableSet::namesOf(Connection& conn)
{
    for (auto& [seen, names] : lists_) {
        if (seen == &conn || seen->sharesWith(conn))
            return names;
    }
    lists_.emplace_back(&conn, LowerNames(conn, conn.dialect().schemaNamesSql()));
    return lists_.back().second;
}

bool SchemaTableSet::has(Connection& conn, const QString& tableName)
{
    return namesOf(conn).contains(tableName.toLower());
}

void SchemaTableSet::created(Connection& conn, const QString& tableName)
{
    namesOf(conn).insert(tableName.toLower());
}

void CreateCatalogueTable(Connection& conn, const QString& baseName, const QString& tableName, bool wordIndex)
{
    CheckTableName(tableName);
    const db::TableDef* def = db::FindTableDef(baseName);
    if (!def)
        throw PosError(5, QStringLiteral("No definition of table \"%1\"").arg(baseName));
    EnsureCaseBlindText(conn);

    QStringList statements = db::CreateTableStatements(*def, tableName, conn.engine());
    if (baseName.compare(u"SetupCode", Qt::CaseInsensitive) == 0)
        statements << SetupCodeSeedSql();

    // Table, keys and seed in one transaction: a table never stays without its key.
    try {
        TransScope trans(conn);
        for (const QString& sql : statements)
            SchemaExec(conn, sql);
        trans.commit();
    } catch (const PosError&) {
        // Two terminals creating the same table on the shared main database: the loser's
        // statement fails (PostgreSQL) while the winner's table is there, which is all we need.
        if (SchemaTableExists(conn, tableName))
            return;
        throw;
    }
    if (wordIndex && IsGoodsWordIndexTable(tableName))
        EnsureGoodsWordIndex(conn);

    // IF NOT EXISTS also passes over a view or another object of that name; run the plain
    // statement so the database reports why the table cannot be made.
    if (!SchemaTableExists(conn, tableName)) {
        QString plain = statements.first();
        plain.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
        TransScope trans(conn);
        SchemaExec(conn, plain);
        for (qsizetype i = 1; i < statements.size(); ++i)
            SchemaExec(conn, statements[i]);
        trans.commit();
    }
}

void EnsureCatalogueIndexes(Connection& conn, SchemaTableSet& tables, const QString& baseName, const QString& tableName)
{
    const db::TableDef* def = db::FindTableDef(baseName);
    if (!def)
        return;
    for (const db::SecondaryIndex& ix : db::SecondaryIndexes(*def, tableName)) {
        if (tables.has(conn, ix.name))
            continue;
        // A table of that name that is not of our making (its columns differ) is left alone.
        RunUnderSavepoint(conn, [&] { SchemaExec(conn, ix.sql); });
        tables.created(conn, ix.name);
    }
    if (!IsGoodsWordIndexTable(tableName))
        return;
    const QStringList names = GoodsWordIndexNames(conn.engine());
    // A fill under way (its mark there) is noted for the batches the sales screen runs. On
    // PostgreSQL a trigram index there by name may be invalid (a concurrent build cut short): the
    // lookup's planner passes it over, so it is built again.
    if (std::all_of(names.begin(), names.end(), [&](const QString& n) { return tables.has(conn, n); })
        && !tables.has(conn, kGoodsGramFillTable.toLower()) && (conn.engine() == DbEngine::SQLite || GoodsWordIndexWhole(conn)))
        return;
    // An engine without trigram support is asked once per link, not at every login.
    static QSet<quint64> tried;
    if (tried.contains(conn.linkId()))
        return;
    tried.insert(conn.linkId());
    Notify(QStringLiteral("-- goods word index"));
    EnsureGoodsWordIndex(conn);
    for (const QString& n : names)
        tables.created(conn, n);
}

// One routine per base table, each on PosConn under the table's own name.
#define ZEVPOS_DEFINE_CREATE_TABLE(name) \
    void Create##name##Table() { CreateCatalogueTable(PosConn, QStringLiteral(#name), QStringLiteral(#name)); }
ZEVPOS_BASE_TABLES(ZEVPOS_DEFINE_CREATE_TABLE)
#undef ZEVPOS_DEFINE_CREATE_TABLE

int16_t ExistsTemDataTable(int16_t toLocal)
{
    return SchemaTableExists(SchemaConn(toLocal), QStringLiteral("TemData"));
}

void CreateTemDataTable(int16_t toLocal)
{
    CreateCatalogueTable(SchemaConn(toLocal), QStringLiteral("TemData"), QStringLiteral("TemData"));
}

namespace {

// A base table made by an earlier program gets the columns the catalogue has added since, each
// nullable: its old rows read NULL there.
void EnsureCatalogueColumns(Connection& conn, const QString& baseName)
{
    const db::TableDef* def = db::FindTableDef(baseName);
    if (!def)
        return;
    CheckTableName(baseName);
    QSet<QString> have;
    if (conn.engine() == DbEngine::SQLite) {
        for (Recordset rs = conn.query(QStringLiteral("PRAGMA table_info(") + baseName + u')'); !rs.eof(); rs.moveNext())
            have.insert(rs.getText(QStringLiteral("name")).toLower());
    } else {
        for (Recordset rs = conn.query(QStringLiteral("SELECT lower(column_name) FROM information_schema.columns WHERE "
                                                      "table_schema=current_schema() AND lower(table_name)=lower(?)"),
                                       {baseName});
             !rs.eof(); rs.moveNext())
            have.insert(rs.getText(0));
    }
    if (have.isEmpty())
        return;
    for (const db::ColumnDef& c : def->columns) {
        const QString name = QString::fromLatin1(c.name);
        if (have.contains(name.toLower()))
            continue;
        // Another terminal on the same database may add it first: that is as good.
        RunUnderSavepoint(conn, [&] {
            SchemaExec(conn, QStringLiteral("ALTER TABLE ") + baseName + QStringLiteral(" ADD COLUMN ") + name + u' '
                                 + db::ColumnTypeSql(c, conn.engine()));
        });
    }
}

// Base tables that gained columns after stores were made with them.
constexpr const char16_t* kGrownTables[] = {u"CardOpen", u"PointsOpen", u"SaleDoubt", u"SaleOpen"};

// A NetCarry made when the slips carried their notes by number alone (its key the terminal, date
// and number, which a new or restored file gives again) is keyed by the note's id: the columns
// added, each row's id written from its number as a note without an id is carried now, the key
// moved, the rows kept. On main the table is locked while it changes and looked at again: another
// terminal may have done it first. SQLite cannot move a key: the table is made anew and its rows
// copied over.
void KeyNetCarryById(Connection& conn)
{
    const auto keyed = [&] {
        const QString sql = conn.engine() == DbEngine::SQLite
                                ? QStringLiteral("SELECT count(*) FROM pragma_table_info('NetCarry') WHERE lower(name)='ncynoteid'")
                                : QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema=current_schema() "
                                                 "AND lower(table_name)='netcarry' AND lower(column_name)='ncynoteid'");
        return conn.query(sql).getInt(0) > 0;
    };
    if (keyed())
        return;
    const db::TableDef* def = db::FindTableDef(u"NetCarry");
    const QString legacyId = QStringLiteral("CAST(NcyPosNo AS TEXT) || '-' || trim(NcyNoteDate) || '-' || CAST(NcyNoteSeq AS TEXT)");
    TransScope trans(conn);
    if (conn.engine() == DbEngine::PostgreSQL) {
        SchemaExec(conn, QStringLiteral("LOCK TABLE NetCarry IN ACCESS EXCLUSIVE MODE"));
        if (keyed()) {
            trans.commit();
            return;
        }
        for (const db::ColumnDef& c : def->columns) {
            const QString name = QString::fromLatin1(c.name);
            if (name == u"NcyNoteId" || name == u"NcyGum" || name == u"NcyCmitNo")
                SchemaExec(conn, QStringLiteral("ALTER TABLE NetCarry ADD COLUMN ") + name + u' ' + db::ColumnTypeSql(c, conn.engine()));
        }
        SchemaExec(conn, QStringLiteral("UPDATE NetCarry SET NcyNoteId=") + legacyId);
        SchemaExec(conn, QStringLiteral("ALTER TABLE NetCarry DROP CONSTRAINT PK_NetCarry"));
        SchemaExec(conn, QStringLiteral("ALTER TABLE NetCarry ADD CONSTRAINT PK_NetCarry PRIMARY KEY (NcyNoteId)"));
    } else {
        QStringList old;
        for (const db::ColumnDef& c : def->columns) {
            const QString name = QString::fromLatin1(c.name);
            if (name != u"NcyNoteId" && name != u"NcyGum" && name != u"NcyCmitNo")
                old << name;
        }
        SchemaExec(conn, QStringLiteral("ALTER TABLE NetCarry RENAME TO NetCarryByNumber"));
        for (const QString& sql : db::CreateTableStatements(*def, QStringLiteral("NetCarry"), conn.engine()))
            SchemaExec(conn, sql);
        SchemaExec(conn, QStringLiteral("INSERT INTO NetCarry (") + old.join(u',') + QStringLiteral(", NcyNoteId) SELECT ")
                             + old.join(u',') + QStringLiteral(", ") + legacyId + QStringLiteral(" FROM NetCarryByNumber"));
        SchemaExec(conn, QStringLiteral("DROP TABLE NetCarryByNumber"));
    }
    trans.commit();
}

} // namespace

void CreateTables()
{
    struct Step {
        const char16_t* name;
        void (*create)();
    };
#define ZEVPOS_STEP(name) {u"" #name, &Create##name##Table},
    static const Step steps[] = {ZEVPOS_BASE_TABLES(ZEVPOS_STEP)};
#undef ZEVPOS_STEP
    SchemaTableSet tables;
    for (const Step& step : steps) {
        const QString name = QString::fromUtf16(step.name);
        if (!tables.has(PosConn, name)) {
            step.create();
            tables.created(PosConn, name);
        } else {
            EnsureCatalogueIndexes(PosConn, tables, name, name);
            for (const char16_t* grown : kGrownTables)
                if (name == QStringView(grown))
                    EnsureCatalogueColumns(PosConn, name);
        }
    }
    // The closing totals, the requests the slips carry, the sales' ids and the reversals' keys, on both databases.
    for (const QString& table : {QStringLiteral("TemData"), QStringLiteral("NetCarry"), QStringLiteral("SaleId"),
                                 QStringLiteral("SlipReversal")}) {
        for (int16_t selector : {int16_t(0), int16_t(1)}) {
            if (!tables.has(SchemaConn(selector), table)) {
                CreateCatalogueTable(SchemaConn(selector), table, table);
                tables.created(SchemaConn(selector), table);
            } else if (table == u"NetCarry" && (selector == 0 || !SchemaConn(1).sharesWith(SchemaConn(0)))) {
                KeyNetCarryById(SchemaConn(selector));
            }
        }
    }
    // The receipt points' notes, on main with the attach they stand for (a terminal sharing main's
    // database made it above).
    if (!MainConn.sharesWith(PosConn)) {
        if (!tables.has(MainConn, QStringLiteral("PointsOpen"))) {
            CreateCatalogueTable(MainConn, QStringLiteral("PointsOpen"), QStringLiteral("PointsOpen"));
            tables.created(MainConn, QStringLiteral("PointsOpen"));
        } else {
            EnsureCatalogueColumns(MainConn, QStringLiteral("PointsOpen"));
        }
    }
    // The membership registrations of every terminal, on main (a terminal whose file is main's
    // holds them there).
    if (!tables.has(MainConn, QStringLiteral("MemberReg"))) {
        CreateCatalogueTable(MainConn, QStringLiteral("MemberReg"), QStringLiteral("MemberReg"));
        tables.created(MainConn, QStringLiteral("MemberReg"));
    }
}

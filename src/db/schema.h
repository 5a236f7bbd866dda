#pragma once
// The schema builder: brings the local database (PosConn) up to the full set of base tables and
// makes sure the closing-totals table TemData and the requests' carriers NetCarry exist on both
// connections. Existing tables are never altered, but for the columns a few of the terminal's own
// tables gained since (added nullable). Errors are not trapped: the database's error reaches the
// caller as PosError.
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Connection;

// The base tables in the order CreateTables tests and creates them.
#define ZEVPOS_BASE_TABLES(X) \
    X(GdsCode) X(BarCode) X(GdsName) X(GdsAbcd) X(PsnCode) \
    X(TrsCode) X(ExtCode) X(TrsPris) X(TrsGods) X(GdsLmip) \
    X(GdsLmch) X(MipChit) X(ExtChit) X(MipGods) X(ExtGods) \
    X(GdsMast) X(TrsMast) X(PsnMast) X(BnkMast) X(CarMast) \
    X(ExtMast) X(LogOn) X(Manage) X(ComCode) X(BoxCode) \
    X(KjeCode) X(BfnCode) X(BfsCode) X(CmsCode) X(BsnCode) \
    X(BssCode) X(SetupCode) X(CstWnjg) X(CstCode) X(CstCodeTs) \
    X(HanMeip) X(ZevRegistry) X(ZevRegistryTs) X(ZevEnvironment) X(ZevKorea) X(OmaGods) \
    X(SleDate) X(PanChit) X(PanList) X(PanGods) X(PanChitT) \
    X(PanListT) X(PanGodsT) X(PanChitP) X(PanGodsP) X(WatChit) \
    X(WatGods) X(WatChitT) X(WatGodsT) X(BdlChit) X(BdlGods) \
    X(BdlGodsSpeed) X(InitGum) X(InitGumLog) X(KeyCode) X(KeyCode2) \
    X(XtsPris) X(XtsName) X(CardLog) X(TemChit) X(TemDetail) \
    X(TemInitGum) X(ColSize) X(CardOpen) X(SaleOpen) X(SaleDoubt) X(PointsOpen)

// Reads the list of base tables once per connection and creates only the missing ones: tests every
// base table on PosConn and creates the missing ones, then TemData and NetCarry on MainConn and on
// PosConn (once when both reach one database).
void CreateTables();

// One creation routine per base table, on PosConn: the table with its keys (and SetupCode's seed
// row) in one step.
#define ZEVPOS_DECLARE_CREATE_TABLE(name) void Create##name##Table();
ZEVPOS_BASE_TABLES(ZEVPOS_DECLARE_CREATE_TABLE)
#undef ZEVPOS_DECLARE_CREATE_TABLE

// TemData on MainConn (toLocal 0) or PosConn (any other value).
int16_t ExistsTemDataTable(int16_t toLocal);
void CreateTemDataTable(int16_t toLocal);

// ---- Shared by the schema builder and the month tables ----

// The connection a selector names: 0 MainConn, any other value PosConn.
Connection& SchemaConn(int16_t selector);
// 1 when conn holds a base table of that name (case-blind; views and other objects do not count).
int16_t SchemaTableExists(Connection& conn, const QString& tableName);
// The names of conn's base tables in lower case, read in one catalogue query.
QSet<QString> SchemaTableNames(Connection& conn);

// The base tables (and indexes) of the connections a schema run touches: each connection's list is read once,
// on first use, and handles sharing one link share it. Tables made through created() join it.
// Another terminal may create a table after the read: creating it again is harmless.
class SchemaTableSet {
public:
    bool has(Connection& conn, const QString& tableName);
    void created(Connection& conn, const QString& tableName);

private:
    QSet<QString>& namesOf(Connection& conn);
    std::vector<std::pair<Connection*, QSet<QString>>> lists_;
};

// Creates tableName on conn from the catalogue's definition of baseName: table, keys and seed as
// one step. Losing a race to another terminal creating the same table is harmless; a view or
// other object holding the name stops with the database's error.
// wordIndex false leaves GdsCode without its word index, for a load that fills it after.
void CreateCatalogueTable(Connection& conn, const QString& baseName, const QString& tableName, bool wordIndex = true);
// Gives tableName (made from baseName's definition, already there) the indexes its creation
// would make now and a store made earlier lacks; tables lists conn's names and learns the new ones.
void EnsureCatalogueIndexes(Connection& conn, SchemaTableSet& tables, const QString& baseName, const QString& tableName);

// Sees every statement the schema routines run, in order (tests count them). Empty to remove.
using SchemaStatementObserver = std::function<void(const QString& sql)>;
void SetSchemaStatementObserver(SchemaStatementObserver observer);

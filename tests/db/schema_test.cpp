// The schema builder on empty, complete and odd databases, on each engine.
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/word_index.h"
#include "slips/net_carry.h"
#include "support/schema_fixture.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <initializer_list>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QStringList ColumnsOf(Connection& conn, const QString& table)
{
    Recordset rs = conn.query(u"SELECT * FROM "_s + table + u" WHERE 1 = 0"_s);
    QStringList out;
    for (int i = 0; i < rs.fieldCount(); ++i)
        out << rs.fieldName(i).toLower();
    return out;
}

QStringList CatalogueColumns(const QString& base)
{
    QStringList out;
    for (const db::ColumnDef& c : db::FindTableDef(base)->columns)
        out << QString::fromLatin1(c.name).toLower();
    return out;
}

// The column list of a table as an earlier program made it: the catalogue's columns but those
// added since, for a CREATE TABLE on engine.
QString ColumnsBefore(const db::TableDef& def, DbEngine engine, std::initializer_list<const char*> added, bool notNull = false)
{
    QStringList old;
    for (const db::ColumnDef& c : def.columns)
        if (std::none_of(added.begin(), added.end(), [&](const char* a) { return qstrcmp(c.name, a) == 0; }))
            old << QLatin1String(c.name) + u' ' + db::ColumnTypeSql(c, engine) + (notNull && c.notNull ? u" NOT NULL"_s : QString());
    return old.join(u", "_s);
}

std::optional<PosError> Attempt(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PosError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

class SchemaTest : public SchemaDbTest {
protected:
    QSet<QString> baseTables() const
    {
        QSet<QString> out;
        for (const char* n : db::BaseTableOrder())
            out.insert(QString::fromLatin1(n).toLower());
        return out;
    }
    // The goods lookup's gram tables are made beside GdsCode; they are not in the catalogue.
    static QSet<QString> withGrams(QSet<QString> tables, DbEngine engine)
    {
        tables.insert(kGoodsGramTable.toLower());
        if (engine == DbEngine::SQLite) {
            tables.insert(kGoodsGramPosTable.toLower());
            tables.insert(kGoodsGramFoldTable.toLower());
        }
        return tables;
    }
};

TEST_P(SchemaTest, EmptyDatabasesGetEveryBaseTableWithColumnsInOrderAndTheSeed)
{
    openSeparate();
    CreateTables();

    QSet<QString> local = baseTables();
    local.insert(u"temdata"_s);
    local.insert(u"netcarry"_s);
    local.insert(u"saleid"_s);
    local.insert(u"slipreversal"_s);
    EXPECT_EQ(LowerTables(PosConn), withGrams(local, PosConn.engine()));
    EXPECT_EQ(LowerTables(MainConn),
              (QSet<QString>{u"temdata"_s, u"netcarry"_s, u"saleid"_s, u"slipreversal"_s, u"pointsopen"_s, u"memberreg"_s}));
    EXPECT_EQ(ColumnsOf(MainConn, u"PointsOpen"_s), CatalogueColumns(u"PointsOpen"_s));
    EXPECT_EQ(ColumnsOf(MainConn, u"MemberReg"_s), CatalogueColumns(u"MemberReg"_s));

    for (const QString& t : local)
        EXPECT_EQ(ColumnsOf(PosConn, t), CatalogueColumns(t)) << t.toStdString();
    EXPECT_EQ(ColumnsOf(MainConn, u"TemData"_s).size(), 130);

    Recordset seed = PosConn.query(u"SELECT cms, bundle, s1, s2, s3, s4, s5 FROM SetupCode"_s);
    ASSERT_EQ(seed.recordCount(), 1);
    EXPECT_EQ(seed.getInt(0), 2);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(seed.getInt(i), 1);
}

TEST_P(SchemaTest, SecondRunOnlyReadsEachCataloguesListOnce)
{
    openSeparate();
    CreateTables();
    PosConn.execute(u"INSERT INTO LogOn (LogID, LogPwd) VALUES ('kim', '1')"_s);

    StatementLog log;
    CreateTables();
    EXPECT_EQ(log.statements, QStringList(2, PosConn.dialect().schemaNamesSql()));
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM SetupCode"_s).getInt(0), 1);
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM LogOn"_s).getInt(0), 1);
}

// From a complete pair of databases, the tables each case drops (on the local database, and
// TemData on the main one too when asked): a run makes exactly those, from the one list read per
// database, and leaves every other table and its rows as they were.
TEST_P(SchemaTest, ARunMakesExactlyTheMissingTables)
{
    struct Case {
        const char* label;
        std::vector<const char16_t*> local;
        bool mainTemData;
    };
    const Case cases[] = {
        {"complete", {}, false},
        {"first and last", {u"GdsCode", u"ColSize"}, false},
        {"seeded table", {u"SetupCode"}, false},
        {"scattered", {u"BarCode", u"KeyCode", u"PanGodsT", u"CardLog", u"TemChit"}, false},
        {"TemData on both", {u"TemData"}, true},
        {"TemData on main only", {}, true},
    };
    openSeparate();
    CreateTables();
    PosConn.execute(u"INSERT INTO LogOn (LogID, LogPwd) VALUES ('kim', '1')"_s);
    const QSet<QString> local = LowerTables(PosConn);
    const QSet<QString> main = LowerTables(MainConn);
    const QRegularExpression created(u"^CREATE TABLE IF NOT EXISTS (\\w+) "_s);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QSet<QString> dropped;
        for (const char16_t* t : c.local) {
            PosConn.execute(u"DROP TABLE "_s + QString::fromUtf16(t));
            dropped.insert(QString::fromUtf16(t).toLower());
        }
        if (c.mainTemData)
            MainConn.execute(u"DROP TABLE TemData"_s);

        StatementLog log;
        CreateTables();
        QStringList made;
        for (const QString& s : log.statements) {
            const auto m = created.match(s);
            if (m.hasMatch())
                made << m.captured(1).toLower();
        }
        QStringList expected = dropped.values();
        if (c.mainTemData)
            expected << u"temdata"_s;
        made.sort();
        expected.sort();
        EXPECT_EQ(made, expected);
        EXPECT_EQ(log.statements.filter(PosConn.dialect().schemaNamesSql()).size(), 2);
        if (expected.isEmpty()) {
            EXPECT_EQ(log.statements.size(), 2);
        }
        EXPECT_EQ(LowerTables(PosConn), local);
        EXPECT_EQ(LowerTables(MainConn), main);
        EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM SetupCode"_s).getInt(0), 1);
        EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM LogOn"_s).getInt(0), 1);
    }
}

TEST_P(SchemaTest, DroppedMasterTablesAreMadeAgainEmptyAndKeyed)
{
    openSeparate();
    CreateTables();
    PosConn.execute(u"INSERT INTO LogOn (LogID, LogPwd) VALUES ('kim', '1')"_s);
    PosConn.execute(u"INSERT INTO TrsCode (TcdKey, TcdNo) VALUES (1, 88000)"_s);
    PosConn.execute(u"DROP TABLE GdsCode"_s);
    PosConn.execute(u"DROP TABLE TrsCode"_s);

    StatementLog log;
    CreateTables();
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE"_s),
              (QStringList{log.statements.filter(u"CREATE TABLE IF NOT EXISTS GdsCode "_s).value(0),
                           log.statements.filter(u"CREATE TABLE IF NOT EXISTS TrsCode "_s).value(0)}));
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM TrsCode"_s).getInt(0), 0);
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM LogOn"_s).getInt(0), 1);
    PosConn.execute(u"INSERT INTO TrsCode (TcdKey, TcdNo) VALUES (1, 88000)"_s);
    EXPECT_THROW(PosConn.execute(u"INSERT INTO TrsCode (TcdKey, TcdNo) VALUES (2, 88000)"_s), PosError);
}

TEST_P(SchemaTest, OneSharedDatabaseGetsTemDataOnce)
{
    openShared();
    StatementLog log;
    CreateTables();
    QSet<QString> local = baseTables();
    local.insert(u"temdata"_s);
    local.insert(u"netcarry"_s);
    local.insert(u"saleid"_s);
    local.insert(u"slipreversal"_s);
    local.insert(u"memberreg"_s);   // main's, and the file is main's
    EXPECT_EQ(LowerTables(PosConn), withGrams(local, PosConn.engine()));
    EXPECT_EQ(log.creates(), 77);
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS NetCarry "_s).size(), 1);
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS SaleId "_s).size(), 1);
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS TemData "_s).size(), 1);
}

TEST_P(SchemaTest, TableInAnotherLetterCaseIsLeftAlone)
{
    openSeparate();
    PosConn.execute(u"CREATE TABLE gdscode (x INTEGER)"_s);
    PosConn.execute(u"INSERT INTO gdscode (x) VALUES (7)"_s);
    CreateTables();
    EXPECT_EQ(ColumnsOf(PosConn, u"GdsCode"_s), QStringList{u"x"_s});
    EXPECT_EQ(PosConn.query(u"SELECT x FROM GDSCODE"_s).getInt(0), 7);
    EXPECT_EQ(LowerTables(PosConn).size(), 76);
}

// A terminal's CardOpen made by an earlier program gets the columns added since, nullable: its
// rows stay and read NULL there (a note kept before the slips carried their requests). A second
// run adds nothing.
TEST_P(SchemaTest, ATerminalTableMadeEarlierGetsItsNewColumnsAndKeepsItsRows)
{
    openSeparate();
    const db::TableDef* def = db::FindTableDef(u"CardOpen");
    ASSERT_NE(def, nullptr);
    PosConn.execute(u"CREATE TABLE CardOpen ("_s + ColumnsBefore(*def, PosConn.engine(), {"CopKey", "CopText", "CopId"})
                    + u", PRIMARY KEY (CopDate, CopSeq))"_s);
    PosConn.execute(u"INSERT INTO CardOpen (CopDate, CopSeq, CopTime, CopPosNo, CopPsnKey, CopGbn, CopVanGbn, CopCmitNo, "
                    "CopCmitDate, CopGum, CopHalbu, CopState) VALUES ('20210715', 1, '103000', 3, 7, 0, 10, '30012345', "
                    "'210715', 7000, 0, 2)"_s);
    CreateTables();
    EXPECT_EQ(ColumnsOf(PosConn, u"CardOpen"_s), CatalogueColumns(u"cardopen"_s));
    const Recordset rs = PosConn.query(u"SELECT CopCmitNo, CopKey, CopText, CopId FROM CardOpen"_s);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.getText(0).trimmed(), u"30012345"_s);
    EXPECT_TRUE(rs.isNull(1));
    EXPECT_TRUE(rs.isNull(2));
    EXPECT_TRUE(rs.isNull(3));
    StatementLog log;
    CreateTables();
    EXPECT_TRUE(log.statements.filter(u"ALTER TABLE"_s).isEmpty());
}

// A terminal's receipt points' notes made before they named their terminal get the column, their
// note kept and naming none (the terminal's own); main gets the table once.
TEST_P(SchemaTest, ReceiptPointsNotesOfAnEarlierFileKeepTheirRows)
{
    openSeparate();
    const db::TableDef* def = db::FindTableDef(u"PointsOpen");
    ASSERT_NE(def, nullptr);
    PosConn.execute(u"CREATE TABLE PointsOpen ("_s + ColumnsBefore(*def, PosConn.engine(), {"PopPosNo"})
                    + u", PRIMARY KEY (PopYear, PopMon, PopDay, PopChtNo))"_s);
    PosConn.execute(u"INSERT INTO PointsOpen (PopYear, PopMon, PopDay, PopChtNo, PopCstKey, PopTable, PopComNo, PopDate, "
                    "PopNo, PopTime, PopAmount, PopPoints) VALUES (2021, 6, 9, 123, 55, 'CstWnjgT2106', 12, '20210715', 1, "
                    "'101500', 12000, 120)"_s);
    CreateTables();
    for (Connection* conn : {&PosConn, &MainConn})
        EXPECT_EQ(ColumnsOf(*conn, u"PointsOpen"_s), CatalogueColumns(u"pointsopen"_s));
    const Recordset rs = PosConn.query(u"SELECT PopChtNo, PopPosNo FROM PointsOpen"_s);
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.getInt(0), 123);
    EXPECT_TRUE(rs.isNull(1));
    StatementLog log;
    CreateTables();
    EXPECT_TRUE(log.statements.filter(u"ALTER TABLE"_s).isEmpty());
    EXPECT_TRUE(log.statements.filter(u"CREATE TABLE"_s).isEmpty());
}

// A main made before the membership registrations were kept there gets their table once, keyed by
// the note's id, its other tables and rows kept; the terminal's file
// does not get it.
TEST_P(SchemaTest, AnEarlierMainGetsTheRegistrationsTableOnce)
{
    openSeparate();
    CreateTables();
    MainConn.execute(u"DROP TABLE MemberReg"_s);
    MainConn.execute(u"INSERT INTO PointsOpen (PopYear, PopMon, PopDay, PopChtNo, PopCstKey, PopTable, PopComNo, PopDate, "
                     "PopNo, PopTime, PopAmount, PopPoints, PopPosNo) VALUES (2021, 6, 9, 123, 55, 'CstWnjgT2106', 12, "
                     "'20210715', 1, '101500', 12000, 120, 3)"_s);
    StatementLog log;
    CreateTables();
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE"_s).size(), 1);
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS MemberReg "_s).size(), 1);
    EXPECT_EQ(ColumnsOf(MainConn, u"MemberReg"_s), CatalogueColumns(u"MemberReg"_s));
    EXPECT_FALSE(LowerTables(PosConn).contains(u"memberreg"_s));
    EXPECT_EQ(MainConn.query(u"SELECT count(*) FROM PointsOpen"_s).getInt(0), 1);
    const QString add = u"INSERT INTO MemberReg (MrgNoteId, MrgPerson, MrgPosNo, MrgDate, MrgTime, MrgGiven) "
                        "VALUES ('0f3a', '010-1111-2222', 3, '20210715', '101500', %1)"_s;
    MainConn.execute(add.arg(1));
    const std::optional<PosError> twice = Attempt([&] { MainConn.execute(add.arg(0)); });
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->kind(), PosError::UniqueViolation);
    StatementLog again;
    CreateTables();
    EXPECT_TRUE(again.statements.filter(u"CREATE TABLE"_s).isEmpty());
    EXPECT_EQ(MainConn.query(u"SELECT count(*) FROM MemberReg"_s).getInt(0), 1);
}

// The requests' carriers of a store made when slips carried their notes by number alone (the key
// the terminal, date and number) are keyed by the note's id: on both databases the rows stay,
// each keyed by its number as a note without an id is carried now; a note of another file with
// the same number goes in beside it; an id, or a number of a note without one, is carried once.
TEST_P(SchemaTest, RequestsCarriedByNumberAreKeyedByTheNotesId)
{
    openSeparate();
    const db::TableDef* def = db::FindTableDef(u"NetCarry");
    ASSERT_NE(def, nullptr);
    for (Connection* conn : {&MainConn, &PosConn}) {
        conn->execute(u"CREATE TABLE NetCarry ("_s + ColumnsBefore(*def, conn->engine(), {"NcyNoteId", "NcyGum", "NcyCmitNo"}, true)
                      + u", CONSTRAINT PK_NetCarry PRIMARY KEY (NcyPosNo, NcyNoteDate, NcyNoteSeq))"_s);
        conn->execute(u"INSERT INTO NetCarry (NcyPosNo, NcyNoteDate, NcyNoteSeq, NcyTable, NcyDate, NcyChtNo) "
                      "VALUES (3, '20210715', 1, 'PanChit2107', '20210715', 41)"_s);
    }
    CreateTables();
    const QString id = u"0123456789abcdef0123456789abcdef"_s;
    const NoteKey legacy{3, u"20210715"_s, 1, QString(), Currency(), QString()};
    const NoteKey again{3, u"20210715"_s, 1, id, Currency::fromInt(10000), u"30012345"_s};
    for (Connection* conn : {&MainConn, &PosConn}) {
        SCOPED_TRACE(conn == &MainConn ? "main" : "terminal");
        EXPECT_EQ(ColumnsOf(*conn, u"NetCarry"_s), CatalogueColumns(u"netcarry"_s));
        // The old row, found as a note without an id is.
        const NoteCarrier found = FindNoteCarrier(*conn, legacy);
        EXPECT_EQ(found.found, NoteCarrier::Found::Carried);
        EXPECT_EQ(found.slip.ChtNo, 41);
        EXPECT_EQ(FindNoteCarrier(*conn, again).found, NoteCarrier::Found::None);
        // A new file's note 1 goes beside it; the same id or the same old number again does not.
        const CarryingSlip slip{u"PanChit2107"_s, u"20210715"_s, 42, u"20210715"_s, u"103000"_s};
        CarryNotes(*conn, {again}, slip);
        EXPECT_EQ(FindNoteCarrier(*conn, again).slip.ChtNo, 42);
        for (const NoteKey& k : {legacy, again}) {
            const std::optional<PosError> e = Attempt([&] { CarryNotes(*conn, {k}, slip); });
            ASSERT_TRUE(e.has_value());
            EXPECT_EQ(e->kind(), PosError::UniqueViolation);
        }
    }
    // A second run changes nothing.
    StatementLog log;
    CreateTables();
    EXPECT_TRUE(log.statements.filter(u"NetCarry"_s, Qt::CaseInsensitive).isEmpty());
    EXPECT_EQ(MainConn.query(u"SELECT count(*) FROM NetCarry"_s).getInt(0), 2);
}

TEST_P(SchemaTest, ViewNamedLikeATableStopsTheRunWithTheDatabasesError)
{
    openSeparate();
    PosConn.execute(u"CREATE VIEW PsnCode AS SELECT 1 AS x"_s);
    auto err = Attempt([] { CreateTables(); });
    ASSERT_TRUE(err.has_value());
    EXPECT_TRUE(err->description().contains(u"psncode"_s, Qt::CaseInsensitive)) << err->description().toStdString();

    // Rows 1 to 4 were made; row 5 failed; nothing after it was tried, TemData neither.
    EXPECT_EQ(LowerTables(PosConn),
              withGrams(QSet<QString>{u"gdscode"_s, u"barcode"_s, u"gdsname"_s, u"gdsabcd"_s}, PosConn.engine()));
    EXPECT_TRUE(LowerTables(MainConn).isEmpty());
}

TEST_P(SchemaTest, LosingTheRaceToCreateATableIsHarmless)
{
    openSeparate();
    // Another terminal made TemData on the shared main database between our test and our create.
    Connection other;
    other.open(MainConn.connText(), ShareMode::Separate);
    CreateCatalogueTable(other, u"TemData"_s, u"TemData"_s);
    other.execute(u"INSERT INTO TemData (TemYear, TemMon, TemDay, TemDate, TemChtNo) VALUES (2021, 7, 1, '20210701', 1)"_s);

    EXPECT_FALSE(Attempt([] { CreateTemDataTable(0); }).has_value());
    EXPECT_EQ(MainConn.query(u"SELECT COUNT(*) FROM TemData"_s).getInt(0), 1);

    // SetupCode made meanwhile keeps its single row.
    CreateCatalogueTable(PosConn, u"SetupCode"_s, u"SetupCode"_s);
    CreateSetupCodeTable();
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM SetupCode"_s).getInt(0), 1);
}

TEST_P(SchemaTest, KeysAreCaseBlind)
{
    openSeparate();
    CreateTables();
    PosConn.execute(u"INSERT INTO LogOn (LogID, LogPwd) VALUES ('kim', 'pw')"_s);
    auto err = Attempt([] { PosConn.execute(u"INSERT INTO LogOn (LogID, LogPwd) VALUES ('KIM', 'x')"_s); });
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->kind(), PosError::UniqueViolation);
    // And the login's lookup finds the row whatever the letter case.
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM LogOn WHERE LogID = 'Kim' AND LogPwd = 'PW'"_s).getInt(0), 1);
    // BarCode is keyed as BarBarcode though created BarBarCode.
    PosConn.execute(u"INSERT INTO BarCode (BarBarCode, BarGubun, BarGdsKey) VALUES ('880abc', 0, 1)"_s);
    EXPECT_TRUE(Attempt([] {
                    PosConn.execute(u"INSERT INTO barcode (barbarcode, bargubun, bargdskey) VALUES ('880ABC', 0, 1)"_s);
                }).has_value());
}

TEST_P(SchemaTest, NullsInAUniqueConstraintCountAsEqual)
{
    openSeparate();
    CreateKeyCodeTable();
    const QString ins = u"INSERT INTO KeyCode (KeySel, KeyNo, KeyValue, KeyGcdKey) VALUES (1, 2, %1, 3)"_s;
    PosConn.execute(ins.arg(u"NULL"_s));
    PosConn.execute(ins.arg(u"5"_s));
    auto err = Attempt([&] { PosConn.execute(ins.arg(u"NULL"_s)); });
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->kind(), PosError::UniqueViolation);
    EXPECT_TRUE(Attempt([&] { PosConn.execute(ins.arg(u"5"_s)); }).has_value());
}

ZEVPOS_DB_TEST(SchemaTest);

// Every table of the catalogue, made on the engine: the key holds exactly the key columns, the
// unique constraint exactly its columns, and tables without keys take duplicate rows.
class CatalogueKeyTest : public DbTest {};

TEST_P(CatalogueKeyTest, EveryTableIsKeyedOnExactlyItsKeyColumns)
{
    for (const db::TableDef& t : db::AllTableDefs()) {
        const QString name = QString::fromLatin1(t.name);
        SCOPED_TRACE(t.name);
        CreateCatalogueTable(conn(), name, name);

        QSet<QString> pk, uq;
        for (const char* k : t.primaryKey)
            pk.insert(QString::fromLatin1(k).toLower());
        for (const char* k : t.unique)
            uq.insert(QString::fromLatin1(k).toLower());

        // The columns a row must give, each with a variant number turned into a value.
        std::vector<const db::ColumnDef*> cols;
        for (const db::ColumnDef& c : t.columns) {
            const QString n = QString::fromLatin1(c.name).toLower();
            if (c.notNull || pk.contains(n) || uq.contains(n))
                cols.push_back(&c);
        }
        if (cols.empty())
            cols.push_back(&t.columns.front());
        int next = 1;
        auto insert = [&](const std::map<QString, int>& variant) {
            QStringList names, marks;
            SqlArgs args;
            for (const db::ColumnDef* c : cols) {
                const QString n = QString::fromLatin1(c->name).toLower();
                const int v = variant.count(n) ? variant.at(n) : 1;
                names << n;
                marks << u"?"_s;
                if (c->type == db::SqlType::Char || c->type == db::SqlType::Text)
                    args.push_back(QStringLiteral("k%1").arg(v));
                else
                    args.push_back(v);
            }
            return Attempt([&] {
                conn().execute(u"INSERT INTO "_s + name + u" ("_s + names.join(u',') + u") VALUES ("_s
                                   + marks.join(u',') + u")"_s,
                               args);
            });
        };

        ASSERT_FALSE(insert({}).has_value());
        auto again = insert({});
        if (pk.isEmpty() && uq.isEmpty()) {
            EXPECT_FALSE(again.has_value()) << "a table without keys takes duplicates";
            continue;
        }
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->kind(), PosError::UniqueViolation);

        // Changing one key column (and the other constraint's columns) makes a new row.
        for (const auto& [own, other] : {std::pair{pk, uq}, std::pair{uq, pk}}) {
            for (const QString& k : own) {
                std::map<QString, int> v{{k, ++next}};
                for (const QString& o : other)
                    if (!own.contains(o))
                        v[o] = next;
                EXPECT_FALSE(insert(v).has_value()) << k.toStdString();
            }
        }
        // Changing every other column does not.
        std::map<QString, int> rest;
        ++next;
        for (const db::ColumnDef* c : cols) {
            const QString n = QString::fromLatin1(c->name).toLower();
            if (!pk.contains(n) && !uq.contains(n))
                rest[n] = next;
        }
        EXPECT_TRUE(insert(rest).has_value());
    }
}

TEST_P(CatalogueKeyTest, EveryRequiredColumnIsRequired)
{
    for (const db::TableDef& t : db::AllTableDefs()) {
        const QString name = QString::fromLatin1(t.name);
        SCOPED_TRACE(t.name);
        CreateCatalogueTable(conn(), name, name);
        std::vector<const db::ColumnDef*> required;
        for (const db::ColumnDef& c : t.columns)
            if (c.notNull)
                required.push_back(&c);
        // Each row leaves out one required column; every one is refused.
        for (size_t skip = 0; skip < required.size(); ++skip) {
            QStringList names, marks;
            SqlArgs args;
            for (size_t i = 0; i < required.size(); ++i) {
                if (i == skip)
                    continue;
                names << QString::fromLatin1(required[i]->name);
                marks << u"?"_s;
                const bool text = required[i]->type == db::SqlType::Char || required[i]->type == db::SqlType::Text;
                args.push_back(text ? SqlValue(QStringLiteral("v%1").arg(skip)) : SqlValue(int(skip) + 1));
            }
            const QString sql = names.isEmpty()
                                    ? u"INSERT INTO "_s + name + u" DEFAULT VALUES"_s
                                    : u"INSERT INTO "_s + name + u" ("_s + names.join(u',') + u") VALUES ("_s
                                          + marks.join(u',') + u")"_s;
            EXPECT_TRUE(Attempt([&] { conn().execute(sql, args); }).has_value()) << required[skip]->name;
        }
    }
}

ZEVPOS_DB_TEST(CatalogueKeyTest);

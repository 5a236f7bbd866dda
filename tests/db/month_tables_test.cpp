// Month tables on separate main and local databases and on one shared database.
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "support/schema_fixture.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Lower-cases the expected names so they compare with what LowerTables() returns. PostgreSQL folds
// unquoted names to lower case while SQLite keeps them as written, so one set serves both engines.
QSet<QString> Lower(std::initializer_list<const char16_t*> names)
{
    QSet<QString> out;
    for (const char16_t* n : names)
        out.insert(QString::fromUtf16(n).toLower());
    return out;
}

// What EnsureMonthTables(2107) must leave on the main database, compared as a whole set, so an
// extra table fails as well as a missing one.
const QSet<QString> kMainTables = Lower({u"WatGodsSpeed", u"PanChit2107", u"PanList2107", u"PanGods2107",
                                         u"PanCard2107", u"PanMoney2107", u"DlvChit2107", u"PosLogs2107",
                                         u"TrsMast2107"});
// The same for the local database. Eight names are also in kMainTables, so the union is 9 + 17 - 8
// = 18 tables.
const QSet<QString> kLocalTables =
    Lower({u"WatGodsTSpeed", u"PanChitOn", u"PanChitOff", u"PanListOn", u"PanListOff", u"PanChit2107",
           u"PanList2107", u"PanGods2107", u"PanCard2107", u"PanMoney2107", u"DlvChit2107", u"PosLogs2107",
           u"PanChitT2107", u"PanListT2107", u"PanGodsT2107", u"PanCardT2107", u"TrsMast2107"});

}  // namespace

// Needs no database: it checks only how a name is put together from prefix, base name and code.
TEST(MonthSuffix, CodesArePaddedToFourDigits)
{
    struct Case {
        int16_t code;
        const char16_t* prefix;
        const char16_t* name;
    };
    // Code 107 is padded to "0107", while 0 gives no suffix at all rather than "0000". Spaces
    // around a prefix are dropped, but a tab or line break stays in the name.
    const Case cases[] = {
        {2107, u"", u"PanChit2107"}, {107, u"", u"PanChit0107"}, {7, u"", u"PanChit0007"},
        {0, u"", u"PanChit"},        {9912, u"", u"PanChit9912"}, {2107, u"  ", u"PanChit2107"},
        {2107, u" x ", u"xPanChit2107"}, {2107, u" \tx\n ", u"\tx\nPanChit2107"},   // blanks only
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonthTableName(QString::fromUtf16(c.prefix), u"PanChit"_s, c.code), QString::fromUtf16(c.name))
            << c.code;
    EXPECT_EQ(MonthSuffix(0), QString());
    // A code of five digits keeps its last four.
    EXPECT_EQ(MonthSuffix(12345), u"2345"_s);
}

// Each test first picks its layout with openSeparate() or openShared(), and only then uses
// MainConn and PosConn.
class MonthTablesTest : public SchemaDbTest {};

TEST_P(MonthTablesTest, MainAndLocalGetTheirOwnSets)
{
    openSeparate();
    EnsureMonthTables(2107);
    EXPECT_EQ(LowerTables(MainConn), kMainTables);
    EXPECT_EQ(LowerTables(PosConn), kLocalTables);

    StatementLog log;
    EnsureMonthTables(2107);
    // With nothing to make, a run costs one read of the table names on each connection and no
    // CREATE.
    EXPECT_EQ(log.statements, QStringList(2, PosConn.dialect().schemaNamesSql()));
    EXPECT_EQ(LowerTables(MainConn), kMainTables);

    // Tables gone from either side are made again, and only those.
    MainConn.execute(u"DROP TABLE PanCard2107"_s);
    MainConn.execute(u"DROP TABLE TrsMast2107"_s);
    PosConn.execute(u"DROP TABLE PanListOff"_s);
    PosConn.execute(u"DROP TABLE PosLogs2107"_s);
    // Clears the drops and the earlier reads, so that the log holds the next run alone.
    log.statements.clear();
    EnsureMonthTables(2107);
    EXPECT_EQ(log.creates(), 4);
    // PanCard2107, TrsMast2107 and PosLogs2107 still exist on the other side, so a single CREATE
    // for each shows that the sides are checked separately. The space after the name keeps a
    // longer name with the same beginning from matching.
    for (const char16_t* t : {u"PanCard2107", u"TrsMast2107", u"PanListOff", u"PosLogs2107"})
        EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS "_s + QString::fromUtf16(t) + u" "_s).size(), 1);
    EXPECT_EQ(LowerTables(MainConn), kMainTables);
    EXPECT_EQ(LowerTables(PosConn), kLocalTables);
}

TEST_P(MonthTablesTest, OneSharedDatabaseGetsEachTableOnce)
{
    openShared();
    StatementLog log;
    EnsureMonthTables(2107);
    EXPECT_EQ(LowerTables(PosConn), kMainTables + kLocalTables);
    // 18 creates, not 9 + 17 = 26: a table wanted by both sides is made once.
    EXPECT_EQ(log.creates(), int((kMainTables + kLocalTables).size()));
    EXPECT_EQ(log.statements.filter(u"CREATE TABLE IF NOT EXISTS TrsMast2107 "_s).size(), 1);
}

TEST_P(MonthTablesTest, MonthCodeEdgeCases)
{
    openSeparate();
    {
        StatementLog log;
        // For EnsureMonthTables() code 0 means no month, so it does not even read the table names.
        EnsureMonthTables(0);
        EXPECT_TRUE(log.statements.isEmpty());
    }
    EnsureMonthTables(107);
    EXPECT_TRUE(LowerTables(MainConn).contains(u"panchit0107"_s));
    EnsureMonthTables(7);
    EXPECT_TRUE(LowerTables(PosConn).contains(u"panchitt0007"_s));

    // Code 0 given to a test or creator addresses the unsuffixed table.
    EXPECT_EQ(ExistsPanChitTable(QString(), 0, 1), 0);
    CreatePanChitTable(QString(), 0, 1);
    // A prefix of blanks alone names the same table as an empty one.
    EXPECT_EQ(ExistsPanChitTable(u"   "_s, 0, 1), 1);
    EXPECT_TRUE(LowerTables(PosConn).contains(u"panchit"_s));
    EXPECT_EQ(ExistsTrsMastLocalTable(QString(), 0), 0);
    CreateTrsMastLocalTable(QString(), 0);
    EXPECT_EQ(ExistsTrsMastLocalTable(QString(), 0), 1);
    EXPECT_EQ(ExistsTrsMastTable(QString(), 0), 0);   // main is another database

    // Selector: 0 the main connection, anything else the local one.
    EXPECT_EQ(ExistsPosLogsTable(QString(), 107, 0), 1);
    // Both sides have PosLogs0107 from the run for code 107 above, so selectors 0 and 5 both find
    // one.
    EXPECT_EQ(ExistsPosLogsTable(QString(), 107, 5), 1);
    // Month 2107 was not made in this test, so the answer is 0.
    EXPECT_EQ(ExistsPanCardTable(QString(), 2107, 0), 0);

    // Kind 1 is On, every other kind Off.
    PosConn.execute(u"DROP TABLE PanChitOff"_s);
    // The runs above had already made PanChitOff, hence the drop first; kind 0 must bring it back.
    CreatePanChitOnOffTable(0);
    EXPECT_TRUE(LowerTables(PosConn).contains(u"panchitoff"_s));
}

TEST_P(MonthTablesTest, NamesThatAreNotPlainIdentifiersAreRefused)
{
    openSeparate();
    const auto before = LowerTables(PosConn);
    for (const QString& prefix : {u"x; DROP TABLE y"_s, u"a-b"_s}) {
        EXPECT_THROW(CreatePanChitTable(prefix, 2107, 1), PosError);
        // For the same bad name the creator throws, but the existence test just answers 0.
        EXPECT_EQ(ExistsPanChitTable(prefix, 2107, 1), 0);
    }
    EXPECT_THROW(CreatePanChitTable(QString(), -5, 1), PosError);
    // The set of tables is unchanged, so nothing inside a refused prefix was run.
    EXPECT_EQ(LowerTables(PosConn), before);
}

TEST_P(MonthTablesTest, StagingTablesHaveTheirColumnsAndKeys)
{
    openSeparate();
    EnsureMonthTables(2107);
    struct Case {
        const char16_t* table;
        int columns;
        // Position of the store number column counted from 1; 0 means the table is not checked for
        // one.
        int comNoAt;
    };
    for (const Case& c : {Case{u"PanChitOn", 46, 5}, Case{u"PanChitOff", 46, 5}, Case{u"PanListOn", 26, 5},
                          Case{u"PanListOff", 26, 5}, Case{u"WatGodsTSpeed", 13, 0}}) {
        const QString t = QString::fromUtf16(c.table);
        // The condition matches no row, but the result still carries the column list.
        Recordset rs = PosConn.query(u"SELECT * FROM "_s + t + u" WHERE 1 = 0"_s);
        EXPECT_EQ(rs.fieldCount(), c.columns) << t.toStdString();
        if (c.comNoAt) {
            // fieldName() counts from 0, so position 5 is field 4.
            EXPECT_TRUE(rs.fieldName(c.comNoAt - 1).endsWith(u"comno"_s, Qt::CaseInsensitive)) << t.toStdString();
        }
    }
    EXPECT_EQ(MainConn.query(u"SELECT * FROM WatGodsSpeed WHERE 1 = 0"_s).fieldCount(), 13);

    // The store number is required but not part of the key.
    const QString ins =
        u"INSERT INTO PanChitOn (PctYear, PctMon, PctDay, PctDate, PctComNo, PctChtNo, PctPosNo, PctPsnKey)"
        " VALUES (2021, 7, 1, '20210701', %1, 1, 1, 1)"_s;
    PosConn.execute(ins.arg(10));
    // Only the store number differs from the row before. Were it part of the key, this row would
    // be accepted.
    EXPECT_THROW(PosConn.execute(ins.arg(11)), PosError);
    // The replace turns PctChtNo from 1 into 2, so the row does not repeat the first one and the
    // refusal comes from the NULL store number.
    EXPECT_THROW(PosConn.execute(ins.arg(u"NULL"_s).replace(u"1, 1, 1)"_s, u"2, 1, 1)"_s)), PosError);
    const QString lst =
        u"INSERT INTO PanListOff (PclYear, PclMon, PclDay, PclDate, PclComNo, PclChtNo, PclPosNo, PclPsnKey, PclSel)"
        " VALUES (2021, 7, 1, '20210701', %1, 1, 1, 1, 0)"_s;
    PosConn.execute(lst.arg(10));
    EXPECT_THROW(PosConn.execute(lst.arg(11)), PosError);
}

// The race is played in sequence, without threads: the other link creates PanChit2107 first, then
// the creator is called directly, as if its existence test had already answered no.
TEST_P(MonthTablesTest, TerminalsRacingForTheMonthDoNotFail)
{
    openSeparate();
    // Another terminal makes the month's tables on the main database between our tests and
    // our creates.
    Connection other;
    other.open(MainConn.connText(), ShareMode::Separate);
    CreateCatalogueTable(other, u"PanChit"_s, u"PanChit2107"_s);
    EXPECT_NO_THROW(CreatePanChitTable(QString(), 2107, 0));
    // The rest of the month must still be made around the table that the other link created.
    EXPECT_NO_THROW(EnsureMonthTables(2107));
    EXPECT_EQ(LowerTables(MainConn), kMainTables);
}

ZEVPOS_DB_TEST(MonthTablesTest);

// The table catalogue on its own: names, order, widths and the staging tables' layout.
#include "db/schema.h"
#include "db/table_catalogue.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace db;
using namespace Qt::StringLiterals;

namespace {

// Turns the catalogue's C strings into QStrings, so the list comparisons below go by text and
// order and not by pointer.
QStringList Names(std::span<const char* const> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Keeps the order in which the table defines its columns; the staging test relies on that when it
// compares positions. A search in the returned list is case-sensitive, unlike FindColumnDef.
QStringList ColumnNames(const TableDef& t)
{
    QStringList out;
    for (const ColumnDef& c : t.columns)
        out << QString::fromLatin1(c.name);
    return out;
}

}  // namespace

TEST(TableCatalogue, BaseOrderIsTheBuildersOrder)
{
    QStringList macro;
// The list macro applies this to each table name: # turns the name into a string literal, and the
// semicolon inside the body closes each appended statement.
#define ZEVPOS_NAME(name) macro << QStringLiteral(#name);
    ZEVPOS_BASE_TABLES(ZEVPOS_NAME)
#undef ZEVPOS_NAME
    EXPECT_EQ(macro.size(), 72);
    // Compares element by element, so a table that has moved fails here just as a missing one
    // does.
    EXPECT_EQ(Names(BaseTableOrder()), macro);
    for (const QString& name : macro)
        EXPECT_NE(FindTableDef(name), nullptr) << name.toStdString();
}

TEST(TableCatalogue, LookupsAreCaseBlind)
{
    const TableDef* t = FindTableDef(u"gdscode");
    // The fatal form ends the test here, because the next lines dereference the pointer.
    ASSERT_NE(t, nullptr);
    // The definition keeps its own spelling whatever case the lookup used: gdscode finds GdsCode.
    EXPECT_STREQ(t->name, "GdsCode");
    EXPECT_EQ(t->columns.size(), 117u);
    EXPECT_EQ(CharColumnWidth(u"GDSCODE", u"gcdname"), 50);
    EXPECT_EQ(CharColumnWidth(u"GdsName", u"GnaGdsName"), 71);
    EXPECT_EQ(CharColumnWidth(u"BarCode", u"BarBarcode"), 13);   // created BarBarCode
    EXPECT_EQ(CharColumnWidth(u"GdsCode", u"GcdKey"), 0);         // not char
    // An unknown column gives 0 just like a column that is not char, so a width of 0 alone does
    // not tell the two apart.
    EXPECT_EQ(CharColumnWidth(u"GdsCode", u"NoSuchColumn"), 0);
    EXPECT_EQ(FindTableDef(u"NoSuchTable"), nullptr);
}

TEST(TableCatalogue, TypesOfTheOriginalServerAreKept)
{
    struct Case {
        const char16_t* table;
        const char16_t* column;
        SqlType type;
        int width;
        bool notNull;
    };
    // In these rows only Decimal and Char carry a width: for Decimal it is the number of digits,
    // for Char the length. Money, SmallMoney, Bit, Int and Text expect 0.
    const Case cases[] = {
        {u"GdsCode", u"GcdKey", SqlType::Decimal, 10, true},
        {u"GdsCode", u"GcdMech", SqlType::Money, 0, false},
        {u"GdsCode", u"GcdBoxchk", SqlType::Bit, 0, false},
        {u"KeyCode", u"KeyValue", SqlType::Decimal, 5, false},
        {u"MipChit", u"MctIrt1", SqlType::SmallMoney, 0, false},
        {u"ZevRegistry", u"RegText", SqlType::Text, 0, false},
        {u"TemData", u"TemMoneyCnt", SqlType::Int, 0, false},
        {u"TemData", u"TemMoney", SqlType::Money, 0, false},
        {u"TemData", u"TemMnyDps3WrtTime", SqlType::Char, 8, false},
        {u"WatGodsSpeed", u"WcgSText", SqlType::Char, 300, true},
        {u"BdlGodsSpeed", u"BcgSText", SqlType::Char, 300, true},
        {u"PanCard", u"PcdCardNo", SqlType::Char, 40, false},
        {u"PosLogs", u"PlgText1", SqlType::Text, 0, false},
        {u"DlvChit", u"DlvChtNo", SqlType::Int, 0, false},
    };
    for (const Case& c : cases) {
        const TableDef* t = FindTableDef(c.table);
        ASSERT_NE(t, nullptr);
        const ColumnDef* col = FindColumnDef(*t, c.column);
        ASSERT_NE(col, nullptr) << QString::fromUtf16(c.column).toStdString();
        EXPECT_EQ(col->type, c.type) << col->name;
        EXPECT_EQ(col->width, c.width) << col->name;
        EXPECT_EQ(col->notNull, c.notNull) << col->name;
        // Case blindness follows from the type alone: RegText (Text) must have it, GcdKey
        // (Decimal) must not.
        EXPECT_EQ(col->caseBlind, c.type == SqlType::Char || c.type == SqlType::Text) << col->name;
    }
}

TEST(TableCatalogue, StagingTablesAddTheirColumnsOutsideTheKey)
{
    const TableDef* chit = FindTableDef(u"PanChit");
    const TableDef* list = FindTableDef(u"PanList");
    ASSERT_TRUE(chit && list);
    for (const char16_t* name : {u"PanChitOn", u"PanChitOff"}) {
        const TableDef* t = FindTableDef(name);
        ASSERT_NE(t, nullptr);
        QStringList cols = ColumnNames(*t);
        EXPECT_EQ(cols.size(), 46);
        EXPECT_EQ(cols.indexOf(u"PctComNo"), cols.indexOf(u"PctDate") + 1);
        EXPECT_EQ(cols.indexOf(u"PctChtNo"), cols.indexOf(u"PctComNo") + 1);
        // Takes the five columns directly after PctJunsong, so both their order and their place
        // are fixed.
        EXPECT_EQ(cols.mid(cols.indexOf(u"PctJunsong") + 1, 5),
                  (QStringList{u"PctPsnNo"_s, u"PctPsnName"_s, u"PctTrsNo"_s, u"PctTrsName"_s, u"PctSss1"_s}));
        EXPECT_TRUE(FindColumnDef(*t, u"PctComNo")->notNull);
        // PctComNo is NOT NULL and yet stays out of the key: two rows that differ only in it still
        // collide.
        EXPECT_EQ(Names(t->primaryKey), Names(chit->primaryKey));
        // Each column of the base table must also be in the staging table; this loop does not look
        // at its position.
        for (const QString& c : ColumnNames(*chit))
            EXPECT_TRUE(cols.contains(c)) << c.toStdString();
    }
    for (const char16_t* name : {u"PanListOn", u"PanListOff"}) {
        const TableDef* t = FindTableDef(name);
        ASSERT_NE(t, nullptr);
        QStringList cols = ColumnNames(*t);
        EXPECT_EQ(cols.size(), 26);
        // Positions count from 0, so this is the fifth column. It is the one column by which these
        // tables exceed PanList, 26 against 25, and the key below leaves it out.
        EXPECT_EQ(cols.indexOf(u"PclComNo"), 4);
        EXPECT_EQ(Names(t->primaryKey),
                  (QStringList{u"PclYear"_s, u"PclMon"_s, u"PclDay"_s, u"PclDate"_s, u"PclChtNo"_s,
                               u"PclPosNo"_s, u"PclPsnKey"_s, u"PclSel"_s}));
    }
    EXPECT_EQ(FindTableDef(u"PanList")->columns.size(), 25u);
}

TEST(TableCatalogue, KeysStandInTheirColumnsAndAreNotNull)
{
    for (const TableDef& t : AllTableDefs()) {
        for (auto keys : {t.primaryKey, t.unique}) {
            for (const char* k : keys) {
                const ColumnDef* c = FindColumnDef(t, QString::fromLatin1(k));
                ASSERT_NE(c, nullptr) << t.name << "." << k;
                // The loop copies the spans, but a copy still points at the same array, so equal
                // data pointers mean the primary key is in hand. Unique columns are exempt because
                // they may be nullable, as KeyValue in KeyCode is.
                if (keys.data() == t.primaryKey.data()) {
                    EXPECT_TRUE(c->notNull) << t.name << "." << k;
                }
            }
        }
    }
    const TableDef* posLogs = FindTableDef(u"PosLogs");
    EXPECT_EQ(posLogs->primaryKey.size(), 10u);
    // The order of the key columns counts too: TmsTrsKey stands before TmsDay and TmsDate.
    EXPECT_EQ(Names(FindTableDef(u"TrsMast")->primaryKey),
              (QStringList{u"TmsYear"_s, u"TmsMon"_s, u"TmsTrsKey"_s, u"TmsDay"_s, u"TmsDate"_s}));
    // KeyCode is held together by its unique columns alone, which is why the DDL test uses it for
    // the handling of NULL.
    EXPECT_TRUE(FindTableDef(u"KeyCode")->primaryKey.empty());
    EXPECT_EQ(FindTableDef(u"KeyCode")->unique.size(), 4u);
}

TEST(TableCatalogue, DdlCarriesTheCaseBlindTypesAndInlineKeys)
{
    const TableDef* logOn = FindTableDef(u"LogOn");
    const QStringList lite = CreateTableStatements(*logOn, u"LogOn"_s, DbEngine::SQLite);
    // The key is written inside CREATE TABLE, so a table without further indexes needs a single
    // statement.
    ASSERT_EQ(lite.size(), 1);
    EXPECT_TRUE(lite[0].startsWith(u"CREATE TABLE IF NOT EXISTS LogOn (LogID TEXT COLLATE NOCASE NOT NULL, "));
    EXPECT_TRUE(lite[0].contains(u"LogPsnKey NUMERIC(10,0)"));
    EXPECT_TRUE(lite[0].endsWith(u"CONSTRAINT PK_LogOn PRIMARY KEY (LogID))"));

    const QStringList pg = CreateTableStatements(*FindTableDef(u"GdsCode"), u"GdsCode"_s, DbEngine::PostgreSQL);
    // The table comes first and its index second, since the index can only be created on an
    // existing table.
    ASSERT_EQ(pg.size(), 2);
    EXPECT_EQ(pg[1], u"CREATE INDEX IF NOT EXISTS IX_GdsCode_GcdBarcode ON GdsCode (GcdBarcode)");
    // Case blindness comes from the citext type here, where SQLite gets it from COLLATE NOCASE on
    // a TEXT column.
    EXPECT_TRUE(pg[0].contains(u"GcdName citext,"));
    EXPECT_TRUE(pg[0].contains(u"GcdMech NUMERIC(19,4),"));
    EXPECT_TRUE(pg[0].contains(u"CONSTRAINT PK_GdsCode PRIMARY KEY (GcdKey), CONSTRAINT IX_GdsCode UNIQUE (GcdNo))"));

    // A unique constraint over a nullable column treats two NULLs as equal, as the original did.
    const TableDef* keyCode = FindTableDef(u"KeyCode");
    EXPECT_TRUE(CreateTableStatements(*keyCode, u"KeyCode"_s, DbEngine::PostgreSQL)[0].contains(
        u"UNIQUE NULLS NOT DISTINCT (KeySel,KeyNo,KeyValue,KeyGcdKey)"));
    const QStringList liteKey = CreateTableStatements(*keyCode, u"KeyCode"_s, DbEngine::SQLite);
    ASSERT_EQ(liteKey.size(), 2);
    // SQLite counts NULLs as distinct in a unique index, so ifnull puts an empty blob in their
    // place: two rows with equal KeySel, KeyNo and KeyGcdKey and a NULL KeyValue then collide. The
    // blob equals no number, so it cannot clash with a real KeyValue. SQLite allows expressions in
    // an index but not in a table's UNIQUE constraint, hence the second statement.
    EXPECT_EQ(liteKey[1], u"CREATE UNIQUE INDEX IF NOT EXISTS IX_KeyCode ON KeyCode (KeySel,KeyNo,ifnull(KeyValue, x''),KeyGcdKey)");

    // Month tables carry their own name in the constraint.
    EXPECT_TRUE(CreateTableStatements(*FindTableDef(u"PanChit"), u"PanChit2107"_s, DbEngine::SQLite)[0].contains(
        u"CONSTRAINT PK_PanChit2107 PRIMARY KEY (PctYear,PctMon,PctDay,PctDate,PctChtNo)"));
}

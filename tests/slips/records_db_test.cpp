// Slip records against real tables on both engines: every builder's statement runs and the row
// reads back equal to the record; the readers take NULLs as 0 and ""; money-slip numbering and
// the audit writer.
#include "record_dump.h"
#include "support/db_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "slips/audit_records.h"
#include "slips/delivery_record.h"
#include "slips/float_records.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/slip_reader.h"

#include <functional>

using namespace slipstest;

namespace {

// A name as cashiers type them: a single quote, a double quote, a backslash and Hangul.
const QString kTrickyName = QStringLiteral("O'B \"쿼\" \\ 한글");   // 15 bytes in code page 949
// Stands in where a column is too narrow for the long name, so that short text columns are tried
// with quotes, a backslash and a two-byte character too.
const QString kShortTricky = QStringLiteral("A'\"\\가");             // 6 bytes

// Lets the helpers below treat a plain record and a record of lines alike. Which form of each()
// the record has is settled at compile time, and a plain record ignores the line, for which the
// callers pass -1.
template <class R, class F>
void Visit(R& r, int line, F&& f)
{
    if constexpr (requires { R::each(r, f); })
        R::each(r, f);
    else
        R::each(r, line, f);
}

// Fills every field with a value its column takes: whole numbers for int and decimal(n,0)
// columns, four decimals for money, texts within the column's width, the tricky name wherever
// it fits.
template <class R>
void FillFor(R& r, int line, const char* base)
{
    // An ASSERT returns only from the function it stands in. Here that ends the fill, while the
    // one inside the lambda leaves out just that field and the walk goes on.
    const db::TableDef* def = db::FindTableDef(QString::fromLatin1(base));
    ASSERT_NE(def, nullptr) << base;
    int i = 0;
    Visit(r, line, [&](const char* name, auto& v) {
        ++i;
        const db::ColumnDef* col = db::FindColumnDef(*def, QString::fromLatin1(name));
        ASSERT_NE(col, nullptr) << base << "." << name;
        using T = std::remove_reference_t<decltype(v)>;
        // The readers take a number field through the recordset's money read, made for numbers.
        const bool textColumn = col->type == db::SqlType::Char || col->type == db::SqlType::Text;
        if constexpr (!std::is_same_v<T, QString>) {
            EXPECT_FALSE(textColumn) << base << "." << name;
        }
        if constexpr (std::is_same_v<T, int16_t>)
            v = int16_t(i + line);
        else if constexpr (std::is_same_v<T, int32_t>)
            v = 100000 + i + line;
        else if constexpr (std::is_same_v<T, Currency>) {
            // An int or decimal(n,0) column would lose decimals, and the row could then not read
            // back equal to the record.
            const bool whole = col->type == db::SqlType::Int || col->type == db::SqlType::Decimal;
            // Odd fields are positive and even ones negative, so signs are tried as well. Whole
            // columns get 1001 for field 1 and -2 for field 2, money columns 123456790.1234 and
            // -2.0005. The LL is needed because the raw value, ten thousand times the amount, does
            // not fit 32 bits.
            v = whole ? Currency::fromInt(i % 2 ? 1000 + i : -i)
                      : Currency::fromRaw(i % 2 ? (123456789LL + i) * 10000 + 1234 : -(i * 10000 + 5));
        } else {
            const QString n = QLatin1String(name);
            // Widths are compared in code page 949 bytes, in which a Hangul syllable takes two. A
            // Text column has no useful width of its own here and counts as 1000.
            const int width = col->type == db::SqlType::Text ? 1000 : col->width;
            // Dates and times go by the field's name and need a column wide enough. A narrower one
            // falls through to the names or, below 6 bytes, to one digit repeated: field 23 in a
            // column of 3 becomes 333.
            if (n.endsWith(u"Date", Qt::CaseInsensitive) && width >= 8)
                v = QStringLiteral("20210715");
            else if (n.endsWith(u"Time", Qt::CaseInsensitive) && width >= 6)
                v = QStringLiteral("103000");
            else if (width >= Cp949Width(kTrickyName))
                v = kTrickyName;
            else if (width >= Cp949Width(kShortTricky))
                v = kShortTricky;
            else
                v = QStringLiteral("%1").arg(i % 10).repeated(std::max(1, width));
        }
    });
}

// Inserts a record (or one line of it) with bound values, plus the table's other NOT NULL
// columns as 0 or "". With keysOnly, the record's own columns are left NULL unless NOT NULL.
template <class R>
void InsertBound(Connection& conn, const char* base, const QString& table, R& r, int line, bool keysOnly = false)
{
    // Binding the values keeps this insert independent of the builders and their quoting, so a
    // reader can be tested without relying on them.
    const db::TableDef* def = db::FindTableDef(QString::fromLatin1(base));
    QStringList cols, marks;
    SqlArgs args;
    Visit(r, line, [&](const char* name, auto& v) {
        const db::ColumnDef* col = db::FindColumnDef(*def, QString::fromLatin1(name));
        if (keysOnly && !col->notNull)
            return;
        cols << QLatin1String(name);
        marks << QStringLiteral("?");
        using T = std::remove_reference_t<decltype(v)>;
        // The 16-bit and 32-bit fields are widened to int before binding, the other two types are
        // bound as they are.
        if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, Currency>)
            args.emplace_back(v);
        else
            args.emplace_back(int(v));
    });
    // Without these columns the database would refuse the row. Those the record has already
    // supplied are passed over, whatever their case, because an insert may not name a column
    // twice.
    for (const db::ColumnDef& c : def->columns) {
        if (!c.notNull || cols.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            continue;
        cols << QLatin1String(c.name);
        marks << QStringLiteral("?");
        if (c.type == db::SqlType::Char || c.type == db::SqlType::Text)
            args.emplace_back(QStringLiteral("0"));
        else
            args.emplace_back(0);
    }
    conn.execute(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(table, cols.join(u','), marks.join(u',')), args);
}

// Gives each test a fresh database that serves as both the main and the terminal connection, with
// the work date at 15 July 2021. Tables are not made in SetUp: each test creates the ones it needs
// through createTable.
class SlipDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MainConn = conn();
        PosConn = conn();
        WorkDate = {2021, 7, 15};
    }
    void TearDown() override
    {
        // Work date, login and settings are globals, which the next test would otherwise inherit.
        ClearWorkDate();
        ClearLoginUser();
        ClearPosSettings();
        DbTest::TearDown();
    }
    // base names the layout in the catalogue and name the table to create, so PanList can be made
    // as PanList2107.
    void createTable(const char* base, const QString& name)
    {
        for (const QString& s : db::CreateTableStatements(*db::FindTableDef(QString::fromLatin1(base)), name, engine()))
            conn().execute(s);
    }
    Recordset selectAll(const QString& table)
    {
        // Expects exactly one row, so a test that has deleted rows also checks here that a single
        // one is left.
        Recordset rs;
        EXPECT_EQ(RsOpen(conn(), rs, QStringLiteral("Select * From ") + table), 1) << table.toStdString();
        return rs;
    }
};

// One builder: fill its source record, run its statement, read the row back into the reader's
// record and compare with the source.
struct Trip {
    const char* builder;
    const char* base;
    QString table;
    std::function<void()> fill;
    // Building may change the source record, as the money slip's builder does when it sets PmoNo.
    std::function<QString()> build;
    // Has to be called after build, to include a number given there, and before readBack, which
    // may clear the same record.
    std::function<QStringList()> expected;
    std::function<QStringList(const Recordset&)> readBack;
};

template <class R>
Trip RowTrip(const char* builder, const char* base, const QString& table, R& src, std::function<QString()> build,
             R& target, std::function<void(const Recordset&)> reader)
{
    // The source and target are held by reference, so they must outlive the trip. The records
    // passed in are all globals.
    return {builder, base, table, [&src, base] { FillFor(src, -1, base); }, std::move(build),
            [&src] { return Dump(src); },
            [&target, reader](const Recordset& rs) {
                // Emptied first, so a field the reader forgets shows up as its start value and not
                // as a leftover of the fill.
                target = R{};
                reader(rs);
                return Dump(target);
            }};
}

// A line trip also shows that reading line n leaves the lines next to it alone.
template <class R>
Trip LineTrip(const char* builder, const char* base, const QString& table, R& src, int line,
              std::function<QString(int)> build, R& target, std::function<void(const Recordset&, int)> reader)
{
    // Card slots are fewer than goods lines, so the last index depends on the record type.
    const int last = std::is_same_v<R, PanCardSlots> ? kCardSlots - 1 : slips::kLastLine;
    return {builder, base, table, [&src, base, line] { FillFor(src, line, base); }, [build, line] { return build(line); },
            [&src, line] { return DumpLine(src, line); },
            [&target, reader, line, last](const Recordset& rs) {
                target = R{};
                // The line before is filled and the line after stays empty, so both a stray write
                // and a stray clearing are noticed. This needs a line of at least 1, as line - 1
                // is used as an index.
                FillLine(target, line - 1);
                const QStringList before = DumpLine(target, line - 1);
                reader(rs, line);
                EXPECT_EQ(DumpLine(target, line - 1), before);
                // The last line has no line after it to compare.
                if (line < last) {
                    EXPECT_EQ(DumpLine(target, line + 1), DumpLine(R{}, line + 1));
                }
                return DumpLine(target, line);
            }};
}

template <class R>
std::function<void(const Recordset&)> Reads(R& target)
{
    // Wraps the general ReadRow as a reader for the records that have no named reader in the trips
    // below.
    return [&target](const Recordset& rs) { slips::ReadRow(rs, target); };
}

InitGumRow initGumBack;
InitGumLogRow initGumLogBack;
TemChitRow temChitBack;
TemDetailRow temDetailBack;
TemInitGumRow temInitGumBack;

using DbFn = QString (*)();

TEST_P(SlipDbTest, EveryBuilderRoundTrips)
{
    // Records whose name ends in TRec are read back into their counterpart without the T, so the
    // two must have the same field names in the same order for the dumps to match. Money slips
    // take the month as a number: 106 goes to PanMoney0106 with its leading zero, and 0 to the
    // plain PanMoney.
    const std::vector<Trip> trips = {
        RowTrip("gsPanListInsSql", "PanList", QStringLiteral("PanList2107"), PanListRec, gsPanListInsSql, PanListRec, ReadPanListRec),
        RowTrip("gsPanListTInsSql", "PanListT", QStringLiteral("PanListT2107"), PanListTRec, gsPanListTInsSql, PanListRec, ReadPanListRec),
        LineTrip("gsPanCardInsSql", "PanCard", QStringLiteral("PanCard2107"), PanCardRec, 3, gsPanCardInsSql, PanCardRec, ReadPanCardRec),
        LineTrip("gsPanCardTInsSql", "PanCardT", QStringLiteral("PanCardT2107"), PanCardTRec, 4, gsPanCardTInsSql, PanCardRec, ReadPanCardRec),
        RowTrip("gsWatChitTInsSql", "WatChitT", QStringLiteral("WatChitT"), WatChitTRec, gsWatChitTInsSql, WatChitRec, ReadWatChitRec),
        LineTrip("gsWatGodsTInsSql", "WatGodsT", QStringLiteral("WatGodsT"), WatGodsTRec, 7, gsWatGodsTInsSql, WatGodsRec, ReadWatGodsRec),
        LineTrip("gsWatGodsTSpeedInsSql", "WatGodsTSpeed", QStringLiteral("WatGodsTSpeed"), WatGodsTSpeedRec, 150, gsWatGodsTSpeedInsSql,
                 WatGodsSpeedRec, ReadWatGodsSpeedRec),
        RowTrip("gsBdlChitInsSql", "BdlChit", QStringLiteral("BdlChit"), BdlChitRec, gsBdlChitInsSql, BdlChitRec, ReadBdlChitRec),
        LineTrip("gsBdlGodsInsSql", "BdlGods", QStringLiteral("BdlGods"), BdlGodsRec, 1, gsBdlGodsInsSql, BdlGodsRec, ReadBdlGodsRec),
        LineTrip("gsBdlGodsSpeedInsSql", "BdlGodsSpeed", QStringLiteral("BdlGodsSpeed"), BdlGodsSpeedRec, 12, gsBdlGodsSpeedInsSql,
                 BdlGodsSpeedRec, ReadBdlGodsSpeedRec),
        RowTrip("gsInitGumInsSql", "InitGum", QStringLiteral("InitGum"), InitGumRec, gsInitGumInsSql, initGumBack, Reads(initGumBack)),
        RowTrip("gsInitGumLogInsSql", "InitGumLog", QStringLiteral("InitGumLog"), InitGumLogRec, gsInitGumLogInsSql, initGumLogBack,
                Reads(initGumLogBack)),
        RowTrip("gsTemChitInsSql", "TemChit", QStringLiteral("TemChit"), TemChitRec, gsTemChitInsSql, temChitBack, Reads(temChitBack)),
        RowTrip("gsTemDetailInsSql", "TemDetail", QStringLiteral("TemDetail"), TemDetailRec, gsTemDetailInsSql, temDetailBack,
                Reads(temDetailBack)),
        RowTrip("gsTemInitGumInsSql", "TemInitGum", QStringLiteral("TemInitGum"), TemInitGumRec, gsTemInitGumInsSql, temInitGumBack,
                Reads(temInitGumBack)),
        RowTrip("gsPosLogsInsSql", "PosLogs", QStringLiteral("PosLogs2107"), PosLogsRec, [] { return gsPosLogsInsSql(2107); },
                PosLogsRec, ReadPosLogsRec),
        RowTrip("gsPanMoneyInsSql", "PanMoney", QStringLiteral("PanMoney0106"), PanMoneyRec, [] { return gsPanMoneyInsSql(106); },
                PanMoneyRec, ReadPanMoneyRec),
        RowTrip("gsPanMoneyInsSql(0)", "PanMoney", QStringLiteral("PanMoney"), PanMoneyRec, [] { return gsPanMoneyInsSql(0); },
                PanMoneyRec, ReadPanMoneyRec),
    };
    EnsureMonthTables(2107);
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.builder);
        // The table must be there before build runs, because the money slip's builder looks up the
        // highest number in it.
        createTable(t.base, t.table);
        t.fill();
        const QString sql = t.build();
        ASSERT_NO_THROW(conn().execute(sql)) << sql.toStdString();
        // Dumped before the read, since source and target are often the same record and readBack
        // empties it.
        const QStringList expected = t.expected();
        Recordset rs = selectAll(t.table);
        EXPECT_EQ(t.readBack(rs), expected);
    }
    // The money slip was numbered: the first of its date is 1.
    EXPECT_EQ(PanMoneyRec.PmoNo, 1);
}

// Readers of records whose inserts are written elsewhere: a full row reads back equal, a row
// of NULLs (only the NOT NULL columns set) reads as 0 and "".
TEST_P(SlipDbTest, ReadersTakeEveryColumnAndNulls)
{
    struct Reader {
        const char* base;
        std::function<void(const Recordset&)> read;
        // Fills the record as well as the table, so the reader starts from a full record and must
        // overwrite every field.
        std::function<void(Connection&, bool keysOnly)> insert;
        std::function<QStringList()> dump;
        std::function<QStringList()> dumpEmpty;
    };
    auto row = [](const char* base, auto& rec, std::function<void(const Recordset&)> read) {
        using R = std::remove_reference_t<decltype(rec)>;
        // The record is captured by reference and the same global is what the reader writes to, so
        // dump shows the inserted values before the read and the read ones after it.
        return Reader{base, std::move(read),
                      [&rec, base](Connection& c, bool keysOnly) {
                          FillFor(rec, -1, base);
                          InsertBound(c, base, QLatin1String(base), rec, -1, keysOnly);
                      },
                      [&rec] { return Dump(rec); }, [] { return Dump(R{}); }};
    };
    auto lines = [](const char* base, auto& rec, std::function<void(const Recordset&, int32_t)> read) {
        using R = std::remove_reference_t<decltype(rec)>;
        return Reader{base, [read](const Recordset& rs) { read(rs, 9); },
                      [&rec, base](Connection& c, bool keysOnly) {
                          FillFor(rec, 9, base);
                          InsertBound(c, base, QLatin1String(base), rec, 9, keysOnly);
                      },
                      [&rec] { return DumpLine(rec, 9); }, [] { return DumpLine(R{}, 9); }};
    };
    PosSettings = {};
    const std::vector<Reader> readers = {
        row("PanChit", PanChitRec, ReadPanChitRec),
        row("PanChitT", PanChitTRec, ReadPanChitTRec),
        lines("PanGods", PanGodsRec, ReadPanGodsRec),
        row("DlvChit", DlvChitRec, ReadDlvChitRec),
        row("CstCode", CurrentCstRec, ReadCurrentCstRec),
        row("TemData", TemDataRec, ReadTemDataRec),
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.base);
        createTable(r.base, QLatin1String(r.base));
        // Both rounds start from a filled record. In the NULL round a reader that simply skipped
        // NULLs would leave the old values standing and fail the comparison.
        for (bool keysOnly : {false, true}) {
            conn().execute(QStringLiteral("Delete From ") + QLatin1String(r.base));
            r.insert(conn(), keysOnly);
            // Taken between insert and read, while the record still holds what was meant for the
            // row.
            QStringList expected = r.dump();
            if (keysOnly) {
                // Only the NOT NULL columns keep their values; every other field reads as empty.
                const db::TableDef* def = db::FindTableDef(QString::fromLatin1(r.base));
                const QStringList empty = r.dumpEmpty();
                // Both lists come from the same field walk, so position i is the same field in
                // each. The name is the part before the first equals sign.
                for (int i = 0; i < expected.size(); ++i) {
                    const QString name = expected[i].section(u'=', 0, 0);
                    if (!db::FindColumnDef(*def, name)->notNull)
                        expected[i] = empty[i];
                }
            }
            Recordset rs = selectAll(QLatin1String(r.base));
            r.read(rs);
            EXPECT_EQ(r.dump(), expected) << (keysOnly ? "NULL row" : "full row");
        }
    }
}

TEST_P(SlipDbTest, ReaderTrimsPaddingAndFailsOnMissingColumn)
{
    createTable("WatGodsTSpeed", QStringLiteral("WatGodsTSpeed"));
    // The text is bound as abc and 297 spaces, 300 characters in all, the way a fixed-width column
    // would give it back.
    conn().execute(QStringLiteral("Insert Into WatGodsTSpeed(WcgSYear,WcgSMon,WcgSDay,WcgSDate,WcgSChtNo,WcgSSeqNo,WcgSText) "
                                  "Values(2021,7,15,'20210715',1,1,?)"),
                   {QStringLiteral("abc") + QString(297, QLatin1Char(' '))});
    Recordset rs = selectAll(QStringLiteral("WatGodsTSpeed"));
    ReadWatGodsSpeedRec(rs, 1);
    EXPECT_EQ(WatGodsSpeedRec.WcgSText[1], QStringLiteral("abc"));

    // A row without one of the columns: the fields before it are read, the later ones kept.
    ClearPanListRec();
    // A mark in a late field: it survives only if the reader stops at the first missing column and
    // does not clear the record first.
    PanListRec.PclSss5 = 9;
    RsOpen(conn(), rs, QStringLiteral("Select 2021 as PclYear, 7 as PclMon"));
    EXPECT_THROW(ReadPanListRec(rs), PosError);
    EXPECT_EQ(PanListRec.PclMon, 7);
    EXPECT_EQ(PanListRec.PclSss5, 9);
    // A number too wide for a 16-bit field.
    RsOpen(conn(), rs, QStringLiteral("Select 70000 as PclYear"));
    // 70000 is above 32767, and the reader has to throw rather than store a wrapped number.
    EXPECT_THROW(ReadPanListRec(rs), PosError);
}

TEST_P(SlipDbTest, GoodsBonusMarkFollowsTheStoreSetting)
{
    createTable("GdsCode", QStringLiteral("GdsCode"));
    createTable("ZevRegistry", QStringLiteral("ZevRegistry"));
    FillFor(GdsCodeRec, -1, "GdsCode");
    GdsCodeRec.GcdSss5 = 3;
    InsertBound(conn(), "GdsCode", QStringLiteral("GdsCode"), GdsCodeRec, -1);
    // A copy is needed because every round clears and reads the record again.
    const GdsCodeRow stored = GdsCodeRec;
    // -1 stands for no registry row at all. Only a setting of 1 lets the goods' own mark of 3
    // through; with a missing row, 0 or 2 it reads as 0.
    for (const auto& [setting, expected] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 3}, {2, 0}, {0, 0}}) {
        SCOPED_TRACE(setting);
        conn().execute(QStringLiteral("Delete From ZevRegistry"));
        if (setting >= 0)
            conn().execute(QStringLiteral("Insert Into ZevRegistry(regKey, regInt) Values('PosGdsBnsPoint', ?)"), {setting});
        ClearGdsCodeRec();
        Recordset rs = selectAll(QStringLiteral("GdsCode"));
        ReadGdsCodeRec(rs);
        EXPECT_EQ(GdsCodeRec.GcdSss5, expected);
        // Puts the stored mark back once it has been checked, so the comparison of the whole
        // record shows that no other field depends on the setting.
        GdsCodeRec.GcdSss5 = stored.GcdSss5;
        EXPECT_EQ(Dump(GdsCodeRec), Dump(stored));
    }
}

TEST_P(SlipDbTest, CustomerTotalsUpdateStoresTheNameAsTyped)
{
    createTable("CstCode", QStringLiteral("CstCode"));
    FillFor(CurrentCstRec, -1, "CstCode");
    CurrentCstRec.CcdKey = Currency::fromInt(1234);
    InsertBound(conn(), "CstCode", QStringLiteral("CstCode"), CurrentCstRec, -1);
    // These four values change after the row was inserted, so they can reach the table only
    // through the update statement. The quote in the middle of the text would break a statement
    // that did not escape it.
    CurrentCstRec.CcdLpdate = QStringLiteral("2021'07");
    CurrentCstRec.CcdTcnt = Currency::fromInt(12);
    CurrentCstRec.CcdTvelda = *Currency::fromDecimalText(u"150000.25");
    CurrentCstRec.CcdJumsu = Currency::fromInt(-450);
    conn().execute(gsCstCodeUptSql());
    // The whole record is compared, so the update must also leave the columns it does not set as
    // they were inserted.
    const QStringList expected = Dump(CurrentCstRec);
    ClearCurrentCstRec();
    Recordset rs = selectAll(QStringLiteral("CstCode"));
    ReadCurrentCstRec(rs);
    EXPECT_EQ(Dump(CurrentCstRec), expected);
    EXPECT_EQ(CurrentCstRec.CcdName, kTrickyName);
}

TEST_P(SlipDbTest, DeleteStatementsRemoveOnlyTheirRows)
{
    createTable("PanList", QStringLiteral("PanList2107"));
    // Slip 15 has rows from two terminals and with two values of PclSel. Both must go, as the
    // select below expects slip 16 alone, so the delete may not narrow by either field.
    for (auto [chtNo, posNo, sel] : std::vector<std::tuple<int, int, int>>{{15, 1, 0}, {15, 2, 1}, {16, 1, 0}}) {
        PanListRec = {};
        PanListRec.PclYear = 2021;
        PanListRec.PclMon = 7;
        PanListRec.PclDay = 5;
        PanListRec.PclDate = QStringLiteral("20210705");
        PanListRec.PclChtNo = chtNo;
        PanListRec.PclPosNo = int16_t(posNo);
        PanListRec.PclSel = int16_t(sel);
        conn().execute(gsPanListInsSql());
    }
    // The delete takes its date and slip number from the sale header, not from PanListRec, which
    // still holds slip 16 at this point.
    PanChitRec.PctDate = QStringLiteral("20210705");
    PanChitRec.PctChtNo = 15;
    conn().execute(gsPanListDelSql());
    Recordset rs = selectAll(QStringLiteral("PanList2107"));
    EXPECT_EQ(rs.getInt(QStringLiteral("PclChtNo")), 16);

    createTable("InitGum", QStringLiteral("InitGum"));
    // Two terminals with the same cashier: the delete goes by the terminal number from the
    // settings and the cashier logged in, so terminal 3 keeps its row.
    for (int pos : {2, 3}) {
        InitGumRec = {};
        InitGumRec.IntPosNo = int16_t(pos);
        InitGumRec.IntPsnKey = Currency::fromInt(15);
        conn().execute(gsInitGumInsSql());
    }
    PosSettings.giSetPosNo = 2;
    LoginUser.LogPsnKey = Currency::fromInt(15);
    conn().execute(gsInitGumDelSql());
    rs = selectAll(QStringLiteral("InitGum"));
    EXPECT_EQ(rs.getInt(QStringLiteral("IntPosNo")), 3);
}

TEST_P(SlipDbTest, MoneySlipNumbering)
{
    createTable("PanMoney", QStringLiteral("PanMoney2107"));
    // Plays another terminal: it inserts through a record of its own, so PanMoneyRec and the
    // number in it stay untouched.
    auto store = [&](int no, const char* date = "20210715") {
        PanMoneyRow other{};
        other.PmoYear = 2021;
        other.PmoMon = 7;
        other.PmoDay = 15;
        other.PmoDate = QString::fromLatin1(date);
        other.PmoNo = no;
        InsertBound(conn(), "PanMoney", QStringLiteral("PanMoney2107"), other, -1);
    };
    ClearPanMoneyRec();
    PanMoneyRec.PmoDate = QStringLiteral("20210715");
    // Numbers count within the work date only.
    store(9, "20210714");
    // Called only for the number it puts into PanMoneyRec; the statement it returns is not run.
    // The 9 stored under the 14th does not count for the 15th, so the result is 1 and not 10.
    gsPanMoneyInsSql(2107);
    EXPECT_EQ(PanMoneyRec.PmoNo, 1);
    for (int no : {1, 2, 3})
        store(no);
    gsPanMoneyInsSql(2107);
    // 1, 2 and 3 are stored for the date, so the next is 4.
    EXPECT_EQ(PanMoneyRec.PmoNo, 4);

    // Another terminal stores number 4 between our lookup and our insert: the insert takes 5,
    // and the caller's transaction goes on.
    PanMoneyRec.PmoYear = 2021;
    PanMoneyRec.PmoMon = 7;
    PanMoneyRec.PmoDay = 15;
    PanMoneyRec.PmoCmitNo = QStringLiteral("12345678");
    // The clash happens inside an open transaction, where a refused insert must not spoil the
    // caller's other work.
    conn().beginTrans();
    int clashes = 0;
    // The callback runs between the lookup and the insert of each attempt. On the first it stores
    // 4 itself, so our 4 is refused; on the second it does nothing and 5 goes in.
    PanMoneyInsert(conn(), 2107, [&] {
        if (clashes++ == 0)
            store(PanMoneyRec.PmoNo);
    });
    conn().commitTrans();
    // Two calls mean one refused attempt and one that succeeded.
    EXPECT_EQ(clashes, 2);
    EXPECT_EQ(PanMoneyRec.PmoNo, 5);
    Recordset rs;
    // Numbers 1 to 3, the other terminal's 4 and our 5.
    EXPECT_EQ(RsOpen(conn(), rs, QStringLiteral("Select PmoNo, PmoCmitNo From PanMoney2107 Where PmoDate='20210715' Order By PmoNo")), 5);
    rs.moveLast();
    EXPECT_EQ(rs.getInt(0), 5);
    EXPECT_EQ(rs.getText(1), QStringLiteral("12345678"));

    // Any other failure reaches the caller.
    EXPECT_THROW(PanMoneyInsert(conn(), 2108), PosError);
}

TEST_P(SlipDbTest, AuditWriterNumbersRowsWithinTheSameSecond)
{
    createTable("PosLogs", QStringLiteral("PosLogs2108"));
    // After midnight on the last day of July, with the work date still on the 31st: the row goes
    // into August's table and keeps the work date.
    services.clock.set(QDateTime(QDate(2021, 8, 1), QTime(0, 0, 5)));
    WorkDate = {2021, 7, 31};
    PosSettings.giSetPosNo = 3;
    LoginUser.LogPsnKey = Currency::fromInt(15);
    // The setting is text, and the rows carry it as the number 42 in PlgChtNo.
    SaveSetting(QStringLiteral("goSetBFChtNo"), QStringLiteral("42"));

    // The clock stands still, so all three rows fall in the same second and only PlgNo and PlgSeq
    // tell them apart. The second row under 1 gets sequence 2, while the row under 2 starts at 1
    // again.
    WritePosLog(1, kLogCustomerSet, kTrickyName);
    WritePosLog(1, kLogCustomerSet, QStringLiteral("2"));
    WritePosLog(2, kLogLineDeleted);
    Recordset rs;
    // Sorted, the rows are 1/1, 1/2 and 2/1, the order in which the checks below step through
    // them.
    ASSERT_EQ(RsOpen(conn(), rs, QStringLiteral("Select * From PosLogs2108 Order By PlgNo, PlgSeq")), 3);
    ReadPosLogsRec(rs);
    EXPECT_EQ(Dump(PosLogsRec), (QStringList{
        u"PlgYear=2021"_qs, u"PlgMon=8"_qs, u"PlgDay=1"_qs, u"PlgDate=20210801"_qs, u"PlgChtNo=42"_qs, u"PlgTime=000005"_qs,
        u"PlgNo=1"_qs, u"PlgSeq=1"_qs, u"PlgPosNo=3"_qs, u"PlgPsnKey=15"_qs, u"PlgSel=101"_qs, u"PlgText1="_qs + kTrickyName,
        u"PlgText2="_qs, u"PlgText3="_qs, u"PlgSetDate=20210731"_qs, u"PlgSss1=0"_qs, u"PlgSss2=0"_qs, u"PlgSss3=0"_qs,
        u"PlgSss4=0"_qs, u"PlgSss5=0"_qs}));
    rs.moveNext();
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSeq")), 2);
    rs.moveNext();
    EXPECT_EQ(rs.getInt(QStringLiteral("PlgSeq")), 1);

    // The login and tender windows' writers start a key at 0; without a slip number stored, 0.
    SaveSetting(QStringLiteral("goSetBFChtNo"), QString());
    // The last argument is the first sequence number to use, so the second identical call finds 0
    // taken and gets 1.
    WritePosLog(1, kLogLogin, {}, {}, {}, 0);
    WritePosLog(1, kLogLogin, {}, {}, {}, 0);
    ASSERT_EQ(RsOpen(conn(), rs, QStringLiteral("Select PlgSeq From PosLogs2108 Where PlgChtNo=0 Order By PlgSeq")), 2);
    EXPECT_EQ(rs.getInt(0), 0);
    rs.moveNext();
    EXPECT_EQ(rs.getInt(0), 1);
}

ZEVPOS_DB_TEST(SlipDbTest);

} // namespace

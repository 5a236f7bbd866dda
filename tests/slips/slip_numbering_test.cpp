// Sequential slip numbers per date and range, and numbers from the clock made free.
#include "writer_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/month_tables.h"
#include "db/table_catalogue.h"
#include "slips/clock_numbers.h"
#include "slips/net_carry.h"
#include "slips/row_identity.h"
#include "slips/sale_id.h"
#include "slips/sale_records.h"
#include "slips/slip_numbering.h"

using namespace writertest;

namespace {

class SlipNumberingTest : public WriterTest {
protected:
    void AddChit(Connection& conn, const QString& table, const QString& date, int no, int day = 15)
    {
        InsertRow(conn, table, QStringLiteral("PanChit"),
                  {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), day},
                   {QStringLiteral("PctDate"), date}, {QStringLiteral("PctChtNo"), no}});
    }
};

TEST_P(SlipNumberingTest, SaleNumbersPerDateAndRange)
{
    const QString day = QStringLiteral("20210715");
    PanChitRec.PctOiSang = {};
    EXPECT_EQ(NextPanChtNo(day, 0, 2107), 1);
    PanChitRec.PctOiSang = Currency::fromInt(1);
    EXPECT_EQ(NextPanChtNo(day, 0, 2107), 20001);

    for (int n = 1; n <= 57; ++n)
        AddChit(MainConn, QStringLiteral("PanChit2107"), day, n);
    for (int n = 20001; n <= 20003; ++n)
        AddChit(MainConn, QStringLiteral("PanChit2107"), day, n);
    AddChit(MainConn, QStringLiteral("PanChit2107"), QStringLiteral("20210716"), 400, 16);   // another date

    PanChitRec.PctOiSang = {};
    EXPECT_EQ(NextPanChtNo(day, 0, 2107), 58);
    PanChitRec.PctOiSang = Currency::fromInt(-3);
    EXPECT_EQ(NextPanChtNo(day, 0, 2107), 20004);
    PanChitRec.PctOiSang = {};
    EXPECT_EQ(NextPanChtNo(QStringLiteral("20210716"), 0, 2107), 401);
    EXPECT_EQ(NextPanChtNo(QStringLiteral("20210717"), 0, 2107), 1);

    // Selector 1 counts the terminal's own copies; offline both name one database.
    AddChit(PosConn, QStringLiteral("PanChitT2107"), day, 9);
    EXPECT_EQ(NextPanChtNo(day, 1, 2107), 10);

    // The month code names the table: 501 is PanChit0501.
    EnsureMonthTables(501);
    AddChit(MainConn, QStringLiteral("PanChit0501"), day, 3);
    EXPECT_EQ(NextPanChtNo(day, 0, 501), 4);
    // A quote in the date text is only a date that matches nothing.
    EXPECT_EQ(NextPanChtNo(QStringLiteral("2021'0715"), 0, 2107), 1);
}

TEST_P(SlipNumberingTest, HoldNumbersPerDate)
{
    const QString day = QStringLiteral("20210715");
    EXPECT_EQ(NextWatChtNo(day, 1), 1);
    EXPECT_EQ(NextBdlChtNo(day), 1);
    InsertRow(PosConn, QStringLiteral("WatChitT"), QStringLiteral("WatChitT"),
              {{QStringLiteral("WctDate"), day}, {QStringLiteral("WctChtNo"), 41}});
    InsertRow(PosConn, QStringLiteral("BdlChit"), QStringLiteral("BdlChit"),
              {{QStringLiteral("BctDate"), day}, {QStringLiteral("BctChtNo"), 7}});
    InsertRow(MainConn, QStringLiteral("WatChit"), QStringLiteral("WatChit"),
              {{QStringLiteral("WctDate"), day}, {QStringLiteral("WctChtNo"), 90}});
    EXPECT_EQ(NextWatChtNo(day, 1), 41 + 1);
    EXPECT_EQ(NextWatChtNo(day, 0), 91);
    EXPECT_EQ(NextBdlChtNo(day), 8);
    EXPECT_EQ(NextBdlChtNo(QStringLiteral("20210716")), 1);
}

TEST_P(SlipNumberingTest, ClockNumbersAreMadeFree)
{
    const QDate d(2021, 7, 15);
    const auto run = [](int from, int count) {
        std::vector<int> r;
        for (int n = from; n < from + count; ++n)
            r.push_back(n);
        return r;
    };
    struct Case {
        QTime now;
        int16_t posNo;
        std::vector<int> taken;
        int16_t kind;
        int expect;
        std::vector<int> otherDay = {};
    };
    std::vector<int> fullMinute = run(90590, 10);
    std::vector<int> fullAndNext = run(90590, 12);
    std::vector<int> gap = {90530, 90531, 90533};
    const Case cases[] = {
        {QTime(9, 5), 3, {}, 0, 90530},
        {QTime(9, 5), 3, {90530, 90531}, 1, 90532},
        {QTime(0, 15), 12, {}, 0, 241520},   // hour 0 counts as 24, only the last digit of 12
        {QTime(9, 5, 59), 9, fullMinute, 1, 90600},   // the minute full: on into the next minute's numbers
        {QTime(9, 5, 59), 9, fullAndNext, 2, 90602},
        {QTime(9, 5), 3, {90530}, 2, 90531},
        {QTime(9, 5), 3, gap, 1, 90532},                  // the first gap, not after the highest
        {QTime(9, 5), 3, {90531, 90532}, 1, 90530},       // free itself, numbers above taken
        {QTime(9, 5), 3, {90529}, 2, 90530},              // a number below does not count
        {QTime(9, 5), 3, {}, 1, 90530, {90530, 90531}},   // nor another day's
        {QTime(23, 59, 59), 9, run(235990, 10), 1, 236000},   // the day's last minute full
        {QTime(0, 0), 1, run(240010, 300), 2, 240310},        // after midnight, 300 slips in one minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        MainConn.execute(QStringLiteral("DELETE FROM PanChit2107"));
        PosConn.execute(QStringLiteral("DELETE FROM PanChitT2107"));
        Connection& conn = c.kind == 2 ? PosConn : MainConn;
        const QString table = c.kind == 2 ? QStringLiteral("PanChitT2107") : QStringLiteral("PanChit2107");
        conn.beginTrans();
        for (int n : c.taken)
            AddChit(conn, table, QStringLiteral("20210715"), n);
        for (int n : c.otherDay)
            AddChit(conn, table, QStringLiteral("20210716"), n, 16);
        conn.commitTrans();
        services.clock.set(QDateTime(d, c.now));
        PosSettings.giSetPosNo = c.posNo;
        // One statement however many numbers of the minute are taken.
        CountStatements queries(table);
        EXPECT_EQ(MakeTimeChtNo(c.kind), c.expect);
        EXPECT_EQ(queries.count(), c.kind == 0 ? 0 : 1);
    }
    EXPECT_EQ(NowParts.Hour, 24);
    // A number the copies do not hold comes back after a single query.
    CountStatements queries(QStringLiteral("PanChitT2107"));
    EXPECT_EQ(FindFreePanChitTNo(777), 777);
    EXPECT_EQ(queries.count(), 1);
}

TEST_P(SlipNumberingTest, FirstFreeNumberAfterAWrap)
{
    for (int n : {1, 2, 4, 999999})
        AddChit(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("20210715"), n);
    auto free = [](int from) {
        return FirstFreeChtNo(PosConn, QStringLiteral("PanChitT2107"), QStringLiteral("PctDate"), QStringLiteral("PctChtNo"),
                              QStringLiteral("20210715"), from);
    };
    EXPECT_EQ(free(1), 3);
    EXPECT_EQ(free(4), 5);
    EXPECT_EQ(free(999999), 1000000);
}

// A failed query reaches the caller.
TEST_P(SlipNumberingTest, MissingMonthTableRaises)
{
    EXPECT_THROW(NextPanChtNo(QStringLiteral("20210715"), 0, 1312), PosError);
    WorkDate = {2013, 12, 1};
    EXPECT_THROW(FindFreePanChitNo(1), PosError);
}

// The reads of the tables a day fills (its slips, an upload's, the ids and carries beside them) read
// a table at most once, and are planned by the server for the tables as they stand at each run.
// The free numbers' joins, planned while the month's table was empty or not yet measured, read the
// whole day once for each number they stepped over: seconds a slip by a few thousand slips.
TEST_P(SlipNumberingTest, ReadsOfTheDaysTablesReadThemOnceAndArePlannedForThemAsTheyStand)
{
    if (MainConn.engine() != DbEngine::PostgreSQL)
        GTEST_SKIP() << "SQLite plans each statement by its indexes, not by the table's size";
    const QString day = QStringLiteral("20210715");
    const QString chit = QStringLiteral("PanChit2107");
    const struct {
        const char* name;
        std::function<int()> read;   // the number it gives, or 0
    } reads[] = {
        {"the next sale number",
         [&] {
             PanChitRec.PctOiSang = {};
             return NextPanChtNo(day, 0, 2107);
         }},
        {"the first free number", [&] { return FirstFreeChtNo(MainConn, chit, QStringLiteral("PctDate"), QStringLiteral("PctChtNo"), day, 1); }},
        {"the upload's free number",
         [&] {
             return int(upload::FreeNumber(MainConn, chit, QStringLiteral("PctChtNo"),
                                           QStringLiteral("PctYear=? AND PctMon=? AND PctDay=? AND PctDate=? AND PctChtNo=?"),
                                           {2021, 7, 15, day}, 1));
         }},
        {"a sale on main by its id", [&] { return SaleOnMain(MainConn, QStringLiteral("no such sale")) ? 1 : 0; }},
        {"a note's carrier",
         [&] { return FindNoteCarrier(MainConn, NoteKey{3, day, 1, QStringLiteral("no such note"), {}, {}}).found == NoteCarrier::Found::Carried ? 1 : 0; }},
    };
    // The morning's first sales, on the month's empty table.
    for (int run = 0; run < 8; ++run)
        for (const auto& r : reads)
            r.read();
    // The day's 5,000 slips: one made as the writer makes it, the rest its copies numbered on.
    AddChit(MainConn, chit, day, 1);
    QStringList columns, values;
    for (const db::ColumnDef& c : db::FindTableDef(u"PanChit")->columns) {
        columns << QLatin1String(c.name);
        values << (QLatin1String(c.name).compare(QLatin1String("PctChtNo"), Qt::CaseInsensitive) == 0 ? QStringLiteral("g")
                                                                                                    : QLatin1String(c.name));
    }
    MainConn.execute(QStringLiteral("INSERT INTO PanChit2107 (%1) SELECT %2 FROM PanChit2107, generate_series(2, 5000) g")
                         .arg(columns.join(u','), values.join(u',')));
    // What the server read for it: the day's table once at most, never once per row (on a table
    // not yet measured a planner may take it for empty).
    const auto entriesRead = [] {
        MainConn.query(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        return MainConn
            .query(QStringLiteral("SELECT coalesce(sum(idx_tup_read), 0) FROM pg_stat_user_indexes WHERE relname='panchit2107'"))
            .getInt64(0) + MainConn
            .query(QStringLiteral("SELECT coalesce(sum(seq_tup_read), 0) FROM pg_stat_user_tables WHERE relname='panchit2107'"))
            .getInt64(0);
    };
    const int expected[] = {5001, 5001, 5001, 0, 0};
    for (std::size_t i = 0; i < std::size(reads); ++i) {
        const qint64 before = entriesRead();
        EXPECT_EQ(reads[i].read(), expected[i]) << reads[i].name;
        EXPECT_LE(entriesRead() - before, 2 * 5000) << reads[i].name;
    }
    QStringList generic;
    for (Recordset rs = MainConn.query(QStringLiteral("SELECT statement FROM pg_prepared_statements WHERE generic_plans > 0"));
         !rs.eof(); rs.moveNext())
        generic << rs.getText(0).simplified().left(90);
    EXPECT_TRUE(generic.isEmpty()) << "run on a plan kept from the empty tables: " << generic.join(QStringLiteral(" | ")).toStdString();
}

ZEVPOS_WRITER_TEST(SlipNumberingTest);

} // namespace

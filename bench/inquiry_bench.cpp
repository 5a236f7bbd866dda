// The look-back windows of the sales screen opened on a busy day.
// Sales search: frmPanSerch opened (cashier lookup, the expanded list's one statement, the grid
// filled, the totals) on a day of 2,000 slips of one cashier with ten goods lines each (20,000
// lines) among 6,000 slips of other days, on the main database (PostgreSQL, and SQLite as offline).
// Beside it, in the same loop, the bare baseline: the same union prepared once on the bare driver,
// run with the same bound values and every row read. ratio_to_bare is the window's time over it.
// Totals by cashier and hour: frmHabGum opened on the terminal's SQLite file with 60,000 open
// slips over the three month tables it reads; the bare baseline is one prepared SUM per table.
#include "bench_db.h"
#include "bench_end.h"
#include "sale_bench_dbs.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "inquiry/frm_hab_gum.h"
#include "inquiry/frm_pan_serch.h"
#include "support/isolated_dirs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Slip numbers 0 to 1,999 of the series fall on the searched day and the next 6,000 on other days,
// so PanChit2107 gets 8,000 slips and PanGods2107 80,000 lines. The row check in BM_PanSerchOpen
// is worked out from these constants, so it follows when they change.
constexpr int kDaySlips = 2000;
constexpr int kOtherSlips = 6000;
constexpr int kSlipLines = 10;
constexpr int kLocalSlipsPerMonth = 20000;

// Runs one set statement over the numbers 0 to last, both included, so last = 899 gives 900 rows.
// The statement must select FROM s and must not open with a WITH of its own.
void RunSeries(Connection& c, int last, QString sql)
{
    // The bound is filled into the prefix before it is joined on, so the % operators in the
    // caller's SQL are not taken for place markers here.
    sql.prepend(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<%1) ").arg(last));
    c.execute(sql);
}

// One filled database for an engine, on which the global PosConn and MainConn are opened. Both
// windows and both bare selects read through those globals, so the store built last is the one
// they work on.
struct InquiryDb : BenchDb {
    // Set only once everything is filled; it stays false when there is no connection text, and
    // then the globals were not opened either.
    bool ok = false;

    explicit InquiryDb(DbEngine engine)
        : BenchDb(engine, QStringLiteral("zib_%1").arg(QCoreApplication::applicationPid()), QStringLiteral("pos.db"))
    {
        if (text.isEmpty())
            return;
        PosConn.open(text, ShareMode::Separate);
        // The bare select of the sales search runs on MainConn and that of the totals on PosConn;
        // both must reach the tables filled below.
        MainConn = PosConn;
        for (const char* t : {"GdsCode", "PsnCode", "InitGum"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        // The definition is looked up under the base name and the table made with the month added,
        // PanChit giving PanChit2107.
        for (const char* base : {"PanChit", "PanGods"})
            CreateCatalogueTable(PosConn, QLatin1String(base), QLatin1String(base) + QLatin1String("2107"));
        for (const char* m : {"2106", "2107", "2108"})
            CreateCatalogueTable(PosConn, QStringLiteral("PanChitT"), QStringLiteral("PanChitT") + QLatin1String(m));
        // Key 7 with number 3 is the cashier Setup logs in; key 8 is there so that the totals have
        // a second cashier.
        PosConn.execute(QStringLiteral("INSERT INTO PsnCode (PcdKey, PcdNo, PcdName) VALUES (7, 3, '김하늘')"));
        PosConn.execute(QStringLiteral("INSERT INTO PsnCode (PcdKey, PcdNo, PcdName) VALUES (8, 4, '이서연')"));
        PosConn.execute(QStringLiteral("INSERT INTO InitGum (IntPosNo, IntPsnKey, IntDate, IntTime, IntInitGum, IntHab, "
                                       "IntNGum, IntBGum, IntMidGum) VALUES (3, 7, '20210715', '090000', 100000, 0, 0, 0, 0)"));
        PosConn.beginTrans();
        RunSeries(PosConn, 899, QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarCode, GcdName, GcdKyg) "
                                               "SELECT 1000+g, 1000+g, '880' || (1000+g), '상품 ' || g, '1kg' FROM s"));
        // Day 15: the cashier's 2,000 slips; days 1 to 14: others of the same cashier.
        const QString day = QStringLiteral("CASE WHEN g<%1 THEN 15 ELSE 1+g%14 END").arg(kDaySlips);
        // The day is padded to two digits, since the date is compared as text: g = 2000 gives 1 +
        // 2000%14 = 13 and '20210713', while day 5 gives '05'. A negative start in substr counts
        // from the end on SQLite but not on PostgreSQL, hence lpad there.
        const QString date = PosConn.engine() == DbEngine::SQLite
                                 ? QStringLiteral("('202107' || substr('0' || (%1), -2, 2))").arg(day)
                                 : QStringLiteral("('202107' || lpad((%1)::text, 2, '0'))").arg(day);
        // arg() fills the lowest-numbered markers first, so %1 and %2 are replaced and the modulos
        // g%50000 and g%10 stay as SQL. A modulo by 1 or 2 in this text would collide with them.
        RunSeries(PosConn, kDaySlips + kOtherSlips - 1,
                  QStringLiteral("INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                                 "PctTrsKey, PctWrtTime, PctHab, PctMoney, PctCard, PctOiSang) "
                                 "SELECT 2021, 7, %1, %2, 1+g, 3, 7, 0, '1' || (100000+g%50000), 10000, 6000, 4000, "
                                 "CASE WHEN g%10=0 THEN 1000 ELSE 0 END FROM s")
                      .arg(day, date));
        for (int line = 1; line <= kSlipLines; ++line)
            RunSeries(PosConn, kDaySlips + kOtherSlips - 1,
                      QStringLiteral("INSERT INTO PanGods2107 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, PcgSeqNo, "
                                     "PcgGdsKey, PcgSu, PcgDanga, PcgGum, PcgTax) "
                                     "SELECT 2021, 7, %1, %2, 1+g, %3, 1000+(g*7+%3)%900, 1, 1000, 1000, %4 FROM s")
                          .arg(day, date, QString::number(line), QString::number(line % 2)));
        // Cashiers 7 and 8 alternate with g%2, and on SQLite g%24 gives the hours '00' to '23', so
        // the totals have two cashiers and 24 hours to show. Every fiftieth slip gets PctSss3 = 1,
        // 400 in each month.
        for (const char* m : {"2106", "2107", "2108"})
            RunSeries(PosConn, kLocalSlipsPerMonth - 1,
                      QStringLiteral("INSERT INTO PanChitT%1 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, "
                                     "PctPsnKey, PctTrsKey, PctWrtTime, PctSss3, PctHab, PctRGum, PctMoney, PctCard) "
                                     "SELECT 2021, 7, 1+g%28, '20210701', 1+g, 3, 7+g%2, 0, "
                                     "substr('0' || (g%24), -2, 2) || '3000', CASE WHEN g%50=0 THEN 1 ELSE 0 END, "
                                     "10000, 10000, 10000, 0 FROM s")
                          .arg(QLatin1String(m)));
        PosConn.commitTrans();
        // Gives the planner statistics on the filled tables, so it has to come after the inserts.
        PosConn.execute(QStringLiteral("ANALYZE"));
        ok = true;
    }
    // This body runs before the BenchDb base is destroyed, so the global state is cleared while
    // the database is still there.
    ~InquiryDb() { ClearDbState(); }
};

// Builds the store on first use and hands out the same one afterwards, one per engine. A later
// call does not reopen the globals.
InquiryDb* InquiryShared(DbEngine engine)
{
    static std::unique_ptr<InquiryDb> dbs[2];
    std::unique_ptr<InquiryDb>& db = dbs[engine == DbEngine::SQLite ? 0 : 1];
    if (!db) {
        db = std::make_unique<InquiryDb>(engine);
        // Capturing by reference holds because db names an element of a static array, not a local.
        AtBenchEnd([&db] { db.reset(); });
    }
    return db.get();
}

// These values must agree with the filled rows: the day with 2,000 slips, till 3 and cashier key
// 7. With others the search would not list the expected slips.
void Setup()
{
    WorkDate = {2021, 7, 15};
    PosSettings.giSetPosNo = 3;
    LoginUser.PcdNo = Currency::fromInt(3);
    LoginUser.LogPsnKey = Currency::fromInt(7);
}

// Each pass runs the bare select first and then opens the window, so both meet the same load on
// the machine; the reported time is the window's alone.
void BM_PanSerchOpen(benchmark::State& state, DbEngine engine)
{
    InquiryDb* db = InquiryShared(engine);
    if (!db->ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    IsolatedDirs dirs;
    Setup();
    // Used in both halves of the union, so the statement has six placeholders, three for each
    // half.
    const QString tail = QStringLiteral(" From PanChit2107 A Inner Join PanGods2107 B On A.PctDate = B.PcgDate And A.PctChtNo = B.PcgChtNo "
                                        " Left Join GdsCode C On B.PcgGdsKey = C.GcdKey "
                                        " Where A.PctDate=? And A.PctPosNo=? And A.PctPsnKey=? ");
    QSqlQuery bare(MainConn.database());
    bare.setForwardOnly(true);
    bare.prepare(QStringLiteral("Select A.PctDate, A.PctChtNo, 0 As PcgSeqNo, A.PctWrtTime As GcdName, '' As GcdBarCode, "
                                "0 As GcdNo, '' As GcdKyg, Sum(B.PcgSu), 0, Sum(B.PcgGum), 0, Sum(A.PctMoney), "
                                "Sum(A.PctCard), Sum(A.PctOiSang), Sum(A.PctCSobi), A.PctWrtTime")
                 + tail + QStringLiteral(" Group By A.PctDate, A.PctChtNo, A.PctWrtTime UNION ALL "
                                         "Select A.PctDate, A.PctChtNo, B.PcgSeqNo, C.GcdName, C.GcdBarCode, C.GcdNo, "
                                         "C.GcdKyg, B.PcgSu, B.PcgDanga, B.PcgGum, B.PcgTax, 0, 0, 0, 0, A.PctWrtTime")
                 + tail + QStringLiteral(" Order By 1,2,3"));
    double windowSecs = 0, bareSecs = 0;
    int rows = 0, bareRows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        int n = 0;
        for (int half = 0; half < 2; ++half) {
            // The second half's values go to positions 3, 4 and 5.
            bare.bindValue(half * 3 + 0, QStringLiteral("20210715"));
            bare.bindValue(half * 3 + 1, 3);
            bare.bindValue(half * 3 + 2, QStringLiteral("7"));
        }
        bare.exec();
        while (bare.next()) {
            // 16 is the column count of both halves; a column added to the select has to be
            // counted here too.
            for (int c = 0; c < 16; ++c)
                benchmark::DoNotOptimize(bare.value(c));
            ++n;
        }
        const double b = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        {
            // The constructor alone does the work being measured. The window is destroyed at the
            // end of this block, before the clock is read, so its teardown counts as well.
            frmPanSerch w;
            rows = w.vaSpread1->rowCount();
        }
        const double a = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(a);
        windowSecs += a;
        bareSecs += b;
        bareRows = n;
    }
    // 2,000 slips with one sum row and ten lines each make 22,000 rows, and the bare select must
    // return as many, or the two times would not compare the same list.
    if (rows != kDaySlips * (kSlipLines + 1) || bareRows != rows)
        state.SkipWithError("the list is not the day's slips and lines");
    const double n = double(state.iterations());
    state.counters["ratio_to_bare"] = windowSecs / bareSecs;
    state.counters["window_ms"] = windowSecs * 1e3 / n;
    state.counters["bare_ms"] = bareSecs * 1e3 / n;
    state.counters["grid_rows"] = rows;
}

// Same scheme as BM_PanSerchOpen, on the SQLite store that the earlier SQLite run may already have
// built.
void BM_HabGumOpen(benchmark::State& state)
{
    InquiryDb* db = InquiryShared(DbEngine::SQLite);
    IsolatedDirs dirs;
    Setup();
    QSqlQuery bare(PosConn.database());
    bare.setForwardOnly(true);
    // Leaving out PctSss3 = 1 sums 19,600 of the 20,000 slips in each table; the result is three
    // rows, one per month.
    bare.prepare(QStringLiteral("Select Sum(PctHab) From PanChitT2106 Where PctSss3<>1 UNION ALL "
                                "Select Sum(PctHab) From PanChitT2107 Where PctSss3<>1 UNION ALL "
                                "Select Sum(PctHab) From PanChitT2108 Where PctSss3<>1"));
    double windowSecs = 0, bareSecs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bare.exec();
        while (bare.next())
            benchmark::DoNotOptimize(bare.value(0));
        const double b = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        {
            frmHabGum w;
            rows = w.vaSpread1->rowCount();
        }
        const double a = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(a);
        windowSecs += a;
        bareSecs += b;
    }
    // One grid row for each of the two cashiers and one for each hour, 26 in all.
    if (!db->ok || rows != 2 + 24)
        state.SkipWithError("the totals are not two cashiers and 24 hours");
    const double n = double(state.iterations());
    state.counters["ratio_to_bare"] = windowSecs / bareSecs;
    state.counters["window_ms"] = windowSecs * 1e3 / n;
    state.counters["bare_ms"] = bareSecs * 1e3 / n;
    state.counters["grid_rows"] = rows;
}

} // namespace

// Benchmarks run in the order registered. PostgreSQL comes first and both SQLite runs follow, so
// the globals, opened only when a store is built, still name the SQLite store when BM_HabGumOpen
// reuses it.
BENCHMARK_CAPTURE(BM_PanSerchOpen, PostgreSQL, DbEngine::PostgreSQL)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PanSerchOpen, SQLite, DbEngine::SQLite)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HabGumOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

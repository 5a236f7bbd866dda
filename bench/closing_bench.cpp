// The closing window's activation (the four totals queries, the 26 boxes and the goods grid) on
// the terminal's database, SQLite and PostgreSQL: one cashier's month never closed (18,600 open
// slips with 223,200 goods lines over two month tables) and a 200-slip shift of another cashier
// in the same tables. Beside it, in the same loop, the bare baseline: the activation's own reads,
// recorded once, on the engine's own library, each statement prepared once. ratio_to_bare is the
// activation's time over the baseline's;
// activation_ms and bare_ms are one run of each, queries_ms the four queries alone (no window).
// No secondary index is added: the month tables keep the keys they have. Goals (goal_ms): 1 s at the month's size,
// 100 ms for the shift.
// The closing report of the same month with every section on and the cash count, composed and
// written to a file printer: ratio_to_activation is its time over the window's activation on the
// same data, measured in the same loop; report_ms one report. Goal: 3 s.
//
// The closing reset over the same month (the cashier's 18,600 slips closed) with 500 held sales of
// three lines each: the summary sent to a main database (a second SQLite file, or PostgreSQL), the
// local close, the recompute, the purge with an audit row per held sale and the last audit row.
// The bare baseline does the local part's bulk alone on the bare driver: the two month tables'
// slips and tender lists marked, and the held-sale rows deleted in one statement per table.
// reset_ms is one reset; goal 1 s. Each prints the longest round trip to a PostgreSQL server of its
// timed work (longest_answer_ms) and the bound of a round trip over it (answer_room).
#include "answer_bound.h"
#include "bench_db.h"
#include "bench_end.h"
#include "native_bare.h"

#include "closing/closing_report.h"
#include "closing/frm_terminate.h"
#include "core/settings_store.h"
#include "devices/printer_port.h"
#include "core/session.h"
#include "core/settings.h"
#include "slips/closing_send.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "support/isolated_dirs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kMonthSlips = 9300;   // per month table, two tables
constexpr int kLines = 12;          // goods lines per slip
constexpr int kShiftSlips = 200;
const Currency kMonthCashier = Currency::fromInt(7);
const Currency kShiftCashier = Currency::fromInt(8);

// count slips of a cashier in one month table, numbered from first, with their tender lists
// and goods lines (a goods line in twenty a return).
void FillSlips(Connection& c, const QString& yymm, int count, int first, int psnKey)
{
    // Tokens in braces, not QString::arg: the statements are full of "%" (modulo).
    const QString date = c.engine() == DbEngine::SQLite ? QStringLiteral("('20{yymm}' || substr('0' || (g%28+1), -2, 2))")
                                                        : QStringLiteral("('20{yymm}' || lpad((g%28+1)::text, 2, '0'))");
    const std::pair<QString, QString> tokens[] = {
        {QStringLiteral("{key}"), QStringLiteral("{year}, {month}, (g%28+1), ") + date + QStringLiteral(", ({first}+g)")},
        {QStringLiteral("{yymm}"), yymm},
        {QStringLiteral("{year}"), QStringLiteral("20") + yymm.left(2)},
        {QStringLiteral("{month}"), QString::number(yymm.mid(2).toInt())},
        {QStringLiteral("{first}"), QString::number(first)},
        {QStringLiteral("{psn}"), QString::number(psnKey)},
        {QStringLiteral("{last}"), QString::number(count - 1)},
        {QStringLiteral("{lines}"), QString::number(kLines)},
    };
    auto run = [&](QString sql) {
        sql.prepend(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<{last}) "));
        for (const auto& [token, value] : tokens)
            sql.replace(token, value);
        c.execute(sql);
    };
    c.beginTrans();
    run(QStringLiteral("INSERT INTO PanChitT{yymm} (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                       "PctTrsKey, PctSss2, PctSss3, PctHab, PctMoney, PctRGum, PctCard, PctGum, PctBuga) "
                       "SELECT {key}, 1, {psn}, 0, CASE WHEN g%100=0 THEN 9 ELSE 0 END, 0, 12000+g%7000, "
                       "15000+g%7000, 15000+g%7000, CASE WHEN g%3=0 THEN 12000 ELSE 0 END, 10909, 1091 FROM s"));
    run(QStringLiteral("INSERT INTO PanListT{yymm} (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, PclPsnKey, "
                       "PclSel, PclJaSangPum, PclGum06) "
                       "SELECT {key}, 1, {psn}, 0, CASE WHEN g%10=0 THEN 5000 ELSE 0 END, 0 FROM s"));
    for (int line = 1; line <= kLines; ++line)
        run(QStringLiteral("INSERT INTO PanGodsT{yymm} (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, PcgSeqNo, "
                           "PcgGdsKey, PcgSu, PcgDanga, PcgGum) "
                           "SELECT {key}, {line}, 1000+(g*{lines}+{line})%900, 1, 1000, "
                           "CASE WHEN (g+{line})%20=0 THEN -1000 ELSE 1000 END FROM s")
                .replace(QStringLiteral("{line}"), QString::number(line)));
    c.commitTrans();
}

struct ClosingDb : BenchDb {
    bool ok = false;

    explicit ClosingDb(DbEngine engine)
        : BenchDb(engine, QStringLiteral("zcb_%1").arg(QCoreApplication::applicationPid()), QStringLiteral("pos.db"))
    {
        if (text.isEmpty())
            return;
        PosConn.open(text, ShareMode::Separate);
        MainConn = PosConn;
        for (const char* t : {"GdsCode", "InitGum", "InitGumLog", "TrsCode", "ExtCode"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        for (const char* m : {"2106", "2107"})
            for (const char* base : {"PanChitT", "PanListT", "PanGodsT"})
                CreateCatalogueTable(PosConn, QLatin1String(base), QLatin1String(base) + QLatin1String(m));
        // 20 suppliers and 10 departments of each level for the report's sections.
        PosConn.execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<899) "
                                       "INSERT INTO GdsCode (GcdKey, GcdNo, GcdBarCode, GcdName, GcdKyg, GcdSel1, "
                                       "GcdMeipKey, GcdBmn1Key, GcdBmn2Key, GcdBmn3Key) "
                                       "SELECT 1000+g, 1000+g, '880' || (1000+g), '상품 ' || g, '', "
                                       "CASE WHEN g=899 THEN 9 ELSE 0 END, 1+g%20, 1+g%10, 1+g%10, 1+g%10 FROM s"));
        PosConn.execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<20) "
                                       "INSERT INTO TrsCode (TcdKey, TcdNo, TcdName) SELECT g, g, '매입처 ' || g FROM s"));
        for (int io : {101, 102, 103})
            PosConn.execute(QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<10) "
                                           "INSERT INTO ExtCode (EcdIO, EcdKey, EcdNo, EcdName) "
                                           "SELECT %1, g, g, '부문 ' || g FROM s").arg(io));
        PosConn.execute(QStringLiteral("INSERT INTO InitGum (IntPosNo, IntPsnKey, IntDate, IntTime, IntInitGum, IntHab, "
                                       "IntNGum, IntBGum, IntMidGum) VALUES (1, 7, '20210701', '090000', 100000, 0, 0, 0, 0)"));
        FillSlips(PosConn, QStringLiteral("2106"), kMonthSlips, 1, 7);
        FillSlips(PosConn, QStringLiteral("2107"), kMonthSlips, 1, 7);
        FillSlips(PosConn, QStringLiteral("2107"), kShiftSlips, 20001, 8);
        // The server keeps statistics of its own (autovacuum); a terminal's SQLite file never has
        // any, and its plans are measured as they run there.
        if (engine == DbEngine::PostgreSQL)
            PosConn.execute(QStringLiteral("ANALYZE"));
        ok = true;
    }
    ~ClosingDb() { ClearDbState(); }
};

// One database per engine, shared by the benchmarks of this file.
ClosingDb* SharedDb(DbEngine engine)
{
    static std::unique_ptr<ClosingDb> dbs[2];
    std::unique_ptr<ClosingDb>& db = dbs[engine == DbEngine::SQLite ? 0 : 1];
    if (!db) {
        db = std::make_unique<ClosingDb>(engine);
        AtBenchEnd([&db] { db.reset(); });
    }
    return db.get();
}

void BM_ClosingActivation(benchmark::State& state, DbEngine engine, bool month)
{
    ClosingDb* db = SharedDb(engine);
    if (!db->ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    IsolatedDirs dirs;
    const Currency cashier = month ? kMonthCashier : kShiftCashier;
    LoginUser.LogPsnKey = cashier;
    PosSettings.giSetPosNo = 1;
    WorkDate = {2021, 7, 20};
    frmTerminate w;
    w.Form_Load();

    // The activation's own reads (totals, tender lists, goods lines) on the engine's own library.
    NativeReads bare(PosConn.database(), PosConn.engine(), NativeReads::Record([&] { w.Form_Activate(); }), "bench_closing");
    double activationSecs = 0, bareSecs = 0, querySecs = 0;
    LongestOfParts answers;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (bare.run() < 0) {
            state.SkipWithError("the bare reads failed");
            break;
        }
        const double b = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        answers.start();
        w.Form_Activate();
        answers.end();
        const double a = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(a);
        t.restart();
        benchmark::DoNotOptimize(ComputeTerminateTotals(w.ClosingMonths, cashier, 1));
        querySecs += double(t.nsecsElapsed()) / 1e9;
        activationSecs += a;
        bareSecs += b;
    }
    if (!w.totalsValid())
        state.SkipWithError("the totals failed");
    const double n = double(state.iterations());
    state.counters["ratio_to_bare"] = activationSecs / bareSecs;
    state.counters["activation_ms"] = activationSecs * 1e3 / n;
    state.counters["bare_ms"] = bareSecs * 1e3 / n;
    state.counters["queries_ms"] = querySecs * 1e3 / n;
    state.counters["grid_rows"] = double(w.vaSpread1->rowCount());
    state.counters["reads"] = double(bare.size());
    state.counters["goal_ms"] = month ? 1000 : 100;
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "ClosingActivation", answers.most);
    ClearLoginUser();
    ClearWorkDate();
}

void BM_ClosingReport(benchmark::State& state, DbEngine engine)
{
    ClosingDb* db = SharedDb(engine);
    if (!db->ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    IsolatedDirs dirs;
    for (int n = 1; n <= 9; ++n)
        SaveSetting(QStringLiteral("PosSalePrn%1").arg(n), n == 8 ? QStringLiteral("0") : QStringLiteral("1"));
    LoginUser.LogPsnKey = kMonthCashier;
    PosSettings.giSetPosNo = 1;
    PosSettings.giSetVan = 1;
    WorkDate = {2021, 7, 20};
    frmTerminate w;
    w.Form_Load();
    const QString path = dirs.filePath(QStringLiteral("printer.prn"));
    double activationSecs = 0, reportSecs = 0;
    LongestOfParts answers;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        answers.start();
        w.Form_Activate();
        const double a = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        QFile::remove(path);
        FilePrinterSink sink(path);
        PrintClosingReport(sink, w.reportInput(), ClosingReportKind::PrintTerminate);
        answers.end();
        const double r = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(r);
        activationSecs += a;
        reportSecs += r;
    }
    if (!w.totalsValid())
        state.SkipWithError("the totals failed");
    const double n = double(state.iterations());
    state.counters["ratio_to_activation"] = reportSecs / activationSecs;
    state.counters["report_ms"] = reportSecs * 1e3 / n;
    state.counters["activation_ms"] = activationSecs * 1e3 / n;
    state.counters["report_bytes"] = double(QFileInfo(path).size());
    state.counters["goal_ms"] = 3000;
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "ClosingReport", answers.most);
    ClearLoginUser();
    ClearWorkDate();
    ClearPosSettings();
}


// The terminal's month database as above, with a main database of its own for the summaries and
// audit rows.
struct ResetDbs {
    BenchDb main;
    std::unique_ptr<ClosingDb> local;
    bool ok = false;

    explicit ResetDbs(DbEngine mainEngine)
        : main(mainEngine, QStringLiteral("zcr_%1").arg(QCoreApplication::applicationPid()), QStringLiteral("main.db"))
    {
        const QString mainText = main.text;
        if (mainText.isEmpty())
            return;
        local = std::make_unique<ClosingDb>(DbEngine::SQLite);
        for (const char* t : {"WatChitT", "WatGodsT", "WatGodsTSpeed", "TemData"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        MainConn = Connection();
        MainConn.open(mainText, ShareMode::Separate);
        CreateCatalogueTable(MainConn, QStringLiteral("TemData"), QStringLiteral("TemData"));
        ok = local->ok;
    }
    ~ResetDbs() { local.reset(); }

    // Every slip open again, the float back, 500 held sales of three lines.
    void arrange()
    {
        PosConn.beginTrans();
        for (const char* t : {"InitGum", "WatChitT", "WatGodsT", "WatGodsTSpeed"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* m : {"2106", "2107"}) {
            PosConn.execute(QStringLiteral("UPDATE PanChitT") + QLatin1String(m) + QStringLiteral(" SET PctSss3=0"));
            PosConn.execute(QStringLiteral("UPDATE PanListT") + QLatin1String(m) + QStringLiteral(" SET PclSss1=0"));
        }
        PosConn.execute(QStringLiteral("INSERT INTO InitGum (IntPosNo, IntPsnKey, IntDate, IntTime, IntInitGum, IntHab, "
                                       "IntNGum, IntBGum, IntMidGum) VALUES (1, 7, '20210701', '090000', 100000, 0, 0, 0, 0)"));
        const QString each = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<499) ");
        PosConn.execute(each + QStringLiteral("INSERT INTO WatChitT (WctYear, WctMon, WctDay, WctDate, WctChtNo, WctPosNo, "
                                              "WctPsnKey, WctCommit) SELECT 2021, 7, 20, '20210720', 1+g, 1, 7, 0 FROM s"));
        for (int line = 1; line <= 3; ++line) {
            const QString n = QString::number(line);
            PosConn.execute(each + QStringLiteral("INSERT INTO WatGodsT (WcgYear, WcgMon, WcgDay, WcgDate, WcgChtNo, WcgSeqNo, "
                                                  "WcgGdsKey, WcgSu, WcgDanga, WcgGum) "
                                                  "SELECT 2021, 7, 20, '20210720', 1+g, ")
                            + n + QStringLiteral(", 1000+g, 1, 1000, 1000 FROM s"));
            PosConn.execute(each + QStringLiteral("INSERT INTO WatGodsTSpeed (WcgSYear, WcgSMon, WcgSDay, WcgSDate, WcgSChtNo, "
                                                  "WcgSSeqNo, WcgSText) SELECT 2021, 7, 20, '20210720', 1+g, ")
                            + n + QStringLiteral(", 'line' FROM s"));
        }
        PosConn.commitTrans();
    }
};

void BM_ClosingReset(benchmark::State& state, DbEngine mainEngine)
{
    static std::unique_ptr<ResetDbs> dbs[2];
    std::unique_ptr<ResetDbs>& db = dbs[mainEngine == DbEngine::SQLite ? 0 : 1];
    if (!db) {
        db = std::make_unique<ResetDbs>(mainEngine);
        AtBenchEnd([&db] { db.reset(); });
    }
    if (!db->ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    IsolatedDirs dirs;
    LoginUser.LogPsnKey = kMonthCashier;
    PosSettings.giSetPosNo = 1;
    WorkDate = {2021, 7, 20};
    QDateTime stamp(QDate(2021, 7, 20), QTime(18, 0, 0));
    double resetSecs = 0, bareSecs = 0;
    bool closed = true;
    LongestOfParts answers;
    for (auto _ : state) {
        state.PauseTiming();
        db->arrange();
        ResetInputs in;
        in.months = LoadClosingMonths(WorkDate);
        in.dec = ComputeTerminateTotals(in.months, kMonthCashier, 1);
        in.plain = in.dec;
        in.workDateText = QStringLiteral("20210720");
        stamp = stamp.addSecs(1);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        answers.start();
        closed = SendAndSaveTerminate(in, stamp).result == ClosingSendOutcome::Closed && closed;
        benchmark::DoNotOptimize(ComputeTerminateTotals(in.months, kMonthCashier, 1));
        PurgeHeldSales(1, kMonthCashier);
        WriteResetLogRow(in.dec.txtInitGum, in.dec.txtPctHab, in.dec.txtNowMoney);
        answers.end();
        const double r = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(r);
        resetSecs += r;

        state.PauseTiming();
        db->arrange();
        state.ResumeTiming();
        t.restart();
        QSqlQuery bare(PosConn.database());
        bare.exec(QStringLiteral("BEGIN"));
        for (const char* sql : {"UPDATE PanChitT2106 SET PctSss3=1 WHERE PctPsnKey=7",
                                "UPDATE PanListT2106 SET PclSss1=1 WHERE PclPsnKey=7",
                                "UPDATE PanChitT2107 SET PctSss3=1 WHERE PctPsnKey=7",
                                "UPDATE PanListT2107 SET PclSss1=1 WHERE PclPsnKey=7", "DELETE FROM WatChitT",
                                "DELETE FROM WatGodsT", "DELETE FROM WatGodsTSpeed", "DELETE FROM InitGum"})
            bare.exec(QLatin1String(sql));
        bare.exec(QStringLiteral("COMMIT"));
        bareSecs += double(t.nsecsElapsed()) / 1e9;
        PosConn.execute(QStringLiteral("DELETE FROM InitGumLog"));
    }
    if (!closed)
        state.SkipWithError("the reset did not close the shift");
    const double n = double(state.iterations());
    state.counters["ratio_to_bare"] = resetSecs / bareSecs;
    state.counters["reset_ms"] = resetSecs * 1e3 / n;
    state.counters["bare_ms"] = bareSecs * 1e3 / n;
    state.counters["goal_ms"] = 1000;
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "ClosingReset", answers.most);
    ClearLoginUser();
    ClearWorkDate();
}

} // namespace

BENCHMARK_CAPTURE(BM_ClosingReport, MonthSQLite, DbEngine::SQLite)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ClosingReport, MonthPostgreSQL, DbEngine::PostgreSQL)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ClosingActivation, MonthSQLite, DbEngine::SQLite, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ClosingActivation, ShiftSQLite, DbEngine::SQLite, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_ClosingActivation, MonthPostgreSQL, DbEngine::PostgreSQL, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ClosingActivation, ShiftPostgreSQL, DbEngine::PostgreSQL, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_ClosingReset, MainSQLite, DbEngine::SQLite)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ClosingReset, MainPostgreSQL, DbEngine::PostgreSQL)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

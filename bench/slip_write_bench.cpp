// A 30-line sale committed the way the tender window commits it (the sale write on the main
// database and its copy on the terminal's SQLite file, each in a transaction), beside the bare
// driver inserts of the same rows (the same header, tender list and 30 lines on each database,
// prepared once, values bound) in the same transactions. Argument 0: the work month is empty;
// 1: it already holds 60,000 slips on the main database and 12,000 on the terminal, as at the end
// of a busy month. The counter "ratio" is the writers' time over the bare inserts' time; "bare_us"
// is the bare time per sale.
#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "platform/services.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"
#include "sale_bench_dbs.h"
#include "support/scripted_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace salebench;

constexpr int kLines = 30;

void FillSale(const QString& date)
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();
    ClearPanCardRec();
    ClearWatChitRec();
    ClearBdlChitRec();
    ClearCurrentCstRec();
    NoteCstTotalsAsRead();
    PanChitRec.PctYear = 2021;
    PanChitRec.PctMon = 7;
    PanChitRec.PctDay = 15;
    PanChitRec.PctDate = date;
    PanChitRec.PctPosNo = 3;
    PanChitRec.PctHab = Currency::fromInt(123450);
    PanChitRec.PctCdComName = QStringLiteral("국민카드");
    PanListRec.PclYear = 2021;
    PanListRec.PclMon = 7;
    PanListRec.PclDay = 15;
    PanListRec.PclDate = date;
    PanListRec.PclPosNo = 3;
    for (int line = 1; line <= kLines; ++line) {
        PanGodsRec.PcgYear[line] = 2021;
        PanGodsRec.PcgMon[line] = 7;
        PanGodsRec.PcgDay[line] = 15;
        PanGodsRec.PcgDate[line] = date;
        PanGodsRec.PcgSeqNo[line] = line;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(1000 + line);
        PanGodsRec.PcgSu[line] = Currency::fromInt(2);
        PanGodsRec.PcgDanga[line] = Currency::fromRaw(12345670);
        PanGodsRec.PcgGum[line] = Currency::fromRaw(24691340);
    }
}

void BM_SaleCommit30(benchmark::State& state, DbEngine mainEngine)
{
    platform::ScriptedServices services;
    WorkDate = {2021, 7, 15};
    PosSettings.giSetPosNo = 3;
    SaleDbs dbs(mainEngine, state.range(0) == 1);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    QSqlDatabase mainDb = MainConn.database();
    QSqlDatabase localDb = PosConn.database();
    BareInserts bare;
    int32_t bareNo = 500000;   // the bare rows live in a number range of their own
    double writerSecs = 0;
    double bareSecs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        FillSale(QStringLiteral("20210715"));
        t.start();
        MainConn.beginTrans();
        PosConn.beginTrans();
        QString r = gsPanChitInsert(1, 0);
        if (r.isEmpty())
            r = gsPanChitTInsert(1);
        MainConn.commitTrans();
        PosConn.commitTrans();
        const double w = double(t.nsecsElapsed()) / 1e9;
        if (!r.isEmpty()) {
            state.SkipWithError("the sale write failed");
            break;
        }

        FillSale(QStringLiteral("20210715"));
        BareInserts::Rows mainRows, localRows;
        QString sql[6];
        BareInserts::Make(++bareNo, kLines, mainRows, localRows, sql);
        if (!bare.chit)
            bare.prepare(mainDb, localDb, sql);
        t.restart();
        mainDb.transaction();
        localDb.transaction();
        bare.run(mainRows, localRows);
        mainDb.commit();
        localDb.commit();
        const double b = double(t.nsecsElapsed()) / 1e9;
        writerSecs += w;
        bareSecs += b;
        state.SetIterationTime(w);
    }
    if (bareSecs > 0) {
        state.counters["ratio"] = writerSecs / bareSecs;
        state.counters["bare_us"] = benchmark::Counter(bareSecs * 1e6 / double(state.iterations()));
    }
    bare = BareInserts();
}

} // namespace

BENCHMARK_CAPTURE(BM_SaleCommit30, SQLiteMain, DbEngine::SQLite)
    ->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaleCommit30, PostgreSQLMain, DbEngine::PostgreSQL)
    ->Arg(0)->Arg(1)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// A day offline uploaded at the next online login (600 slips of 12 lines, 11,400 audit rows) beside
// the bare driver inserts of the same rows into the main database: one prepared statement per
// table, values bound, committed in the same units as the upload commits them (a slip with its
// lines, one audit row). The counter "ratio" is the upload's time over the bare inserts' time;
// "slips_per_s" counts the slips the upload sent per second of its whole run.
#include "db/connection.h"
#include "exchange/offline_upload.h"
#include "sale_bench_dbs.h"
#include "slips/audit_records.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"
#include "support/scripted_services.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace salebench;

constexpr int kDaySlips = 600;
constexpr int kDayLines = 12;
constexpr int kDayLogs = 19;   // per slip: 11,400 in all

// The offline day in the terminal's month tables, every row unsent.
void FillOfflineDay(Connection& c)
{
    const QString series =
        QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<%1) ").arg(kDaySlips - 1);
    const QString no = QStringLiteral("(100003+g*10)");
    const QString time = QStringLiteral("substr('000000' || (80000+g*37), -6, 6)");
    c.beginTrans();
    c.execute(series + QStringLiteral("INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, "
                                      "PctPsnKey, PctTrsKey, PctHab, PctMoney, PctCdComName, PctWrtdate, PctWrttime, "
                                      "PctJunsong) SELECT 2021, 7, 15, '20210715', %1, 3, 7, 0, 12000+g, 12000+g, "
                                      "'국민카드', '20210715', %2, 0 FROM s")
                           .arg(no, time));
    c.execute(series + QStringLiteral("INSERT INTO PanList2107 (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, "
                                      "PclPsnKey, PclSel, PclGum01) SELECT 2021, 7, 15, '20210715', %1, 3, 7, 0, 12000+g "
                                      "FROM s")
                           .arg(no));
    for (int line = 1; line <= kDayLines; ++line)
        c.execute(series + QStringLiteral("INSERT INTO PanGods2107 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, "
                                          "PcgSeqNo, PcgGdsKey, PcgSu, PcgDanga, PcgGum, PcgJunsong) SELECT 2021, 7, 15, "
                                          "'20210715', %1, %2, 1000+g, 1, 1000, 1000, 0 FROM s")
                               .arg(no, QString::number(line)));
    for (int seq = 1; seq <= kDayLogs; ++seq)
        c.execute(series + QStringLiteral("INSERT INTO PosLogs2107 (PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, "
                                          "PlgNo, PlgSeq, PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, "
                                          "PlgSetDate, PlgSss1) SELECT 2021, 7, 15, '20210715', %1, %2, %3, 1, 3, 7, 1, "
                                          "'상품 ' || g, '', '', '20210715', 0 FROM s")
                               .arg(no, time, QString::number(seq)));
    c.commitTrans();
}

void ClearMain()
{
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

// The same rows as the upload sends them: every row of a slip and every audit row, as bound values.
struct DayRows {
    QString chitSql, listSql, godsSql, logSql;
    struct Slip {
        SqlArgs chit, list;
        std::vector<SqlArgs> gods;
    };
    std::vector<Slip> slips;
    std::vector<SqlArgs> logs;
};

DayRows ReadDay()
{
    DayRows d;
    Recordset chits = PosConn.query(QStringLiteral("SELECT * FROM PanChit2107 ORDER BY PctChtNo"));
    for (; !chits.eof(); chits.moveNext()) {
        DayRows::Slip s;
        ReadPanChitRec(chits);
        PanChitRec.PctJunsong = 1;
        const slips::BoundSql c = slips::InsertBound(QStringLiteral("PanChit2107"), PanChitRec);
        d.chitSql = c.sql;
        s.chit = c.args;
        const SqlArgs key{2021, 7, 15, PanChitRec.PctChtNo};
        Recordset list = PosConn.query(QStringLiteral("SELECT * FROM PanList2107 WHERE PclYear=? AND PclMon=? AND "
                                                      "PclDay=? AND PclChtNo=?"),
                                       key);
        ReadPanListRec(list);
        const slips::BoundSql l = slips::InsertBound(QStringLiteral("PanList2107"), PanListRec);
        d.listSql = l.sql;
        s.list = l.args;
        Recordset gods = PosConn.query(QStringLiteral("SELECT * FROM PanGods2107 WHERE PcgYear=? AND PcgMon=? AND "
                                                      "PcgDay=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                                       key);
        ClearPanGodsRec();
        for (int line = 1; !gods.eof(); ++line, gods.moveNext()) {
            ReadPanGodsRec(gods, line);
            const slips::BoundSql g = slips::InsertLineBound(QStringLiteral("PanGods2107"), PanGodsRec, line);
            d.godsSql = g.sql;
            s.gods.push_back(g.args);
        }
        d.slips.push_back(std::move(s));
    }
    for (Recordset logs = PosConn.query(QStringLiteral("SELECT * FROM PosLogs2107")); !logs.eof(); logs.moveNext()) {
        ReadPosLogsRec(logs);
        const slips::BoundSql b = slips::InsertBound(QStringLiteral("PosLogs2107"), PosLogsRec);
        d.logSql = b.sql;
        d.logs.push_back(b.args);
    }
    return d;
}

void Run(QSqlQuery& q, const SqlArgs& args)
{
    for (std::size_t i = 0; i < args.size(); ++i)
        q.bindValue(int(i), args[i].variant());
    q.exec();
}

void BM_UploadOfflineDay(benchmark::State& state, DbEngine mainEngine)
{
    platform::ScriptedServices services;
    SaleDbs dbs(mainEngine, false);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    PosSettings.gsSetMainDB = MainConn.connText();
    PosSettings.gsSetPosDB = PosConn.connText();
    EnsureMonthTables(2106);
    FillOfflineDay(PosConn);
    const DayRows day = ReadDay();
    QSqlDatabase mainDb = MainConn.database();
    double uploadSecs = 0;
    double bareSecs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        ClearMain();
        PosConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PosLogs2107 SET PlgSss1=0"));
        UploadProgress quiet;
        t.start();
        UploadOfflineSales(quiet);
        const double u = double(t.nsecsElapsed()) / 1e9;
        if (MainConn.query(QStringLiteral("SELECT count(*) FROM PanChit2107")).getInt(0) != kDaySlips) {
            state.SkipWithError("the upload did not send the day");
            break;
        }

        ClearMain();
        QSqlQuery chit(mainDb), list(mainDb), gods(mainDb), log(mainDb);
        chit.prepare(day.chitSql);
        list.prepare(day.listSql);
        gods.prepare(day.godsSql);
        log.prepare(day.logSql);
        t.restart();
        for (const DayRows::Slip& s : day.slips) {
            mainDb.transaction();
            Run(chit, s.chit);
            Run(list, s.list);
            for (const SqlArgs& g : s.gods)
                Run(gods, g);
            mainDb.commit();
        }
        for (const SqlArgs& l : day.logs) {
            mainDb.transaction();
            Run(log, l);
            mainDb.commit();
        }
        const double b = double(t.nsecsElapsed()) / 1e9;
        uploadSecs += u;
        bareSecs += b;
        state.SetIterationTime(u);
    }
    if (bareSecs > 0) {
        state.counters["ratio"] = uploadSecs / bareSecs;
        state.counters["slips_per_s"] = double(kDaySlips) * double(state.iterations()) / uploadSecs;
        state.counters["bare_s"] = bareSecs / double(state.iterations());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_UploadOfflineDay, SQLiteMain, DbEngine::SQLite)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_UploadOfflineDay, PostgreSQLMain, DbEngine::PostgreSQL)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

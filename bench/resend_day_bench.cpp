// A day re-posted from the terminal's copies (the data-rebuild window's ResendDay): 300 slips of 5
// lines, every one numbered by the clock in one minute, beside the same rows main ends up with
// inserted through the engine's own client library (SQLite's C library, libpq), each statement
// prepared once, one transaction per slip. "ratio" is the re-post's time over that baseline's;
// the run fails unless main holds every slip of the day with its tender list and lines.
#include "native_bare.h"
#include "native_insert.h"
#include "sale_bench_dbs.h"

#include "core/session.h"
#include "exchange/resend_day.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"
#include "support/scripted_services.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <map>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using namespace salebench;

constexpr int kResendSlips = 300;
constexpr int kResendLines = 5;

// The terminal's copies of 15 July 2021: kResendSlips slips, their tender lists and lines, as
// written online (sent) through the day.
void FillCopies(Connection& c)
{
    const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ")
                               .arg(kResendSlips);
    const QString time = QStringLiteral("substr('000000' || (90000+g*97), -6, 6)");
    c.beginTrans();
    c.execute(series + QStringLiteral("INSERT INTO PanChitT2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, "
                                      "PctPsnKey, PctTrsKey, PctHab, PctMoney, PctWrtdate, PctWrttime, PctJunsong) "
                                      "SELECT 2021, 7, 15, '20210715', g, 3, 7, 0, 5000+g, 5000+g, '20210715', %1, 1 FROM s")
                           .arg(time));
    c.execute(series + QStringLiteral("INSERT INTO PanListT2107 (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, "
                                      "PclPsnKey, PclSel, PclGum01) SELECT 2021, 7, 15, '20210715', g, 3, 7, 0, 5000+g FROM s"));
    for (int line = 1; line <= kResendLines; ++line)
        c.execute(series + QStringLiteral("INSERT INTO PanGodsT2107 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, PcgSeqNo, "
                                          "PcgGdsKey, PcgSu, PcgDanga, PcgGum, PcgJunsong) SELECT 2021, 7, 15, '20210715', "
                                          "g, %1, 1000+g, 1, 1000, 1000, 1 FROM s")
                               .arg(line));
    c.commitTrans();
}

void ClearMainDay()
{
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

// What main lacks of the re-posted day, or empty.
std::string DayMissingOnMain()
{
    const std::pair<const char*, long long> checks[] = {
        {"SELECT count(DISTINCT PctChtNo) FROM PanChit2107 WHERE PctDate='20210715'", kResendSlips},
        {"SELECT count(*) FROM PanList2107 WHERE PclDate='20210715'", kResendSlips},
        {"SELECT count(*) FROM PanGods2107 WHERE PcgDate='20210715'", 1LL * kResendSlips * kResendLines},
    };
    for (const auto& [sql, want] : checks) {
        const long long got = MainConn.query(QString::fromLatin1(sql)).getInt64(0);
        if (got != want)
            return std::string(sql) + ": " + std::to_string(got) + " of " + std::to_string(want);
    }
    return {};
}

// Main's rows of the day as the re-post left them, to be inserted again by the baseline.
struct MainDay {
    QString chitSql, listSql, godsSql;
    struct Slip {
        SqlArgs chit, list;
        std::vector<SqlArgs> gods;
    };
    std::vector<Slip> slips;
};

MainDay ReadMainDay()
{
    MainDay d;
    for (Recordset chits = MainConn.query(QStringLiteral("SELECT * FROM PanChit2107 ORDER BY PctChtNo")); !chits.eof();
         chits.moveNext()) {
        MainDay::Slip s;
        ReadPanChitRec(chits);
        const slips::BoundSql c = slips::InsertBound(QStringLiteral("PanChit2107"), PanChitRec);
        d.chitSql = c.sql;
        s.chit = c.args;
        const SqlArgs key{QStringLiteral("20210715"), PanChitRec.PctChtNo};
        ReadPanListRec(MainConn.query(QStringLiteral("SELECT * FROM PanList2107 WHERE PclDate=? AND PclChtNo=?"), key));
        const slips::BoundSql l = slips::InsertBound(QStringLiteral("PanList2107"), PanListRec);
        d.listSql = l.sql;
        s.list = l.args;
        ClearPanGodsRec();
        Recordset gods = MainConn.query(QStringLiteral("SELECT * FROM PanGods2107 WHERE PcgDate=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                                        key);
        for (int line = 1; !gods.eof(); ++line, gods.moveNext()) {
            ReadPanGodsRec(gods, line);
            const slips::BoundSql g = slips::InsertLineBound(QStringLiteral("PanGods2107"), PanGodsRec, line);
            d.godsSql = g.sql;
            s.gods.push_back(g.args);
        }
        d.slips.push_back(std::move(s));
    }
    return d;
}

bool BareDay(const QSqlDatabase& db, DbEngine engine, const MainDay& day)
{
    NativeInsert chit(db, engine, day.chitSql, "bench_rs_chit");
    NativeInsert list(db, engine, day.listSql, "bench_rs_list");
    NativeInsert gods(db, engine, day.godsSql, "bench_rs_gods");
    bool ok = true;
    for (const MainDay::Slip& s : day.slips) {
        NativeExec(db, engine, "BEGIN");
        ok = chit.run(s.chit) && list.run(s.list) && ok;
        for (const SqlArgs& g : s.gods)
            ok = gods.run(g) && ok;
        NativeExec(db, engine, "COMMIT");
    }
    return ok;
}

void BM_ResendDay(benchmark::State& state, DbEngine mainEngine)
{
    platform::ScriptedServices services;
    SaleDbs dbs(mainEngine, false);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    // Numbered by the clock, as a store without the sequence setting numbers its slips: the whole
    // day re-posted within one minute.
    MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry WHERE regKey='PosChitNoSeq'"));
    PosSettings.gsSetMainDB = MainConn.connText();
    PosSettings.gsSetPosDB = PosConn.connText();
    PosSettings.giSetPosNo = 3;
    WorkDate = {2021, 7, 15};
    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(14, 35)));
    FillCopies(PosConn);
    QSqlDatabase mainDb = MainConn.database();
    double resendSecs = 0;
    double bareSecs = 0;
    QElapsedTimer t;
    // The statements a re-posted slip costs, by their first word (outside the timed runs).
    {
        std::map<QString, int> kinds;
        SetStatementHook([&kinds](const QString& sql) { ++kinds[sql.trimmed().section(u' ', 0, 0).toUpper()]; });
        ResendDay(QDate(2021, 7, 15), false);
        SetStatementHook({});
        QString label;
        for (const auto& [kind, n] : kinds)
            label += QStringLiteral("%1=%2 ").arg(kind).arg(double(n) / kResendSlips, 0, 'f', 1);
        state.SetLabel(("per slip: " + label).toStdString());
    }
    for (auto _ : state) {
        ClearMainDay();
        t.start();
        const ResendDayResult r = ResendDay(QDate(2021, 7, 15), false);
        const double u = double(t.nsecsElapsed()) / 1e9;
        const std::string missing = DayMissingOnMain();
        if (!r.Error.isEmpty() || r.Sent != kResendSlips || !missing.empty()) {
            state.SkipWithError(("the re-post did not send the day: " + r.Error.toStdString() + missing).c_str());
            break;
        }
        const MainDay day = ReadMainDay();
        ClearMainDay();
        t.restart();
        if (!BareDay(mainDb, mainEngine, day) || !DayMissingOnMain().empty()) {
            state.SkipWithError("the bare inserts refused a row");
            break;
        }
        const double b = double(t.nsecsElapsed()) / 1e9;
        resendSecs += u;
        bareSecs += b;
        state.SetIterationTime(u);
    }
    if (bareSecs > 0) {
        state.counters["ratio"] = resendSecs / bareSecs;
        state.counters["bare_ms"] = bareSecs * 1000 / double(state.iterations());
        state.counters["goal_ratio"] = 2;
    }
    state.counters["load"] = BenchLoadAverage();
}

} // namespace

BENCHMARK_CAPTURE(BM_ResendDay, SQLite, DbEngine::SQLite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ResendDay, PostgreSQL, DbEngine::PostgreSQL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

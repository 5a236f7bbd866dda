// The schema work every login repeats: CreateTables on a complete database (existence tests
// only) and EnsureMonthTables for a month that is already there, on each engine. Beside each run
// the same connection's driver runs a bare "SELECT 1" (one round trip): ratio_median is the
// schema run's median over the bare round trip's median; ms_median is the run's own median
// (goals on PostgreSQL: CreateTables <= 5 ms, EnsureMonthTables <= 3 ms).
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// A fresh database for the run: a SQLite file, or a PostgreSQL database on the cluster that
// ZEVPOS_TEST_PG names (dropped afterwards).
class BenchDb {
public:
    explicit BenchDb(DbEngine engine)
    {
        if (engine == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir_.filePath(QStringLiteral("bench.sqlite"));
            text_ = MakeConnText(p);
            return;
        }
        const QString admin = qEnvironmentVariable("ZEVPOS_TEST_PG");
        if (admin.isEmpty())
            return;
        admin_.open(admin, ShareMode::Separate);
        static int count = 0;
        name_ = QStringLiteral("zb_schema_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
        admin_.execute(admin_.dialect().dropDatabaseSql(name_));
        text_ = CreateServerDatabase(admin_, name_);
    }
    ~BenchDb()
    {
        ClearDbState();
        if (!name_.isEmpty())
            admin_.execute(admin_.dialect().dropDatabaseSql(name_));
    }
    const QString& text() const { return text_; }

private:
    QTemporaryDir dir_;
    Connection admin_;
    QString name_;
    QString text_;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void RunWithDatabases(benchmark::State& state, DbEngine engine, bool shared, void (*prepare)(),
                      void (*measure)(), const char* what, double goalMs)
{
    BenchDb local(engine);
    if (local.text().isEmpty()) {
        state.SkipWithError("ZEVPOS_TEST_PG is not set");
        return;
    }
    BenchDb main(engine);
    try {
        PosConn.open(local.text());
        MainConn.open(shared ? local.text() : main.text());
        prepare();
        QSqlQuery bare(PosConn.database());
        std::vector<double> runs, bares;
        QElapsedTimer t;
        for (auto _ : state) {
            t.start();
            measure();
            const double run = double(t.nsecsElapsed()) / 1e9;
            t.start();
            if (!bare.exec(QStringLiteral("SELECT 1")) || !bare.next()) {
                state.SkipWithError("the bare SELECT 1 failed");
                break;
            }
            bares.push_back(double(t.nsecsElapsed()) / 1e9);
            runs.push_back(run);
            state.SetIterationTime(run);
        }
        if (runs.empty())
            return ClearDbState();
        const double ratio = Median(runs) / Median(bares);
        state.counters["ms_median"] = Median(runs) * 1e3;
        state.counters["bare_us"] = Median(bares) * 1e6;
        state.counters["ratio_median"] = ratio;
        std::printf("%s on %s: %.2f ms, a bare SELECT 1: %.0f us, ratio %.1f (goal on PostgreSQL <= %.0f ms)\n",
                    what, qPrintable(EngineName(engine)), Median(runs) * 1e3, Median(bares) * 1e6, ratio, goalMs);
    } catch (const PosError& e) {
        state.SkipWithError(e.description().toStdString().c_str());
    }
    ClearDbState();
}

void BM_CreateTablesComplete(benchmark::State& state)
{
    RunWithDatabases(state, DbEngine(state.range(0)), false, &CreateTables, &CreateTables, "CreateTables", 5);
}

void BM_EnsureMonthTablesPresent(benchmark::State& state)
{
    RunWithDatabases(state, DbEngine(state.range(0)), false, [] { EnsureMonthTables(2107); },
                     [] { EnsureMonthTables(2107); }, "EnsureMonthTables", 3);
}

}  // namespace

BENCHMARK(BM_CreateTablesComplete)
    ->Arg(int(DbEngine::SQLite))
    ->Arg(int(DbEngine::PostgreSQL))
    ->ArgName("engine")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnsureMonthTablesPresent)
    ->Arg(int(DbEngine::SQLite))
    ->Arg(int(DbEngine::PostgreSQL))
    ->ArgName("engine")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// The schema work every login repeats: CreateTables on a complete database (existence tests
// only) and EnsureMonthTables for a month that is already there, on each engine.
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void RunWithDatabases(benchmark::State& state, DbEngine engine, bool shared, void (*prepare)(),
                      void (*measure)())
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
        for (auto _ : state)
            measure();
    } catch (const PosError& e) {
        state.SkipWithError(e.description().toStdString().c_str());
    }
    ClearDbState();
}

void BM_CreateTablesComplete(benchmark::State& state)
{
    RunWithDatabases(state, DbEngine(state.range(0)), false, &CreateTables, &CreateTables);
}

void BM_EnsureMonthTablesPresent(benchmark::State& state)
{
    RunWithDatabases(state, DbEngine(state.range(0)), false, [] { EnsureMonthTables(2107); },
                     [] { EnsureMonthTables(2107); });
}

}  // namespace

BENCHMARK(BM_CreateTablesComplete)
    ->Arg(int(DbEngine::SQLite))
    ->Arg(int(DbEngine::PostgreSQL))
    ->ArgName("engine")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnsureMonthTablesPresent)
    ->Arg(int(DbEngine::SQLite))
    ->Arg(int(DbEngine::PostgreSQL))
    ->ArgName("engine")
    ->Unit(benchmark::kMillisecond);

// The daily master download from a PostgreSQL main database into the terminal's SQLite file, by
// dumps (the login's road) and by the direct road, with a grocery's goods names, at 50,000 goods
// and (asked by name, it takes minutes) 1,000,000 goods, 12 barcodes to 100 goods, the goods' word
// index whole at its end; beside the same goods and barcodes copied by the engines' own libraries
// (libpq's COPY out, SQLite's C library inserting each row's text) into the same tables made
// without any word index, and the index then filled from them in one statement (bare_fill_s).
// MasterDownloadIndexed: a catalogue that changed little, and one new to the terminal. The purge of 12
// months of a 13-month local database beside bare statements doing the same deletes and drops.
// From a SQLite main (a one-terminal store): both roads beside SQLite's C library copying the same
// rows from file to file and the index filled from them in one statement, in wall and processor time.
// ratio_to_bare: ours over bare; load: the machine's load average; longest_answer_ms: the longest
// round trip to the main database, answer_room the bound of a round trip over it.
#include "answer_bound.h"
#include "bench_end.h"
#include "master_store.h"
#include "native_bare.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/word_index.h"
#include "exchange/master_download.h"
#include "exchange/purge_months.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultGoods = 50000;

// Args: road (0 by dumps, 1 the direct road), goods. A million goods only when asked by name.
void BM_MasterDownload(benchmark::State& state)
{
    const int goods = int(state.range(1));
    if (goods > kDefaultGoods
        && benchmark::GetBenchmarkFilter().find(std::to_string(goods)) == std::string::npos) {
        state.SkipWithError("takes minutes: run it by name, --benchmark_filter=MasterDownload/0/1000000");
        return;
    }
    MasterStore* store = Masters(state, goods);
    if (!store)
        return;
    const char* const tables[] = {"GdsCode", "BarCode"};
    double oursNs = 0, bareNs = 0, fillNs = 0, peakGrowth = 0;
    int64_t rows = 0, bareRows = 0;
    LongestOfParts answers;
    for (auto _ : state) {
        const double peakBefore = PeakRssMiB();
        QElapsedTimer t;
        t.start();
        answers.start();
        const MasterDownloadResult r = state.range(0) == 0 ? DownloadMasterTables() : ReceiveCodeTables();
        answers.end();
        oursNs += double(t.nsecsElapsed());
        peakGrowth = std::max(peakGrowth, PeakRssMiB() - peakBefore);
        if (!r.Failed.isEmpty())
            state.SkipWithError(r.Failed.join(u'\n').toStdString().c_str());
        rows = PosConn.query(u"SELECT count(*) FROM GdsCode"_qs).getInt64(0) + PosConn.query(u"SELECT count(*) FROM BarCode"_qs).getInt64(0);
        // The word index comes whole with the goods.
        if (!GoodsWordIndexWhole(PosConn) || GoodsWordIndexFillPending(PosConn))
            state.SkipWithError("the word index is not whole after the download");
        // The same tables, empty and without the word index, for the bare copy.
        for (const char* table : tables) {
            PosConn.execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            CreateCatalogueTable(PosConn, QLatin1String(table), QLatin1String(table), false);
        }
        PosConn.close();   // the bare copy writes the same file
        t.restart();
        bareRows = BareCopy(*store, tables, 2);
        bareNs += double(t.nsecsElapsed());
        PosConn.open(store->localText);
        MainConn = PosConn;
        // The index the download fills, filled from the bare copy's goods in one statement.
        t.restart();
        FillGoodsWordIndex(PosConn);
        fillNs += double(t.nsecsElapsed());
    }
    if (bareRows != rows)
        state.SkipWithError("the bare copy did not copy the rows the download did");
    state.counters["goods"] = goods;
    state.counters["rows"] = double(rows);
    state.counters["ours_s"] = oursNs / double(state.iterations()) / 1e9;
    state.counters["bare_s"] = bareNs / double(state.iterations()) / 1e9;
    state.counters["bare_fill_s"] = fillNs / double(state.iterations()) / 1e9;
    state.counters["peak_rss_growth_MiB"] = peakGrowth;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / (bareNs + fillNs) : 0;
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "MasterDownload", answers.most);
}
BENCHMARK(BM_MasterDownload)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Args({0, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- From a SQLite main ----

// Args: road (0 by dumps, 1 the direct road), goods. Wall and processor time each beside the
// bare copy's and the one-statement fill's (the process's own processor time: both engines run inside it).
void BM_MasterDownloadSqliteMain(benchmark::State& state)
{
    const int goods = int(state.range(1));
    static std::map<int, std::unique_ptr<SqliteMasterStore>> stores;
    auto& store = stores[goods];
    if (!store) {
        ClearDbState();
        store = std::make_unique<SqliteMasterStore>(goods);
        AtBenchEnd([] { stores.clear(); });
    }
    const char* const tables[] = {"GdsCode", "BarCode"};
    double oursNs = 0, bareNs = 0, oursCpu = 0, bareCpu = 0, fillNs = 0, fillCpu = 0;
    int64_t rows = 0, bareRows = 0;
    for (auto _ : state) {
        if (!PosConn.isOpen()) {
            PosConn.open(store->localText);
            MainConn = PosConn;
        }
        QElapsedTimer t;
        double cpu = ProcessCpuNs();
        t.start();
        const MasterDownloadResult r = state.range(0) == 0 ? DownloadMasterTables() : ReceiveCodeTables();
        oursNs += double(t.nsecsElapsed());
        oursCpu += ProcessCpuNs() - cpu;
        if (!r.Failed.isEmpty())
            return state.SkipWithError(r.Failed.join(u'\n').toStdString().c_str());
        if (!GoodsWordIndexWhole(PosConn) || GoodsWordIndexFillPending(PosConn))
            return state.SkipWithError("the word index is not whole after the download");
        rows = PosConn.query(u"SELECT count(*) FROM GdsCode"_qs).getInt64(0) + PosConn.query(u"SELECT count(*) FROM BarCode"_qs).getInt64(0);
        for (const char* table : tables) {
            PosConn.execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            CreateCatalogueTable(PosConn, QLatin1String(table), QLatin1String(table), false);
        }
        PosConn.close();
        cpu = ProcessCpuNs();
        t.restart();
        bareRows = BareSqliteCopy(*store, tables, 2);
        bareNs += double(t.nsecsElapsed());
        bareCpu += ProcessCpuNs() - cpu;
        // The download leaves the goods' word index whole: the bare copy's goods get theirs by the
        // one-statement fill.
        PosConn.open(store->localText);
        MainConn = PosConn;
        cpu = ProcessCpuNs();
        t.restart();
        FillGoodsWordIndex(PosConn);
        fillNs += double(t.nsecsElapsed());
        fillCpu += ProcessCpuNs() - cpu;
        if (!GoodsWordIndexWhole(PosConn))
            return state.SkipWithError("the one-statement fill left the index not whole");
        // The next run meets a catalogue new to it.
        PosConn.execute(u"DROP TABLE GdsCode"_qs);
        CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs, false);
    }
    if (bareRows != rows || rows != goods + goods * 12 / 100)
        state.SkipWithError("the download and the bare copy did not copy the main's rows");
    const double n = double(state.iterations());
    state.counters["goods"] = goods;
    state.counters["rows"] = double(rows);
    state.counters["ours_s"] = oursNs / n / 1e9;
    state.counters["bare_s"] = bareNs / n / 1e9;
    state.counters["ours_cpu_s"] = oursCpu / n / 1e9;
    state.counters["bare_cpu_s"] = bareCpu / n / 1e9;
    state.counters["bare_fill_s"] = fillNs / n / 1e9;
    state.counters["bare_fill_cpu_s"] = fillCpu / n / 1e9;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / bareNs : 0;
    state.counters["cpu_ratio_to_bare"] = bareCpu > 0 ? oursCpu / bareCpu : 0;
    state.counters["ratio_to_copy_and_fill"] = bareNs + fillNs > 0 ? oursNs / (bareNs + fillNs) : 0;
    state.counters["cpu_ratio_to_copy_and_fill"] = bareCpu + fillCpu > 0 ? oursCpu / (bareCpu + fillCpu) : 0;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_MasterDownloadSqliteMain)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// The morning download by the login's road with the goods' word index in its figure: whole at its
// end, checked, with the goods and barcodes counted against the main's. Args: case, goods.
// Case 0, a catalogue that changed little: the terminal holds yesterday's goods with their index
// (and what yesterday's renewal kept of them),
// the main has 1 % of its goods renamed (a different hundredth each run); beside the engine's own
// read of the main's goods and barcodes (libpq's COPY out). Case 1, a catalogue new to the
// terminal (its goods table made again, empty, with its index); beside the bare copy of the same
// rows (as MasterDownload's) and the index filled from them in one statement, the project's own
// fill, timed apart (fill_s): index_ratio is the download's time past the bare copy over it.
void BM_MasterDownloadIndexed(benchmark::State& state)
{
    const int goods = int(state.range(1));
    if (goods > kDefaultGoods && benchmark::GetBenchmarkFilter().find(std::to_string(goods)) == std::string::npos) {
        state.SkipWithError("takes minutes: run it by name");
        return;
    }
    MasterStore* store = Masters(state, goods);
    if (!store)
        return;
    const bool changedLittle = state.range(0) == 0;
    const char* const tables[] = {"GdsCode", "BarCode"};
    auto mainRows = [&] {
        return store->main.query(u"SELECT (SELECT count(*) FROM GdsCode) + (SELECT count(*) FROM BarCode)"_qs).getInt64(0);
    };
    auto localRows = [&] {
        return PosConn.query(u"SELECT (SELECT count(*) FROM GdsCode) + (SELECT count(*) FROM BarCode)"_qs).getInt64(0);
    };
    auto check = [&](const char* what) {
        if (!GoodsWordIndexWhole(PosConn) || GoodsWordIndexFillPending(PosConn)) {
            state.SkipWithError((std::string(what) + ": the word index is not whole after the download").c_str());
            return false;
        }
        if (localRows() != mainRows()) {
            state.SkipWithError((std::string(what) + ": the terminal's goods and barcodes are not the main's").c_str());
            return false;
        }
        return true;
    };
    // The days before, their index whole: the catalogue new to the terminal, then a day that
    // compared it (a store's morning follows one).
    LongestOfParts answers;
    if (changedLittle)
        for (const char* day : {"the first day", "yesterday"}) {
            answers.start();
            const MasterDownloadResult r = DownloadMasterTables();
            answers.end();
            if (!r.Failed.isEmpty() || !check(day))
                return state.SkipWithError(r.Failed.join(u'\n').toStdString().c_str());
        }
    static int day = 0;
    double oursNs = 0, baseNs = 0, fillNs = 0;
    int64_t written = 0;
    for (auto _ : state) {
        ++day;
        if (changedLittle) {
            store->main.execute(QStringLiteral("UPDATE GdsCode SET GcdName = GcdName || ' %1' WHERE GcdKey % 100 = %2").arg(day).arg(day % 100));
            store->main.execute(QStringLiteral("ANALYZE GdsCode"));
        } else {
            PosConn.execute(u"DROP TABLE GdsCode"_qs);
            CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs);
        }
        QElapsedTimer t;
        t.start();
        answers.start();
        const MasterDownloadResult r = DownloadMasterTables();
        answers.end();
        oursNs += double(t.nsecsElapsed());
        if (!r.Failed.isEmpty())
            return state.SkipWithError(r.Failed.join(u'\n').toStdString().c_str());
        if (!check("download"))
            return;
        written = changedLittle ? PosConn.query(u"SELECT count(*) FROM GdsCode WHERE GcdKey % 100 = ?"_qs, {day % 100}).getInt64(0) : goods;
        if (changedLittle) {
            t.restart();
            const long long read = BareRead(*store, tables, 2);
            baseNs += double(t.nsecsElapsed());
            if (read != mainRows())
                return state.SkipWithError("the bare read did not read the main's rows");
            continue;
        }
        for (const char* table : tables) {
            PosConn.execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            CreateCatalogueTable(PosConn, QLatin1String(table), QLatin1String(table), false);
        }
        PosConn.close();
        t.restart();
        const long long copied = BareCopy(*store, tables, 2);
        baseNs += double(t.nsecsElapsed());
        PosConn.open(store->localText);
        MainConn = PosConn;
        if (copied != mainRows())
            return state.SkipWithError("the bare copy did not copy the main's rows");
        t.restart();
        FillGoodsWordIndex(PosConn);
        fillNs += double(t.nsecsElapsed());
        if (!GoodsWordIndexWhole(PosConn))
            return state.SkipWithError("the one-statement fill left the index not whole");
    }
    const double n = double(state.iterations());
    state.counters["goods"] = goods;
    state.counters["rows"] = double(mainRows());
    state.counters["goods_changed"] = double(written);
    state.counters["ours_s"] = oursNs / n / 1e9;
    state.counters[changedLittle ? "bare_read_s" : "bare_copy_s"] = baseNs / n / 1e9;
    state.counters["ratio_to_bare"] = baseNs > 0 ? oursNs / baseNs : 0;
    if (!changedLittle) {
        state.counters["fill_s"] = fillNs / n / 1e9;
        state.counters["ratio_to_copy_and_fill"] = oursNs / (baseNs + fillNs);
        state.counters["index_ratio"] = fillNs > 0 ? (oursNs - baseNs) / fillNs : 0;
    }
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "MasterDownloadIndexed", answers.most);
}
BENCHMARK(BM_MasterDownloadIndexed)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Args({0, 200000})
    ->Args({1, 200000})
    ->Args({0, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// ---- The purge ----
void BM_PurgeTwelveMonths(benchmark::State& state)
{
    const QString templ = PurgeTemplate();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("run.db"));
    double oursNs = 0, bareNs = 0;
    int dropped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        QFile::copy(templ, file);
        ConnParts l;
        l.driver = QStringLiteral("SQLite");
        l.database = file;
        PosConn.open(MakeConnText(l));
        MainConn = PosConn;
        PosOnLineMode = 1;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const PurgeResult r = PurgeOldMonths();
        oursNs += double(t.nsecsElapsed());
        dropped = int(r.Dropped.size());
        state.PauseTiming();
        ClearDbState();
        QFile::remove(file);
        QFile::copy(templ, file);
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_purge"));
        bare.setDatabaseName(file);
        bare.open();
        state.ResumeTiming();
        t.restart();
        {
            QSqlQuery q(bare);
            q.exec(u"DELETE FROM PanChitT WHERE (PctYear<2021) OR (PctYear=2021 AND PctMon<=5)"_qs);
            for (int i = 0; i < 12; ++i) {
                const int y = 2020 + (5 + i) / 12;
                const int m = (5 + i) % 12 + 1;
                const QString sfx = MonthSuffix(MonthCode(y, m));
                for (const char* base : {"PanChit", "PanGods", "PanList", "PosLogs", "PanMoney"})
                    q.exec(QStringLiteral("DROP TABLE ") + QLatin1String(base) + sfx);
            }
        }
        bareNs += double(t.nsecsElapsed());
        state.PauseTiming();
        bare.close();
        bare = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bare_purge"));
        state.ResumeTiming();
    }
    state.counters["tables_dropped"] = dropped;
    state.counters["ours_s"] = oursNs / double(state.iterations()) / 1e9;
    state.counters["bare_s"] = bareNs / double(state.iterations()) / 1e9;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / bareNs : 0;
}
BENCHMARK(BM_PurgeTwelveMonths)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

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
#include "cold_day.h"
#include "master_floor.h"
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
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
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

// The morning download by the login's road with the goods' word index in its figure, each day as
// the store runs it: the program a new process (RunDownloadDay), the page cache cold (the server
// restarted and its files dropped from the cache, the terminal's files too). Each day's road and
// store are checked: the index whole, the terminal's goods and barcodes the main's. Args: case,
// goods. Case 0, a catalogue that changed little: the terminal holds yesterday's goods with their
// index and what yesterday's process kept of them (a first day and a day that compared, each a
// process of its own, run before), the main has 1 % of its goods renamed (a different hundredth
// each run); the download must read the main's row versions, not the terminal's goods, and only
// the renamed goods by their keys, and write only those. Beside it, in the same cold state, the
// floor of that work on libpq (COPY of the keys and versions, of the renamed goods by their keys,
// of the barcodes). Case 1, a catalogue new to the terminal (its goods table made again, empty,
// with its index); beside the bare copy of the same rows (as MasterDownload's, cold), SQLite's own
// FTS5 trigram table over the index's columns of the copied goods (fts5_trigram_s) and the
// project's one-statement fill (fill_s): index_ratio_to_fts5 is the download's time past the bare
// copy over the FTS5 build.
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
    auto openTerminal = [&] {
        PosConn.open(store->localText);
        MainConn = PosConn;
    };
    auto closeTerminal = [&] {
        MainConn.close();
        PosConn.close();
    };
    // The server restarted, every file of the server and the terminal out of the page cache.
    auto cold = [&] {
        closeTerminal();
        store->main.close();
        const QString failed = RestartServerCold(store->admin, BenchPgText());
        if (!failed.isEmpty()) {
            state.SkipWithError(failed.toStdString().c_str());
            return false;
        }
        EvictFromPageCache({store->dir.path()});
        store->admin.open(BenchPgText(), ShareMode::Separate);
        store->main.open(store->mainText, ShareMode::Separate);
        return true;
    };
    // A day in a new process; its figures, or nothing once the run failed. The index whole after
    // it, the goods and barcodes the main's.
    auto day = [&](const char* what) -> std::optional<DayOutcome> {
        closeTerminal();
        DayOutcome d = RunDownloadDay(store->mainText, store->localText, DataDir());
        if (!d.error.isEmpty()) {
            state.SkipWithError((std::string(what) + ": " + d.error.toStdString()).c_str());
            return std::nullopt;
        }
        openTerminal();
        if (!GoodsWordIndexWhole(PosConn) || GoodsWordIndexFillPending(PosConn)) {
            state.SkipWithError((std::string(what) + ": the word index is not whole after the download").c_str());
            return std::nullopt;
        }
        closeTerminal();
        if (const QString differs = TerminalGoodsAsMain(store->mainText, store->localFile); !differs.isEmpty()) {
            state.SkipWithError((std::string(what) + ": " + differs.toStdString()).c_str());
            return std::nullopt;
        }
        openTerminal();
        return d;
    };
    if (changedLittle)
        for (const char* before : {"the first day", "yesterday"})
            if (!day(before))
                return;
    static int today = 0;
    LongestAnswer answers;
    double oursS = 0, openS = 0, processS = 0, baseS = 0, fillS = 0, fts5S = 0, leftCached = 0;
    ChangedLittleFloor floorParts;
    int64_t written = 0;
    for (auto _ : state) {
        ++today;
        std::vector<long long> changedKeys;
        if (changedLittle) {
            store->main.execute(QStringLiteral("UPDATE GdsCode SET GcdName = GcdName || ' %1' WHERE GcdKey % 100 = %2").arg(today).arg(today % 100));
            store->main.execute(QStringLiteral("ANALYZE GdsCode"));
            for (Recordset rs = store->main.query(QStringLiteral("SELECT GcdKey FROM GdsCode WHERE GcdKey % 100 = ?"), {today % 100}); !rs.eof();
                 rs.moveNext())
                changedKeys.push_back(rs.getInt64(0));
        } else {
            PosConn.execute(u"DROP TABLE GdsCode"_qs);
            CreateCatalogueTable(PosConn, u"GdsCode"_qs, u"GdsCode"_qs);
        }
        if (!cold())
            return;
        leftCached = std::max(leftCached, double(CachedBytes({store->dir.path()})));
        const std::optional<DayOutcome> d = day(changedLittle ? "changed little" : "a new catalogue");
        if (!d)
            return;
        // Where the day's time went, for the notes.
        if (qEnvironmentVariableIntValue("ZEVPOS_BENCH_DAY_SPANS") == 1)
            std::fprintf(stderr, "%s\n", d->spans.join(u'\n').toUtf8().constData());
        oursS += (*d)["download_s"];
        if ((*d)["longest_answer_ms"] > double(answers.ms)) {
            answers.ms = qint64((*d)["longest_answer_ms"]);
            answers.sql = d->longestAnswerSql;
        }
        openS += (*d)["open_s"];
        processS += d->wallS;
        if (changedLittle) {
            // The road: the main's versions, then the renamed goods by their keys, a thousand a
            // statement; the terminal's goods not read; only the renamed written.
            const double n = double(changedKeys.size());
            const bool road = (*d)["local_goods_reads"] == 0 && (*d)["whole_reads"] == 0 && (*d)["version_reads"] == 1
                && (*d)["by_key_reads"] == std::ceil(n / 1000) && (*d)["goods_deleted"] == n && (*d)["goods_inserted"] == n;
            if (!road)
                return state.SkipWithError(QStringLiteral("another road: terminal's goods read %1, main's whole %2, versions %3, by keys %4, "
                                                          "deleted %5, inserted %6 (renamed %7)")
                                               .arg((*d)["local_goods_reads"]).arg((*d)["whole_reads"]).arg((*d)["version_reads"])
                                               .arg((*d)["by_key_reads"]).arg((*d)["goods_deleted"]).arg((*d)["goods_inserted"]).arg(n)
                                               .toStdString().c_str());
            written = int64_t(n);
            if (!cold())
                return;
            const ChangedLittleFloor f = ChangedLittleFloorRead(store->mainText, store->localFile, changedKeys);
            if (f.versions != goods || f.changed != int64_t(n) || f.barcodes != goods * 12 / 100 || f.keptBytes != (goods + 1) * 16)
                return state.SkipWithError("the floor did not read the main's rows");
            baseS += f.seconds();
            floorParts.linkS += f.linkS;
            floorParts.versionsS += f.versionsS;
            floorParts.changedS += f.changedS;
            floorParts.barcodesS += f.barcodesS;
            floorParts.keptS += f.keptS;
            openTerminal();
            continue;
        }
        if ((*d)["whole_reads"] != 1 || (*d)["version_reads"] != 1)
            return state.SkipWithError("a new catalogue not read whole, or its versions not kept for the next day");
        written = goods;
        for (const char* table : tables) {
            PosConn.execute(QStringLiteral("DROP TABLE ") + QLatin1String(table));
            CreateCatalogueTable(PosConn, QLatin1String(table), QLatin1String(table), false);
        }
        if (!cold())
            return;
        QElapsedTimer t;
        t.start();
        const long long copied = BareCopy(*store, tables, 2);
        baseS += double(t.nsecsElapsed()) / 1e9;
        if (copied != mainRows())
            return state.SkipWithError("the bare copy did not copy the main's rows");
        const double fts5 = Fts5TrigramBuild(store->localFile);
        if (fts5 < 0)
            return state.SkipWithError("SQLite's FTS5 trigram table was not built");
        fts5S += fts5;
        openTerminal();
        t.restart();
        FillGoodsWordIndex(PosConn);
        fillS += double(t.nsecsElapsed()) / 1e9;
        if (!GoodsWordIndexWhole(PosConn))
            return state.SkipWithError("the one-statement fill left the index not whole");
    }
    const double n = double(state.iterations());
    state.counters["goods"] = goods;
    state.counters["rows"] = double(mainRows());
    state.counters["goods_changed"] = double(written);
    state.counters["ours_s"] = oursS / n;
    state.counters["open_s"] = openS / n;
    state.counters["process_s"] = processS / n;
    state.counters["left_cached_MiB"] = leftCached / 1048576;
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "MasterDownloadIndexed", answers);
    if (changedLittle) {
        state.counters["floor_s"] = baseS / n;
        state.counters["floor_versions_s"] = floorParts.versionsS / n;
        state.counters["floor_changed_s"] = floorParts.changedS / n;
        state.counters["floor_barcodes_s"] = floorParts.barcodesS / n;
        state.counters["floor_link_s"] = floorParts.linkS / n;
        state.counters["floor_kept_s"] = floorParts.keptS / n;
        // The download with its links opened, over the floor with its link.
        state.counters["ratio_to_floor"] = baseS > 0 ? (oursS + openS) / baseS : 0;
        state.counters["goal_ratio"] = 1.5;
        return;
    }
    state.counters["bare_copy_s"] = baseS / n;
    state.counters["fill_s"] = fillS / n;
    state.counters["fts5_trigram_s"] = fts5S / n;
    state.counters["ratio_to_copy_and_fill"] = (oursS + openS) / (baseS + fillS);
    state.counters["index_ratio_to_fill"] = fillS > 0 ? (oursS + openS - baseS) / fillS : 0;
    state.counters["index_ratio_to_fts5"] = fts5S > 0 ? (oursS + openS - baseS) / fts5S : 0;
    state.counters["goal_index_ratio_to_fts5"] = 3;
}
BENCHMARK(BM_MasterDownloadIndexed)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Args({0, 200000})
    ->Args({1, 200000})
    ->Args({0, 1000000})
    ->Args({1, 1000000})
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

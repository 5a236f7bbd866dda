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
// ratio_to_bare: ours over bare; load: the machine's load average.
#include "bench_end.h"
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

QString MasterBenchPgText()
{
    const QString text = qEnvironmentVariable("ZEVPOS_BENCH_PG");
    return text.isEmpty() ? qEnvironmentVariable("ZEVPOS_TEST_PG") : text;
}

// Peak resident memory of the process so far, in MiB.
double PeakRssMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// INSERT ... SELECT of n rows into table: the given columns from expressions of g (1..n), every
// other column 0 or ''.
QString FillSql(const QString& table, const QString& base, int n, const std::map<QString, QString>& given, DbEngine engine)
{
    const db::TableDef* def = db::FindTableDef(base);
    QStringList names, values;
    for (const db::ColumnDef& c : def->columns) {
        const QString name = QLatin1String(c.name);
        names << name;
        auto it = given.find(name);
        values << (it != given.end() ? it->second
                                     : (c.type == db::SqlType::Char || c.type == db::SqlType::Text) ? u"''"_qs : u"0"_qs);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM ").arg(table, names.join(u','), values.join(u','));
    if (engine == DbEngine::PostgreSQL)
        return insert + QStringLiteral("generate_series(1,%1) g").arg(n);
    return QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ").arg(n) + insert
           + u"s"_qs;
}

// A grocery's names: maker, kind and goods from small lists, a size; two of them a barcode each.
const char* kGroceryName =
    "(ARRAY['고을','청정원','풀무원','오뚜기','CJ','동원','농협','해태','롯데','유기농'])[1 + g % 10] || ' ' || "
    "(ARRAY['가정용','국산','유기농','프리미엄','실속','대용량','저염','순한'])[1 + g / 10 % 8] || ' ' || "
    "(ARRAY['김치','두부','된장','고추장','식용유','라면','우유','햇반','참치','김','만두','어묵'])[1 + g / 80 % 12] || ' ' || "
    "(100 + g % 900) || 'g'";

struct MasterStore {
    QTemporaryDir dir;
    Connection admin;
    Connection main;
    QString pgName;
    QString mainText;
    QString localFile = dir.filePath(QStringLiteral("pos.db"));
    QString localText;
    int goods;

    explicit MasterStore(int goodsCount) : goods(goodsCount)
    {
        SetDataDir(dir.filePath(QStringLiteral("data")));
        admin.open(MasterBenchPgText(), ShareMode::Separate);
        pgName = QStringLiteral("zmst_%1_%2").arg(QCoreApplication::applicationPid()).arg(goods);
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
        admin.execute(QStringLiteral("CREATE DATABASE ") + pgName);
        ConnParts p = ParseConnText(MasterBenchPgText());
        p.database = pgName;
        mainText = MakeConnText(p);
        main.open(mainText, ShareMode::Separate);
        main.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
        for (const QString& t : tables)
            CreateCatalogueTable(main, t == tables.last() ? u"TrsMast"_qs : t, t, false);
        CreateCatalogueTable(main, u"CstCode"_qs, u"CstCode"_qs);
        main.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, goods,
                             {{u"GcdKey"_qs, u"g"_qs}, {u"GcdNo"_qs, u"1000000000 + g"_qs}, {u"GcdName"_qs, QLatin1String(kGroceryName)},
                              {u"GcdKyg"_qs, u"'1EA'"_qs}, {u"GcdBarcode"_qs, u"'88' || (10000000000 + g)"_qs},
                              {u"GcdBoxBarcode"_qs, u"CASE WHEN g % 10 = 0 THEN '188' || (10000000000 + g) ELSE '' END"_qs},
                              {u"GcdDanga"_qs, u"1000 + g % 5000"_qs}},
                             DbEngine::PostgreSQL));
        main.execute(FillSql(u"BarCode"_qs, u"BarCode"_qs, goods * 12 / 100,
                             {{u"BarBarcode"_qs, u"'99' || (10000000000 + g)"_qs}, {u"BarGdsKey"_qs, u"g * 8"_qs}}, DbEngine::PostgreSQL));
        main.execute(QStringLiteral("ANALYZE"));
        ConnParts l;
        l.driver = QStringLiteral("SQLite");
        l.database = localFile;
        localText = MakeConnText(l);
        PosConn.open(localText);
        MainConn = PosConn;
        CreateTables();
        CreateCatalogueTable(PosConn, u"TrsMast"_qs, tables.last());
        PosSettings.gsSetMainDB = mainText;
        PosSettings.gsSetPosDB = localText;
        PosOnLineMode = 1;
    }
    ~MasterStore()
    {
        ClearDbState();
        main.close();
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    }
};

MasterStore* Masters(benchmark::State& state, int goods)
{
    static std::map<int, std::unique_ptr<MasterStore>> stores;
    if (MasterBenchPgText().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return nullptr;
    }
    // One store at a time: a million goods fill the disk of a small machine.
    for (auto it = stores.begin(); it != stores.end();)
        it = it->first == goods ? std::next(it) : stores.erase(it);
    auto& s = stores[goods];
    if (!s) {
        ClearDbState();
        s = std::make_unique<MasterStore>(goods);
        AtBenchEnd([] { stores.clear(); });
    }
    return s.get();
}

// COPY's text form back to the fields' text: \N is NULL, backslash escapes undone.
void CopyFields(const char* line, int size, std::vector<std::string>& fields, std::vector<bool>& nulls)
{
    fields.clear();
    nulls.clear();
    std::string f;
    bool escaped = false;
    for (int i = 0; i <= size; ++i) {
        const char c = i < size ? line[i] : '\t';
        if (escaped) {
            f += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'N' ? '\x01' : c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '\t' || c == '\n') {
            if (c == '\n' && i < size)
                continue;
            nulls.push_back(f == "\x01");
            fields.push_back(f);
            f.clear();
            if (c == '\n')
                break;
        } else {
            f += c;
        }
    }
}

// The bare copy: each table read by libpq's COPY out of the main database and inserted by
// SQLite's C library, its text bound as read, one prepared insert and one transaction per table,
// into the table made again from the catalogue without the word index. Returns the rows copied.
long long BareCopy(const MasterStore& store, const char* const* tables, int count)
{
    const ConnParts p = ParseConnText(store.mainText);
    const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                .arg(p.server.section(u':', 0, 0), p.server.section(u':', 1, 1), p.uid, p.pwd, p.database)
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    sqlite3* lite = nullptr;
    sqlite3_open(store.localFile.toUtf8().constData(), &lite);
    sqlite3_exec(lite, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    long long rows = 0;
    std::vector<std::string> fields;
    std::vector<bool> nulls;
    for (int t = 0; t < count; ++t) {
        const std::string table = tables[t];
        sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
        PQclear(PQexec(pg, ("COPY " + table + " TO STDOUT").c_str()));
        sqlite3_stmt* ins = nullptr;
        char* line = nullptr;
        int size;
        while ((size = PQgetCopyData(pg, &line, 0)) > 0) {
            CopyFields(line, size, fields, nulls);
            PQfreemem(line);
            if (!ins) {
                std::string sql = "INSERT INTO " + table + " VALUES (?";
                for (std::size_t i = 1; i < fields.size(); ++i)
                    sql += ",?";
                sqlite3_prepare_v2(lite, (sql + ")").c_str(), -1, &ins, nullptr);
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (nulls[i])
                    sqlite3_bind_null(ins, int(i + 1));
                else
                    sqlite3_bind_text(ins, int(i + 1), fields[i].data(), int(fields[i].size()), SQLITE_STATIC);
            }
            if (sqlite3_step(ins) == SQLITE_DONE)
                ++rows;
            else if (rows == 0)
                std::fprintf(stderr, "bare insert into %s: %s\n", table.c_str(), sqlite3_errmsg(lite));
            sqlite3_reset(ins);
        }
        PQclear(PQgetResult(pg));
        sqlite3_finalize(ins);
        sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(lite);
    PQfinish(pg);
    return rows;
}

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
    for (auto _ : state) {
        const double peakBefore = PeakRssMiB();
        QElapsedTimer t;
        t.start();
        const MasterDownloadResult r = state.range(0) == 0 ? DownloadMasterTables() : ReceiveCodeTables();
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
}
BENCHMARK(BM_MasterDownload)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Args({0, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- From a SQLite main ----

// The processor time of the whole process so far, in nanoseconds.
double ProcessCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// A one-terminal store: the main database a SQLite file of its own beside the terminal's.
struct SqliteMasterStore {
    QTemporaryDir dir;
    QString mainFile = dir.filePath(QStringLiteral("main.db"));
    QString localFile = dir.filePath(QStringLiteral("pos.db"));
    QString mainText;
    QString localText;

    explicit SqliteMasterStore(int goods)
    {
        SetDataDir(dir.filePath(QStringLiteral("data")));
        ConnParts m;
        m.driver = QStringLiteral("SQLite");
        m.database = mainFile;
        mainText = MakeConnText(m);
        Connection main;
        main.open(mainText, ShareMode::Separate);
        const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
        for (const QString& t : tables)
            CreateCatalogueTable(main, t == tables.last() ? u"TrsMast"_qs : t, t, false);
        CreateCatalogueTable(main, u"CstCode"_qs, u"CstCode"_qs);
        main.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, goods,
                             {{u"GcdKey"_qs, u"g"_qs}, {u"GcdNo"_qs, u"1000000000 + g"_qs},
                              {u"GcdName"_qs, u"'청정원 가정용 김치 ' || (100 + g % 900) || 'g'"_qs}, {u"GcdKyg"_qs, u"'1EA'"_qs},
                              {u"GcdBarcode"_qs, u"'88' || (10000000000 + g)"_qs},
                              {u"GcdBoxBarcode"_qs, u"CASE WHEN g % 10 = 0 THEN '188' || (10000000000 + g) ELSE '' END"_qs},
                              {u"GcdDanga"_qs, u"1000 + g % 5000"_qs}},
                             DbEngine::SQLite));
        main.execute(FillSql(u"BarCode"_qs, u"BarCode"_qs, goods * 12 / 100,
                             {{u"BarBarcode"_qs, u"'99' || (10000000000 + g)"_qs}, {u"BarGdsKey"_qs, u"g * 8"_qs}}, DbEngine::SQLite));
        main.close();
        ConnParts l;
        l.driver = QStringLiteral("SQLite");
        l.database = localFile;
        localText = MakeConnText(l);
        PosConn.open(localText);
        MainConn = PosConn;
        CreateTables();
        CreateCatalogueTable(PosConn, u"TrsMast"_qs, tables.last());
        PosSettings.gsSetMainDB = mainText;
        PosSettings.gsSetPosDB = localText;
        PosOnLineMode = 1;
    }
    ~SqliteMasterStore() { ClearDbState(); }
};

// The bare copy from a SQLite main: each table read by SQLite's C library and inserted into the
// terminal's file by it, each value bound as read, one prepared insert and one transaction per
// table. Returns the rows copied.
long long BareSqliteCopy(const SqliteMasterStore& store, const char* const* tables, int count)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(store.mainFile.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(store.localFile.toUtf8().constData(), &to);
    sqlite3_exec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    long long rows = 0;
    for (int t = 0; t < count; ++t) {
        const std::string table = tables[t];
        sqlite3_stmt* sel = nullptr;
        sqlite3_prepare_v2(from, ("SELECT * FROM " + table).c_str(), -1, &sel, nullptr);
        const int n = sqlite3_column_count(sel);
        std::string sql = "INSERT INTO " + table + " VALUES (?";
        for (int i = 1; i < n; ++i)
            sql += ",?";
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(to, (sql + ")").c_str(), -1, &ins, nullptr);
        sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
            if (sqlite3_step(ins) == SQLITE_DONE)
                ++rows;
            sqlite3_reset(ins);
        }
        sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins);
        sqlite3_finalize(sel);
    }
    sqlite3_close(to);
    sqlite3_close(from);
    return rows;
}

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

// The engine's own read of the main's rows: each table by libpq's COPY out, its lines counted.
long long BareRead(const MasterStore& store, const char* const* tables, int count)
{
    const ConnParts p = ParseConnText(store.mainText);
    const QByteArray info = QStringLiteral("host='%1' port='%2' user='%3' password='%4' dbname='%5'")
                                .arg(p.server.section(u':', 0, 0), p.server.section(u':', 1, 1), p.uid, p.pwd, p.database)
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    long long rows = 0;
    for (int t = 0; t < count; ++t) {
        PQclear(PQexec(pg, (std::string("COPY ") + tables[t] + " TO STDOUT").c_str()));
        char* line = nullptr;
        while (PQgetCopyData(pg, &line, 0) > 0) {
            PQfreemem(line);
            ++rows;
        }
        PQclear(PQgetResult(pg));
    }
    PQfinish(pg);
    return rows;
}

// The morning download by the login's road with the goods' word index in its figure: whole at its
// end, checked, with the goods and barcodes counted against the main's. Args: case, goods.
// Case 0, a catalogue that changed little: the terminal holds yesterday's goods with their index,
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
    // Yesterday's download, its index whole.
    if (changedLittle) {
        const MasterDownloadResult r = DownloadMasterTables();
        if (!r.Failed.isEmpty() || !check("yesterday"))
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
        const MasterDownloadResult r = DownloadMasterTables();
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
}
BENCHMARK(BM_MasterDownloadIndexed)
    ->Args({0, kDefaultGoods})
    ->Args({1, kDefaultGoods})
    ->Args({0, 200000})
    ->Args({1, 200000})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// ---- The purge ----

constexpr int kSlipsPerMonth = 3000;

// A local database with 13 months of sales (June 2020 to June 2021): month tables and rows of the
// base tables, every slip sent. Built once into a template file that each run copies.
QString PurgeTemplate()
{
    static QTemporaryDir dir;
    static QString file;
    if (!file.isEmpty())
        return file;
    file = dir.filePath(QStringLiteral("purge.db"));
    ConnParts l;
    l.driver = QStringLiteral("SQLite");
    l.database = file;
    PosConn.open(MakeConnText(l));
    MainConn = PosConn;
    CreateTables();
    PosConn.execute(u"INSERT INTO ZevRegistry (RegKey, RegInt) VALUES ('PosVeldaDelYear', 2021), ('PosVeldaDelMon', 5)"_qs);
    PosConn.beginTrans();
    for (int i = 0; i < 13; ++i) {
        const int y = 2020 + (5 + i) / 12;
        const int m = (5 + i) % 12 + 1;
        const QString sfx = MonthSuffix(MonthCode(y, m));
        const QString ym = QString::number(y), mm = QString::number(m);
        for (const char* base : {"PanChit", "PanGods", "PanList", "PosLogs", "PanMoney"})
            CreateCatalogueTable(PosConn, QLatin1String(base), QLatin1String(base) + sfx);
        PosConn.execute(FillSql(u"PanChit"_qs + sfx, u"PanChit"_qs, kSlipsPerMonth,
                                {{u"PctYear"_qs, ym}, {u"PctMon"_qs, mm}, {u"PctDay"_qs, u"1 + g % 28"_qs},
                                 {u"PctChtNo"_qs, u"g"_qs}, {u"PctJunsong"_qs, u"1"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanGods"_qs + sfx, u"PanGods"_qs, kSlipsPerMonth * 3,
                                {{u"PcgYear"_qs, ym}, {u"PcgMon"_qs, mm}, {u"PcgDay"_qs, u"1 + g % 28"_qs},
                                 {u"PcgChtNo"_qs, u"g / 3"_qs}, {u"PcgSeqNo"_qs, u"g % 3"_qs}, {u"PcgJunsong"_qs, u"1"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanList"_qs + sfx, u"PanList"_qs, kSlipsPerMonth,
                                {{u"PclYear"_qs, ym}, {u"PclMon"_qs, mm}, {u"PclDay"_qs, u"1 + g % 28"_qs}, {u"PclChtNo"_qs, u"g"_qs}},
                                DbEngine::SQLite));
        PosConn.execute(FillSql(u"PanChitT"_qs, u"PanChitT"_qs, kSlipsPerMonth,
                                {{u"PctYear"_qs, ym}, {u"PctMon"_qs, mm}, {u"PctDay"_qs, u"1 + g % 28"_qs},
                                 {u"PctChtNo"_qs, u"g"_qs}},
                                DbEngine::SQLite));
    }
    PosConn.commitTrans();
    CreateWatGodsTSpeedTable();
    ClearDbState();
    return file;
}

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

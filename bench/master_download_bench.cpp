// The daily master download of 360,000 master rows (240,000 goods, 120,000 barcodes) from a
// PostgreSQL main database into the terminal's SQLite file, by the direct road and by dumps,
// beside a bare streamed copy of the same rows (forward-only read, one prepared insert, one
// transaction per table); and the purge of 12 months of a 13-month local database beside bare
// statements doing the same deletes and drops. ratio_to_bare: ours over bare.
#include "bench_end.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "exchange/master_download.h"
#include "exchange/purge_months.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kGoods = 240000;
constexpr int kBarcodes = 120000;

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

struct MasterStore {
    QTemporaryDir dir;
    Connection admin;
    Connection main;
    QString pgName;
    QString mainText;
    QString localFile = dir.filePath(QStringLiteral("pos.db"));
    QString localText;

    MasterStore()
    {
        SetDataDir(dir.filePath(QStringLiteral("data")));
        admin.open(MasterBenchPgText(), ShareMode::Separate);
        pgName = QStringLiteral("zmst_%1").arg(QCoreApplication::applicationPid());
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
        admin.execute(QStringLiteral("CREATE DATABASE ") + pgName);
        ConnParts p = ParseConnText(MasterBenchPgText());
        p.database = pgName;
        mainText = MakeConnText(p);
        main.open(mainText, ShareMode::Separate);
        main.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        const QStringList tables = MasterTables(MonthCode(platform::Today().year(), platform::Today().month()));
        for (const QString& t : tables)
            CreateCatalogueTable(main, t == tables.last() ? u"TrsMast"_qs : t, t);
        CreateCatalogueTable(main, u"CstCode"_qs, u"CstCode"_qs);
        main.execute(FillSql(u"GdsCode"_qs, u"GdsCode"_qs, kGoods,
                             {{u"GcdKey"_qs, u"g"_qs}, {u"GcdNo"_qs, u"g"_qs}, {u"GcdName"_qs, u"'상품 ' || g"_qs},
                              {u"GcdBarcode"_qs, u"'880' || g"_qs}, {u"GcdDanga"_qs, u"1000 + g % 5000"_qs}},
                             DbEngine::PostgreSQL));
        main.execute(FillSql(u"BarCode"_qs, u"BarCode"_qs, kBarcodes,
                             {{u"BarBarcode"_qs, u"'990' || g"_qs}, {u"BarGdsKey"_qs, u"g"_qs}}, DbEngine::PostgreSQL));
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

MasterStore* Masters(benchmark::State& state)
{
    static std::unique_ptr<MasterStore> s;
    if (MasterBenchPgText().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return nullptr;
    }
    if (!s) {
        s = std::make_unique<MasterStore>();
        AtBenchEnd([] { s.reset(); });
    }
    return s.get();
}

// Arg 0: by dumps; 1: the direct road.
void BM_MasterDownload(benchmark::State& state)
{
    MasterStore* store = Masters(state);
    if (!store)
        return;
    const ConnParts p = ParseConnText(store->mainText);
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bare_master_main"));
    bare.setHostName(p.server.section(u':', 0, 0));
    bare.setPort(p.server.section(u':', 1, 1).toInt());
    bare.setUserName(p.uid);
    bare.setPassword(p.pwd);
    bare.setDatabaseName(p.database);
    bare.open();
    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_master_local"));
    local.setDatabaseName(store->localFile);
    double oursNs = 0, bareNs = 0, peakGrowth = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        const double peakBefore = PeakRssMiB();
        QElapsedTimer t;
        t.start();
        const MasterDownloadResult r = state.range(0) == 0 ? DownloadMasterTables() : ReceiveCodeTables();
        oursNs += double(t.nsecsElapsed());
        peakGrowth = std::max(peakGrowth, PeakRssMiB() - peakBefore);
        if (!r.Failed.isEmpty())
            state.SkipWithError(r.Failed.join(u'\n').toStdString().c_str());
        rows = PosConn.query(u"SELECT count(*) FROM GdsCode"_qs).getInt64(0)
               + PosConn.query(u"SELECT count(*) FROM BarCode"_qs).getInt64(0);
        PosConn.close();   // the bare copy writes the same file

        local.open();
        t.restart();
        for (const char* table : {"GdsCode", "BarCode"}) {
            const QString name = QLatin1String(table);
            local.transaction();
            QSqlQuery(local).exec(QStringLiteral("DELETE FROM ") + name);
            QSqlQuery read(bare);
            read.setForwardOnly(true);
            read.exec(QStringLiteral("SELECT * FROM ") + name);
            const int n = read.record().count();
            QSqlQuery ins(local);
            ins.prepare(QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (?") + u",?"_qs.repeated(n - 1) + u')');
            while (read.next()) {
                for (int i = 0; i < n; ++i)
                    ins.bindValue(i, read.value(i));
                ins.exec();
            }
            local.commit();
        }
        bareNs += double(t.nsecsElapsed());
        local.close();
        PosConn.open(store->localText);
        MainConn = PosConn;
    }
    local = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_master_local"));
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_master_main"));
    state.counters["rows"] = double(rows);
    state.counters["ours_s"] = oursNs / double(state.iterations()) / 1e9;
    state.counters["bare_s"] = bareNs / double(state.iterations()) / 1e9;
    state.counters["peak_rss_growth_MiB"] = peakGrowth;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / bareNs : 0;
}
BENCHMARK(BM_MasterDownload)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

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

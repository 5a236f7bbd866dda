// A barcode scan at a store's real volume, on SQLite and on PostgreSQL: 200,000 goods (and a
// store of 2,000 beside it, which must cost the same per scan), 20,000 coupon links and 20,000
// bundle links. Beside each lookup, in the same loop, the bare driver reads the same goods row:
// the same columns of the goods table, by the same barcode, prepared once. The counter
// ratio_to_bare is the lookups' time over the bare selects' time, ratio_median the same for the
// median of each (steadier on a machine busy with other work); bare_us is one bare select.
// ratio_to_statement compares the lookup with its own goods statement run bare (prepared once,
// values bound): what the layer and the record reading add, apart from the joins and the order
// the lookup's statement needs.
#include "bench_db.h"
#include "bench_end.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/schema.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kLinks = 20000;

// The goods of the scan: the store's middle goods, listed under one bundle rule.
long long ProbeKey(int goods)
{
    return goods / 2;
}

QString ProbeBarcode(int goods)
{
    return QStringLiteral("88%1").arg(10000000000LL + ProbeKey(goods));
}

// One store: its own SQLite file or PostgreSQL database, filled once per run by set statements
// that read the same on both engines.
struct Store : BenchDb {
    DbEngine engine;
    int goods;

    Store(DbEngine e, int n)
        : BenchDb(e, QStringLiteral("zgl_%1_%2").arg(QCoreApplication::applicationPid()).arg(n), QStringLiteral("store.db")),
          engine(e), goods(n)
    {
        if (text.isEmpty())
            return;
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "ZevRegistry", "SleDate"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ");
        c.beginTrans();
        c.execute(series.arg(n)
                  + QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdMeip, GcdDanga, "
                                   "GcdMech, GcdMech2, GcdTax, GcdSel1, GcdCmsSu, GcdBmn1Key, GcdStdate, GcdEddate, "
                                   "GcdSaleSel, GcdSss5) "
                                   "SELECT g, 100000+g, '상품 ' || g, '1EA', '88' || (10000000000+g), 700+g%300, "
                                   "800+g%300, 1000+g%5000, 1000+g%5000, 1, 0, 1, g%40, '20210101', '20211231', 0, 1 FROM s"));
        // Links of other goods (seven apart, none of them the probe), then the probe's own bundle.
        c.execute(series.arg(kLinks) + QStringLiteral("INSERT INTO CmsCode (CmsNo, CmsNo2) SELECT 900000+g%50, 7*g FROM s"));
        c.execute(series.arg(kLinks) + QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) SELECT g%200, 7*g+3 FROM s"));
        c.execute(QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) VALUES (5, ?)"), {ProbeKey(n)});
        c.execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt) VALUES ('PosGdsBnsPoint', 1)"));
        c.commitTrans();
        c.execute(QStringLiteral("ANALYZE"));
    }
};

Store* TheStore(DbEngine engine, int goods) { return SharedStore<Store>(engine, goods); }

// The bare driver reading the goods row by its barcode: prepared once, every column read.
struct BareSelect {
    QSqlQuery q;
    bool withSetting;
    BareSelect(const QSqlDatabase& db, const QString& sql, bool setting) : q(db), withSetting(setting)
    {
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(sql);
    }
    int columns = -1;
    long long run(const QString& barcode)
    {
        int i = 0;
        if (withSetting)
            q.bindValue(i++, QStringLiteral("PosGdsBnsPoint"));
        q.bindValue(i, barcode);
        q.exec();
        long long found = 0;
        while (q.next()) {
            if (columns < 0)
                columns = q.record().count();
            const int n = columns;
            std::vector<QVariant> row;
            row.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                row.push_back(q.value(i));
            found += row[0].toLongLong();
        }
        q.finish();
        return found;
    }
};

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_BarcodeScan(benchmark::State& state, DbEngine engine)
{
    const int goods = int(state.range(0));
    Store* store = TheStore(engine, goods);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    MainConn.open(store->text, ShareMode::Separate);
    PosConn = MainConn;
    WorkDate = {2021, 7, 15};
    SaleTrs = {Currency(), Currency::fromInt(kWalkInAccountNo), QString()};
    const QString barcode = ProbeBarcode(goods);
    BareSelect bare(MainConn.database(), QStringLiteral("SELECT * FROM GdsCode WHERE GcdBarcode=?"), false);
    BareSelect statement(MainConn.database(), GoodsByBarcodeSql(), true);
    // All warm: the lookup's statements prepared, the bare ones run once.
    FindGoodsByBarcode(barcode);
    bare.run(barcode);
    statement.run(barcode);

    std::vector<double> lookups, bares;
    double statementSecs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        benchmark::DoNotOptimize(FindGoodsByBarcode(barcode));
        const double l = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        benchmark::DoNotOptimize(bare.run(barcode));
        bares.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        benchmark::DoNotOptimize(statement.run(barcode));
        statementSecs += double(t.nsecsElapsed()) / 1e9;
        lookups.push_back(l);
        state.SetIterationTime(l);
    }
    const double lookupSecs = std::accumulate(lookups.begin(), lookups.end(), 0.0);
    const double bareSecs = std::accumulate(bares.begin(), bares.end(), 0.0);
    if (GdsCodeRec.GcdKey != Currency::fromInt(ProbeKey(goods)) || GdsLookupResult.BssNo != Currency::fromInt(5))
        state.SkipWithError("the probe goods was not found as it should be");
    if (bareSecs > 0) {
        state.counters["ratio_to_bare"] = lookupSecs / bareSecs;
        state.counters["ratio_median"] = Median(lookups) / Median(bares);
        state.counters["ratio_to_statement"] = lookupSecs / statementSecs;
        state.counters["bare_us"] = bareSecs * 1e6 / double(state.iterations());
    }
    bare.q = QSqlQuery();
    statement.q = QSqlQuery();
    ClearDbState();
}

} // namespace

BENCHMARK_CAPTURE(BM_BarcodeScan, SQLite, DbEngine::SQLite)
    ->Arg(2000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BarcodeScan, PostgreSQL, DbEngine::PostgreSQL)
    ->Arg(2000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMicrosecond);

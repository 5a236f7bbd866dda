// Barcode lookup in a store of 200,000 goods and 400,000 barcodes on SQLite, beside a bare
// SELECT of the same barcode through the barcode table's index. The lookup's ratio_to_bare
// counter is how many bare selects one lookup costs.
#include "core/session.h"
#include "db/connection.h"
#include "db/schema.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr int kGoods = 200000;
constexpr int kBarcodes = 400000;

QString Barcode(int n)
{
    return QStringLiteral("88%1").arg(n, 11, 10, QLatin1Char('0'));
}

// The store is built once per run: one transaction, prepared inserts.
struct Store {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    Store()
    {
        MainConn.open(QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=") + dir->filePath(QStringLiteral("s.db")),
                      ShareMode::Separate);
        PosConn = MainConn;
        for (const char* t : {"GdsCode", "BarCode", "CmsCode", "BssCode", "TrsPris", "ZevRegistry"})
            CreateCatalogueTable(MainConn, QString::fromLatin1(t), QString::fromLatin1(t));
        MainConn.beginTrans();
        QSqlQuery goods(MainConn.database());
        goods.prepare(QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdBarcode, GcdMech) VALUES (?,?,?,?,?)"));
        QSqlQuery bar(MainConn.database());
        bar.prepare(QStringLiteral("INSERT INTO BarCode (BarBarCode, BarGubun, BarGdsKey) VALUES (?,?,?)"));
        for (int k = 1; k <= kGoods; ++k) {
            goods.addBindValue(k);
            goods.addBindValue(100000 + k);
            goods.addBindValue(QStringLiteral("상품 %1").arg(k));
            goods.addBindValue(Barcode(2 * k));
            goods.addBindValue(1000 + k % 5000);
            goods.exec();
        }
        for (int b = 1; b <= kBarcodes; ++b) {
            bar.addBindValue(Barcode(b));
            bar.addBindValue(0);
            bar.addBindValue((b + 1) / 2);
            bar.exec();
        }
        MainConn.commitTrans();
        WorkDate = {2021, 7, 15};
        SaleTrs = {Currency(), Currency::fromInt(kWalkInAccountNo), QString()};
    }
    ~Store() { ClearDbState(); }
};

Store& TheStore()
{
    static Store store;
    return store;
}

// The goods in the middle of the store.
const QString& Probe()
{
    static const QString code = Barcode(kGoods);
    return code;
}

struct Bare {
    QSqlQuery q{MainConn.database()};
    Bare() { q.prepare(QStringLiteral("SELECT BarGdsKey FROM BarCode WHERE BarBarCode=?")); }
    long long run()
    {
        q.addBindValue(Probe());
        q.exec();
        long long key = 0;
        if (q.next())
            key = q.value(0).toLongLong();
        q.finish();
        return key;
    }
};

void BM_BareIndexedBarcodeSelect(benchmark::State& state)
{
    TheStore();
    Bare bare;
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.run());
}
BENCHMARK(BM_BareIndexedBarcodeSelect)->Unit(benchmark::kMicrosecond);

void BM_FindGoodsByBarcode(benchmark::State& state)
{
    TheStore();
    if (state.range(0) == 1)
        MainConn.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS BenchGcdBarcode ON GdsCode (GcdBarcode)"));
    using Clock = std::chrono::steady_clock;
    long long lookups = 0;
    Clock::duration lookupTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(FindGoodsByBarcode(Probe()));
        lookupTime += Clock::now() - t0;
        ++lookups;
    }
    if (GdsCodeRec.GcdKey != Currency::fromInt(kGoods / 2))
        state.SkipWithError("the probe barcode was not found");

    Bare bare;
    constexpr int kBareRuns = 2000;
    const auto t0 = Clock::now();
    for (int i = 0; i < kBareRuns; ++i)
        benchmark::DoNotOptimize(bare.run());
    const double bareEach = std::chrono::duration<double>(Clock::now() - t0).count() / kBareRuns;
    const double lookupEach = std::chrono::duration<double>(lookupTime).count() / double(std::max(1LL, lookups));
    state.counters["ratio_to_bare"] = lookupEach / bareEach;
}
// Argument 0: the goods table as the schema defines it (no index on the barcode column, so every
// lookup reads the whole table); 1: with an index on GcdBarcode added, to show what one would give.
BENCHMARK(BM_FindGoodsByBarcode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

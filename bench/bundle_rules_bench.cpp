// The bundle rules run on every key of the sale: here over a full sale of 150 lines, with 20
// active rules of which each call applies one (the rule of the line edited last, in turn), on
// SQLite and on PostgreSQL. Beside each call, in the same loop, two bare baselines: reading the
// 150 rows' cells the routine reads (goods key, quantity, price), and the bare driver running the
// routine's statements (the rule, and the membership of the sale's goods in one select), prepared
// once. The counter ratio_to_cells is the rules' time over the cell reads' time, ratio_to_bare
// over the bare statements' time (what the layer, the grid and the arithmetic add to the database
// work); ratio_median is the latter for the medians (steadier on a busy machine).
#include "bench_db.h"
#include "bench_end.h"

#include "core/session.h"
#include "core/values.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/bundle_rules.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "ui/grid_routines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kRules = 20;
constexpr int kLines = 150;
constexpr int kGoods = 2000;

// Goods 1..2000; rule r (1..20) lists every goods g with g % 20 == r - 1, sets of 3.
struct Store : BenchDb {
    explicit Store(DbEngine e)
        : BenchDb(e, QStringLiteral("zbr_%1").arg(QCoreApplication::applicationPid()), QStringLiteral("store.db"))
    {
        if (text.isEmpty())
            return;
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"GdsCode", "BsnCode", "BssCode"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ");
        c.beginTrans();
        c.execute(series.arg(kGoods)
                  + QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdMech) "
                                   "SELECT g, 100000+g, '상품 ' || g, 500+g%40*100 FROM s"));
        c.execute(series.arg(kGoods) + QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) SELECT 1+g%20, g FROM s"));
        c.execute(series.arg(kRules)
                  + QStringLiteral("INSERT INTO BsnCode (bsnNo, bsnSu, bsnMech, bsnSaleSel, bsnStDate, bsnEdDate, "
                                   "bsnYoil, bsnSaleGbn1, bsnSaleGbn2, bsnStTime1, bsnEdTime1) "
                                   "SELECT g, 3, 2000+g*10, 1, '20210101', '20211231', 0, 0, 0, '0000', '2359' FROM s"));
        c.commitTrans();
        c.execute(QStringLiteral("ANALYZE"));
    }
};

Store* TheStore(DbEngine engine)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[int(engine)];
    if (!s) {
        if (stores.size() == 1)
            AtBenchEnd([] {
                ClearDbState();
                stores.clear();
            });
        s = std::make_unique<Store>(engine);
    }
    return s->text.isEmpty() ? nullptr : s.get();
}

// A full sale: goods 1..150 with one to three pieces each, every rule's goods among them.
void FillSale(platform::SpreadGrid& grid)
{
    grid.setMaxCols(kSaleGridCols);
    grid.setMaxRows(kSaleGridRows);
    for (int row = 1; row <= kLines; ++row) {
        const int qty = 1 + row % 3;
        const int price = 500 + row % 40 * 100;
        GridSet(grid, row, ColGoodsKey, QString::number(row));
        GridSet(grid, row, ColQty, QString::number(qty));
        GridSet(grid, row, ColPrice, QString::number(price));
        GridSet(grid, row, ColAmount, QString::number(qty * price));
        GridSet(grid, row, ColBundleNo, QString::number(1 + row % kRules));
    }
}

// What the routine reads of the grid, read bare.
long long ReadCells(platform::SpreadGrid& grid)
{
    long long sum = 0;
    for (int row = 1; row <= kSaleGridRows; ++row) {
        sum += CurNz(GridGet(grid, row, ColGoodsKey)).raw();
        sum += ParseAmount(GridGet(grid, row, ColQty)).raw();
        sum += ParseAmount(GridGet(grid, row, ColPrice)).raw();
    }
    return sum;
}

// The routine's statements on the bare driver, prepared once.
struct BareStatements {
    QSqlQuery rule;
    QSqlQuery member;
    explicit BareStatements(const QSqlDatabase& db) : rule(db), member(db)
    {
        for (QSqlQuery* q : {&rule, &member}) {
            q->setForwardOnly(true);
            q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        }
        rule.prepare(QStringLiteral("SELECT * FROM BsnCode WHERE BsnNo=?"));
        QStringList marks;
        for (int i = 0; i < kSaleGridRows; ++i)
            marks << QStringLiteral("?");
        member.prepare(QStringLiteral(" SELECT DISTINCT A.GcdKey FROM GdsCode A "
                                      " INNER JOIN BssCode B ON A.GcdKey=B.BssNo2 "
                                      " WHERE B.BssNo=? AND A.GcdKey IN (")
                       + marks.join(u',') + QStringLiteral(") "));
    }
    long long run(int ruleNo)
    {
        long long found = 0;
        rule.bindValue(0, ruleNo);
        rule.exec();
        while (rule.next())
            found += rule.value(0).toLongLong();
        rule.finish();
        member.bindValue(0, ruleNo);
        for (int goods = 1; goods <= kSaleGridRows; ++goods)
            member.bindValue(goods, goods <= kLines ? QVariant(goods) : QVariant());
        member.exec();
        while (member.next())
            found += member.value(0).toLongLong();
        member.finish();
        return found;
    }
};

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct NoonClock : platform::Clock {
    QDateTime now() const override { return QDateTime(QDate(2021, 7, 15), QTime(12, 0)); }
};

void BM_BundleRules(benchmark::State& state, DbEngine engine)
{
    Store* store = TheStore(engine);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    MainConn.open(store->text, ShareMode::Separate);
    PosConn = MainConn;
    WorkDate = {2021, 7, 15};
    NoonClock clock;
    platform::setClock(&clock);
    platform::SpreadGrid grid;
    FillSale(grid);
    BareStatements bare(MainConn.database());
    HalinFlag = 1;
    // All warm: the kept statements prepared, the bare ones run once.
    CurrentBundleNo = Currency::fromInt(1);
    ApplyBundleRules(grid);
    bare.run(1);
    ReadCells(grid);
    // Line 20 (goods 20, rule 1, three pieces at 2,500) takes part in the rule's sets.
    if (GridGet(grid, 20, ColAmount) == QStringLiteral("7500")) {
        state.SkipWithError("the rule changed no amount");
        return;
    }

    std::vector<double> rules, bares;
    double cellSecs = 0;
    QElapsedTimer t;
    int call = 0;
    for (auto _ : state) {
        const int ruleNo = 1 + call++ % kRules;
        CurrentBundleNo = Currency::fromInt(ruleNo);
        t.start();
        ApplyBundleRules(grid);
        const double r = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        benchmark::DoNotOptimize(ReadCells(grid));
        cellSecs += double(t.nsecsElapsed()) / 1e9;
        t.restart();
        benchmark::DoNotOptimize(bare.run(ruleNo));
        bares.push_back(double(t.nsecsElapsed()) / 1e9);
        rules.push_back(r);
        state.SetIterationTime(r);
    }
    const double ruleSecs = std::accumulate(rules.begin(), rules.end(), 0.0);
    const double bareSecs = std::accumulate(bares.begin(), bares.end(), 0.0);
    if (cellSecs > 0 && bareSecs > 0) {
        state.counters["ratio_to_cells"] = ruleSecs / cellSecs;
        state.counters["ratio_to_bare"] = ruleSecs / bareSecs;
        state.counters["ratio_median"] = Median(rules) / Median(bares);
        state.counters["cells_us"] = cellSecs * 1e6 / double(state.iterations());
    }
    bare.rule = QSqlQuery();
    bare.member = QSqlQuery();
    platform::setClock(nullptr);
    HalinFlag = 0;
    CurrentBundleNo = Currency();
    ClearDbState();
}

} // namespace

BENCHMARK_CAPTURE(BM_BundleRules, SQLite, DbEngine::SQLite)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BundleRules, PostgreSQL, DbEngine::PostgreSQL)->UseManualTime()->Unit(benchmark::kMicrosecond);

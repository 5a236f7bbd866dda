// The goods lookup's name search at a store of 200,000 goods with partner rows (designated prices,
// marks, last sales, grades, box links), on SQLite and on PostgreSQL. Beside each search, in the
// same loop, the bare driver runs GdsCode alone with the same name condition and order, prepared
// once, reading the keys. ratio_to_bare is the window's statement (built, run prepared on its
// link, every row read into the grid's rows) over the bare query; the goal is 2 at most.
// BM_GoodsGridFill measures the grid fill on its own: the rows of a broad search written into
// the result grid, against the bare driver reading the same rows.
#include "bench_end.h"

#include "core/session.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/schema.h"
#include "lookup/goods_help_grid.h"
#include "lookup/goods_help_query.h"
#include "platform/grid.h"
#include "sale_bench_dbs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kGoods = 200000;

struct GdsHelpStore {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    QString text;

    explicit GdsHelpStore(DbEngine e)
    {
        if (e == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir.filePath(QStringLiteral("goods.db"));
            text = MakeConnText(p);
        } else {
            const QString adminText = salebench::BenchPgText();
            if (adminText.isEmpty())
                return;
            admin.open(adminText, ShareMode::Separate);
            pgName = QStringLiteral("zgh_%1").arg(QCoreApplication::applicationPid());
            text = CreateServerDatabase(admin, pgName);
        }
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"GdsCode", "TrsCode", "TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ");
        c.beginTrans();
        c.execute(series.arg(kGoods)
                  + QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdMech, GcdTax, "
                                   "GcdMeipKey, GcdPSel1, GcdSss4) SELECT g, 1000000000+g, '상품 ' || g, '1EA', "
                                   "'88' || (10000000000+g), 1000+g%5000, g%7/6, g%50, g%97/96, g%13/12 FROM s"));
        c.execute(series.arg(50) + QStringLiteral("INSERT INTO TrsCode (TcdKey, TcdNo, TcdName) SELECT g, g, '거래처 ' || g FROM s"));
        c.execute(series.arg(kGoods / 10)
                  + QStringLiteral("INSERT INTO TrsPris (TpsTrsKey, TpsGdsKey, TpsMech1, TpsMeip1) SELECT 11, 10*g, 900, 700 FROM s"));
        c.execute(series.arg(kGoods / 20)
                  + QStringLiteral("INSERT INTO TrsGods (TgoIO, TgoTrsKey, TgoGdsKey, TgoSelt) SELECT 2, 11, 20*g+1, 1 FROM s"));
        c.execute(series.arg(kGoods / 15)
                  + QStringLiteral("INSERT INTO GdsLmch (LmcKey, LmcTrsKey, LmcDate, LmcDanga) SELECT 15*g, 11, '20210701', 950 FROM s"));
        c.execute(series.arg(kGoods / 2) + QStringLiteral("INSERT INTO GdsAbcd (GabKey, GabDegree) SELECT 2*g, 'A' FROM s"));
        c.execute(series.arg(kGoods / 100) + QStringLiteral("INSERT INTO BoxCode (BoxNo, BoxNo2) SELECT 100*g, 1 FROM s"));
        c.commitTrans();
        c.execute(QStringLiteral("ANALYZE"));
    }
    ~GdsHelpStore()
    {
        if (!pgName.isEmpty())
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    }
};

GdsHelpStore* GdsStore(DbEngine engine)
{
    static std::map<int, std::unique_ptr<GdsHelpStore>> stores;
    auto& s = stores[int(engine)];
    if (!s) {
        if (stores.size() == 1)
            AtBenchEnd([] {
                ClearDbState();
                stores.clear();
            });
        s = std::make_unique<GdsHelpStore>(engine);
    }
    return s->text.isEmpty() ? nullptr : s.get();
}

GoodsSearchRequest NameSearch(const QString& text)
{
    GoodsSearchRequest r;
    r.SearchText = text;
    r.SearchMode = 1;
    r.PartnerKey = Currency::fromInt(11);
    r.WorkYear = 2021;
    r.WorkMonth = 7;
    r.WorkDay = 15;
    return r;
}

// The same name condition and order on GdsCode alone: the statement's filter without its joins,
// and its values without the five partner keys of the joins.
struct BareNameQuery {
    QSqlQuery q;
    SqlArgs args;
    BareNameQuery(const QSqlDatabase& db, const GoodsStatement& st) : q(db)
    {
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral("Select GcdKey From GdsCode") + st.Sql.mid(st.Sql.indexOf(QStringLiteral(" Where 1=1"))));
        args.assign(st.Args.begin() + 5, st.Args.end());
    }
    int run()
    {
        for (std::size_t i = 0; i < args.size(); ++i)
            q.bindValue(int(i), args[i].variant());
        q.exec();
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++n;
        }
        q.finish();
        return n;
    }
};

void BM_GoodsNameSearch(benchmark::State& state, DbEngine engine)
{
    GdsHelpStore* store = GdsStore(engine);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    MainConn.open(store->text, ShareMode::Separate);
    const GoodsSearchRequest request = NameSearch(QStringLiteral("상품 1234"));
    BareNameQuery bare(MainConn.database(), BuildGoodsQuery(request, MainConn.dialect()));
    auto window = [&] {
        const GoodsStatement st = BuildGoodsQuery(request, MainConn.dialect());
        return FillGoodsRows(MainConn.queryKept(st.Sql, st.Args), 2, 0, 0).rows.size();
    };
    window();
    bare.run();
    double windowNs = 0, bareNs = 0;
    std::size_t rows = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        rows = window();
        windowNs += double(t.nsecsElapsed());
        t.restart();
        benchmark::DoNotOptimize(bare.run());
        bareNs += double(t.nsecsElapsed());
    }
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    MainConn.close();
}
BENCHMARK_CAPTURE(BM_GoodsNameSearch, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GoodsNameSearch, PostgreSQL, DbEngine::PostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GoodsGridFill(benchmark::State& state)
{
    GdsHelpStore* store = GdsStore(DbEngine::SQLite);
    MainConn.open(store->text, ShareMode::Separate);
    const GoodsSearchRequest request = NameSearch(QStringLiteral("상품 12"));
    const GoodsStatement st = BuildGoodsQuery(request, MainConn.dialect());
    const Recordset rs = MainConn.queryKept(st.Sql, st.Args);
    BareNameQuery bare(MainConn.database(), st);
    platform::SpreadGrid grid;
    DesignGoodsGrid(grid);
    double fillNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        ShowGoodsRows(grid, FillGoodsRows(rs, 2, 0, 0));
        fillNs += double(t.nsecsElapsed());
        t.restart();
        benchmark::DoNotOptimize(bare.run());
        bareNs += double(t.nsecsElapsed());
    }
    state.counters["rows"] = grid.maxRows();
    state.counters["fill_ms"] = fillNs / double(state.iterations()) / 1e6;
    state.counters["us_per_row"] = grid.maxRows() > 0 ? fillNs / double(state.iterations()) / 1e3 / grid.maxRows() : 0;
    state.counters["ratio_to_bare"] = bareNs > 0 ? fillNs / bareNs : 0;
    MainConn.close();
}
BENCHMARK(BM_GoodsGridFill)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The goods lookup's name search at a store of 1,000,000 goods with partner rows (designated
// prices, marks, last sales, grades, box links), on SQLite and on PostgreSQL, by the start of the
// name and by a word inside it. Beside each search, in the same loop, the engine's own client
// library runs the window's statement with the same index, prepared once, every row read
// (native_bare_ms). window_ms is what the window does: its statement
// (built, run prepared on its link with the word index), every row read into the grid's rows and
// listed on the lookup's grid (ShowGoodsRows, listing_ms of it); load is the machine's load
// average; goal_ms: 100 ms by the start, 300 ms by a word inside, by two characters and for one
// character's first screen (BM_GoodsFirstScreen: the window reads a page at a time).
// BM_GoodsGridFill measures the grid fill on its own: the rows of a broad search written into
// the result grid, against SQLite's C library reading the same goods (no goal set).
#include "bench_end.h"
#include "cold_day.h"

#include "core/session.h"
#include "core/values.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/server_answer.h"
#include "db/schema.h"
#include "lookup/goods_lookup.h"
#include "lookup/goods_help_grid.h"
#include "lookup/goods_help_query.h"
#include "platform/grid.h"
#include "db/word_index.h"
#include "db/db_settings.h"
#include "screen/screen_state.h"
#include "native_bare.h"
#include "painted.h"
#include "sale_bench_dbs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kGoods = 200000;
constexpr int kSearchGoods = 1000000;

struct GdsHelpStore {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    QString text;
    QString whole;   // empty when the store is whole, else what is missing

    GdsHelpStore(DbEngine e, int goods)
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
            pgName = QStringLiteral("zgh_%1_%2").arg(QCoreApplication::applicationPid()).arg(goods);
            text = CreateServerDatabase(admin, pgName);
        }
        // The store is made once, untimed: at 1,000,000 goods PostgreSQL's one-statement fill runs
        // past the bound of a round trip (a terminal's download then fills the index by steps).
        SetServerAnswerWait(3600 * 1000);
        const struct BoundBack {
            ~BoundBack() { SetServerAnswerWait(0); }
        } boundBack;
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"GdsCode", "TrsCode", "TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ");
        // The word index is filled once after the goods, whole, on both engines: the gram table,
        // the trigram table or indexes, as a download's one-statement fill leaves them.
        SuspendGoodsWordIndex(c);
        const QString chr = e == DbEngine::SQLite ? QStringLiteral("char") : QStringLiteral("chr");
        c.beginTrans();
        // Each name ends in three Hangul syllables (SyllablesOf), so that a word of two finds about
        // 200 goods of 1,000,000, as a store's common words do.
        c.execute(series.arg(goods)
                  + QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdMech, GcdTax, "
                                   "GcdMeipKey, GcdPSel1, GcdSss4) SELECT g, 1000000000+g, '상품 ' || g || ' ' || "
                                   "{chr}(44032 + (g % 97) * 28) || {chr}(44032 + (g / 97 % 89) * 28) || "
                                   "{chr}(44032 + (g / 8633 % 113) * 28), '1EA', "
                                   "'88' || (10000000000+g), 1000+g%5000, g%7/6, g%50, g%97/96, g%13/12 FROM s")
                        .replace(u"{chr}"_qs, chr));
        c.execute(series.arg(50) + QStringLiteral("INSERT INTO TrsCode (TcdKey, TcdNo, TcdName) SELECT g, g, '거래처 ' || g FROM s"));
        c.execute(series.arg(goods / 10)
                  + QStringLiteral("INSERT INTO TrsPris (TpsTrsKey, TpsGdsKey, TpsMech1, TpsMeip1) SELECT 11, 10*g, 900, 700 FROM s"));
        c.execute(series.arg(goods / 20)
                  + QStringLiteral("INSERT INTO TrsGods (TgoIO, TgoTrsKey, TgoGdsKey, TgoSelt) SELECT 2, 11, 20*g+1, 1 FROM s"));
        c.execute(series.arg(goods / 15)
                  + QStringLiteral("INSERT INTO GdsLmch (LmcKey, LmcTrsKey, LmcDate, LmcDanga) SELECT 15*g, 11, '20210701', 950 FROM s"));
        c.execute(series.arg(goods / 2) + QStringLiteral("INSERT INTO GdsAbcd (GabKey, GabDegree) SELECT 2*g, 'A' FROM s"));
        c.execute(series.arg(goods / 100) + QStringLiteral("INSERT INTO BoxCode (BoxNo, BoxNo2) SELECT 100*g, 1 FROM s"));
        c.commitTrans();
        FillGoodsWordIndex(c);
        for (const char* t : {"ZevEnvironment", "ColSize"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        c.execute(QStringLiteral("ANALYZE"));
        whole = IndexWhole(c, goods);
    }
    // What the figures claim of the store, or why not: every goods there, the word index
    // complete (every goods in the gram table, no fill mark, SQLite's trigram table holding every
    // goods, PostgreSQL's trigram indexes and the name order's index built and valid).
    static QString IndexWhole(Connection& c, int goods)
    {
        auto count = [&c](const QString& sql) { return CurNz(c.query(sql).value(0)).toInt64HalfEven(); };
        if (count(QStringLiteral("Select Count(*) From GdsCode")) != goods)
            return QStringLiteral("the goods are not all there");
        if (!GoodsWordTableReady(c) || GoodsWordIndexFillPending(c))
            return QStringLiteral("the word index is not ready");
        if (count(QStringLiteral("Select Count(Distinct GgrKey) From ") + kGoodsGramTable) != goods)
            return QStringLiteral("the gram table does not hold every goods");
        if (c.engine() == DbEngine::SQLite) {
            if (count(QStringLiteral("Select Count(*) From ") + kGoodsWordTable) != goods)
                return QStringLiteral("the trigram table does not hold every goods");
        } else if (count(QStringLiteral("Select Count(*) From pg_index i Join pg_class x On x.oid=i.indexrelid "
                                        "Join pg_am a On a.oid=x.relam Where i.indrelid='gdscode'::regclass "
                                        "And a.amname='gin' And i.indisvalid And i.indisready"))
                   != GoodsWordColumns().size()) {
            return QStringLiteral("the trigram indexes are not all built and valid");
        } else if (!GoodsWordIndexWhole(c)) {
            return QStringLiteral("the list order's index is not built and valid");
        }
        return QString();
    }
    ~GdsHelpStore()
    {
        if (!pgName.isEmpty())
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    }
};

GdsHelpStore* GdsStore(DbEngine engine, int goods = kGoods)
{
    static std::map<int, std::unique_ptr<GdsHelpStore>> stores;
    auto& s = stores[int(engine) * 10000000 + goods];
    if (!s) {
        if (stores.size() == 1)
            AtBenchEnd([] {
                ClearDbState();
                stores.clear();
            });
        s = std::make_unique<GdsHelpStore>(engine, goods);
    }
    return s->text.isEmpty() ? nullptr : s.get();
}

GoodsSearchRequest NameSearchOf(const QString& text)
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

// The three syllables that end goods g's name.
QString SyllablesOf(int g)
{
    return QString(QChar(0xAC00 + (g % 97) * 28)) + QChar(0xAC00 + (g / 97 % 89) * 28) + QChar(0xAC00 + (g / 8633 % 113) * 28);
}

enum class NameSearch { Start, Inside, Korean1, Korean2, Korean3, TwoWords };

GoodsSearchRequest SearchOf(NameSearch kind)
{
    const QString k = SyllablesOf(12345);
    switch (kind) {
    case NameSearch::Start: {
        GoodsSearchRequest r = NameSearchOf(QStringLiteral("상품 12345"));
        r.OptStartName = 1;
        return r;
    }
    case NameSearch::Inside: return NameSearchOf(QStringLiteral("2345"));
    case NameSearch::Korean1: return NameSearchOf(k.left(1));
    case NameSearch::Korean2: return NameSearchOf(k.left(2));
    case NameSearch::Korean3: return NameSearchOf(k);
    case NameSearch::TwoWords: {
        GoodsSearchRequest r = NameSearchOf(k.left(2) + QStringLiteral(" 12"));
        r.OptMulti = 1;
        return r;
    }
    }
    return {};
}

QStringList KeysOf(const Recordset& rs)
{
    QStringList keys;
    Recordset r = rs;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        keys << CurNz(r.value(u"GcdKey"_qs)).toString();
    return keys;
}

// The window beside the bare statement, in turns, each iteration: the window's time is the
// benchmark's; the bare one's keys (its first column) kept for the checks. Also sets the counters
// both benchmarks share.
struct BesideBare {
    double windowNs = 0;
    double bareNs = 0;
    std::size_t rows = 0;
    QStringList bareKeys;
};

BesideBare RunBesideBare(benchmark::State& state, const std::function<std::size_t()>& window, NativeBare& bare,
                         const SqlArgs& args)
{
    BesideBare out;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        out.rows = window();
        out.windowNs += double(t.nsecsElapsed());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        out.bareKeys.clear();
        t.restart();
        bare.run(args, &out.bareKeys);
        out.bareNs += double(t.nsecsElapsed());
    }
    return out;
}

void SetBesideBareCounters(benchmark::State& state, const BesideBare& b, double goalMs)
{
    const double n = double(state.iterations());
    state.counters["rows"] = double(b.rows);
    state.counters["native_bare_ms"] = b.bareNs / n / 1e6;
    state.counters["window_ms"] = b.windowNs / n / 1e6;
    state.counters["goal_ms"] = goalMs;
    state.counters["ratio_to_native_bare"] = b.bareNs > 0 ? b.windowNs / b.bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
}

// The window's search (its statement built with the word index, run prepared on its link, every
// row read into the grid's rows) beside the same statement, with the same index, prepared once on
// the engine's own library (native_bare_ms). The goods found are checked three ways: the window's
// keys, the bare statement's and a full scan's (the statement without the index, run once).
void BM_GoodsNameSearch(benchmark::State& state, DbEngine engine, NameSearch kind)
{
    GdsHelpStore* store = GdsStore(engine, kSearchGoods);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    if (!store->whole.isEmpty()) {
        state.SkipWithError(store->whole.toStdString().c_str());
        return;
    }
    MainConn.open(store->text, ShareMode::Separate);
    const GoodsSearchRequest request = SearchOf(kind);
    const bool wordTable = GoodsWordTableReady(MainConn);
    const GoodsStatement indexed = BuildGoodsQuery(request, MainConn.dialect(), wordTable);
    QStringList scanKeys;
    {
        const GoodsStatement plain = BuildGoodsQuery(request, MainConn.dialect());
        NativeBare scan(MainConn.database(), MainConn.engine(), plain.Sql, "bench_goods_scan");
        scan.run(plain.Args, &scanKeys);
    }
    Recordset last;
    platform::SpreadGrid grid;
    DesignGoodsGrid(grid);
    double listingNs = 0;
    QElapsedTimer listing;
    auto window = [&] {
        const GoodsStatement st = BuildGoodsQuery(request, MainConn.dialect(), GoodsWordTableReady(MainConn));
        last = MainConn.queryKept(st.Sql, st.Args);
        const GoodsGridFill fill = FillGoodsRows(last, 2, 0, 0);
        listing.start();
        ShowGoodsRows(grid, fill);
        listingNs += double(listing.nsecsElapsed());
        return fill.rows.size();
    };
    // The first search on a new link, as after a login: its statement planned afresh.
    MainConn.close();
    MainConn.open(store->text, ShareMode::Separate);
    NativeBare bare(MainConn.database(), MainConn.engine(), indexed.Sql, "bench_goods_name");
    QElapsedTimer firstTimer;
    firstTimer.start();
    window();
    const double firstMs = double(firstTimer.nsecsElapsed()) / 1e6;
    listingNs = 0;
    const BesideBare b = RunBesideBare(state, window, bare, indexed.Args);
    state.counters["first_ms"] = firstMs;
    const QStringList windowKeys = KeysOf(last);
    if (windowKeys != b.bareKeys)
        state.SkipWithError("the bare statement found other goods");
    else if (windowKeys != scanKeys)
        state.SkipWithError("the full scan found other goods");
    SetBesideBareCounters(state, b, kind == NameSearch::Start ? 100 : 300);
    state.counters["word_table"] = wordTable ? 1 : 0;
    state.counters["listing_ms"] = listingNs / double(state.iterations()) / 1e6;
    MainConn.close();
}
#define ZEVPOS_NAME_SEARCH(kind)                                                                                           \
    BENCHMARK_CAPTURE(BM_GoodsNameSearch, kind##SQLite, DbEngine::SQLite, NameSearch::kind)                                \
        ->Unit(benchmark::kMillisecond)                                                                                     \
        ->UseManualTime()                                                                                                   \
        ->Iterations(5);                                                                                                    \
    BENCHMARK_CAPTURE(BM_GoodsNameSearch, kind##PostgreSQL, DbEngine::PostgreSQL, NameSearch::kind)                        \
        ->Unit(benchmark::kMillisecond)                                                                                     \
        ->UseManualTime()                                                                                                   \
        ->Iterations(5)
ZEVPOS_NAME_SEARCH(Start);
ZEVPOS_NAME_SEARCH(Inside);
ZEVPOS_NAME_SEARCH(Korean1);
ZEVPOS_NAME_SEARCH(Korean2);
ZEVPOS_NAME_SEARCH(Korean3);
ZEVPOS_NAME_SEARCH(TwoWords);
#undef ZEVPOS_NAME_SEARCH

// The first screen of a one-character search, as the cashier waits for it: the lookup window
// opened on the text (as the sales screen opens it) up to its list painted with the first page
// (its page statement on its link with the word index; where that page holds no priced or marked
// row, the look-up of the first one). Each iteration opens MainConn again, so that each is a
// first search on a new link, as after a login, with the lookup's statement made ahead and its
// window's first-time costs paid ahead as the sales screen does (outside the time) (first_ms: the
// benchmark's first window in the process; max_ms: the slowest). Beside it the window's reads,
// recorded once, on the engine's own library (native_bare_ms). The page listed must be the first
// rows of the whole list, read once unpaged. Args: goods; 1,000,000 only when named (its store takes minutes to make).
void BM_GoodsFirstScreen(benchmark::State& state, DbEngine engine)
{
    const int goods = int(state.range(0));
    if (goods > kGoods && benchmark::GetBenchmarkFilter().find(std::to_string(goods)) == std::string::npos) {
        state.SkipWithError("takes minutes: run it by name, --benchmark_filter=GoodsFirstScreen/.../1000000");
        return;
    }
    GdsHelpStore* store = GdsStore(engine, goods);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    if (!store->whole.isEmpty()) {
        state.SkipWithError(store->whole.toStdString().c_str());
        return;
    }
    const GoodsSearchRequest request = SearchOf(NameSearch::Korean1);
    auto open = [&] {
        LoginUser.LogID = QStringLiteral("bench");
        HelpParams = {};
        HelpParams.Side = 2;
        HelpParams.PartnerKey() = request.PartnerKey;
        HelpParams.Mode = 1;
        HelpParams.Text = request.SearchText;
        WorkDate = {request.WorkYear, request.WorkMonth, request.WorkDay};
    };
    // The list in name order, stored as the cashier's order.
    MainConn.open(store->text, ShareMode::Separate);
    PutEnvironment(QStringLiteral("bench"), QStringLiteral("GdsHelpOrder"), StoredOrderOfMode(1));
    QStringList wholeKeys;
    {
        const GoodsStatement whole = BuildGoodsQuery(request, MainConn.dialect(), GoodsWordTableReady(MainConn));
        NativeBare all(MainConn.database(), MainConn.engine(), whole.Sql, "bench_goods_whole");
        all.run(whole.Args, &wholeKeys);
    }
    MainConn.close();
    auto listed = [](GdsHelpFrm& w) {
        QStringList keys;
        for (int r = 1; r <= w.vaSpread1->maxRows(); ++r) {
            w.vaSpread1->setRow(r);
            w.vaSpread1->setCol(22);
            keys << w.vaSpread1->value();
        }
        return keys;
    };
    double windowNs = 0, bareNs = 0, firstNs = -1, maxNs = 0, scanNs = 0;
    QStringList windowKeys, scanKeys;
    std::unique_ptr<NativeReads> native;
    // As the sales screen does once, while it waits for the first key (outside the time).
    WarmGoodsLookupWindow();
    for (auto _ : state) {
        state.PauseTiming();
        MainConn.close();
        open();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        MainConn.open(store->text, ShareMode::Separate);
        // As the sales screen does once it shows on its link, before the cashier's first key.
        PrepareGoodsLookup(MainConn);
        const qint64 linkNs = t.nsecsElapsed();
        bool painted = false;
        NativeReads::Reads reads;
        {
            std::unique_ptr<GdsHelpFrm> w;
            auto show = [&] {
                w = std::make_unique<GdsHelpFrm>();
                PaintWatch watch(w->vaSpread1->viewport());
                painted = watch.runUntilPainted([&] { w->show(); }, [&] { return w->vaSpread1->maxRows() > 0; });
            };
            if (native)
                show();
            else
                reads = NativeReads::Record(show);
            const double ns = double(t.nsecsElapsed() - linkNs);
            windowNs += ns;
            firstNs = firstNs < 0 ? ns : firstNs;
            maxNs = std::max(maxNs, ns);
            state.SetIterationTime(ns / 1e9);
            windowKeys = listed(*w);
        }
        if (!painted) {
            state.SkipWithError("the list was never painted");
            break;
        }
        if (!native)
            native = std::make_unique<NativeReads>(MainConn.database(), engine, reads, "bench_goods_first");
        t.restart();
        if (native->run() < 0)
            state.SkipWithError("the bare reads failed");
        bareNs += double(t.nsecsElapsed());
        // The bare statements are the link's: they go with it.
        native.reset();
        // The same page without the word index, every goods row read, on the engine's own library.
        const GoodsStatement plain = BuildGoodsPage(request, MainConn.dialect(), false, {std::nullopt, std::nullopt, GdsHelpFrm::FirstPageRows(), 0});
        NativeBare scan(MainConn.database(), MainConn.engine(), plain.Sql, "bench_goods_scan_page");
        t.restart();
        scanKeys.clear();
        scan.run(plain.Args, &scanKeys);
        scanNs += double(t.nsecsElapsed());
    }
    native.reset();
    if (windowKeys.isEmpty() || windowKeys != wholeKeys.mid(0, windowKeys.size()))
        state.SkipWithError("the first page is not the whole list's start");
    else if (scanKeys != wholeKeys.mid(0, scanKeys.size()))
        state.SkipWithError("the page without the index is another");
    const double n = double(state.iterations());
    state.counters["rows"] = double(windowKeys.size());
    state.counters["native_bare_ms"] = bareNs / n / 1e6;
    state.counters["window_ms"] = windowNs / n / 1e6;
    state.counters["first_ms"] = firstNs / 1e6;
    state.counters["max_ms"] = maxNs / 1e6;
    state.counters["full_scan_ms"] = scanNs / n / 1e6;
    state.counters["goal_ms"] = 300;
    state.counters["ratio_to_native_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
    state.counters["found"] = double(wholeKeys.size());
    MainConn.close();
}
BENCHMARK_CAPTURE(BM_GoodsFirstScreen, SQLite, DbEngine::SQLite)
    ->Arg(kGoods)->Arg(kSearchGoods)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_GoodsFirstScreen, PostgreSQL, DbEngine::PostgreSQL)
    ->Arg(kGoods)->Arg(kSearchGoods)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- The first screen in a new process, its files cold ----

// The first-screen search's globals as the sales screen sets them before opening the lookup.
void OpenFirstScreenSearch(const GoodsSearchRequest& request)
{
    LoginUser.LogID = QStringLiteral("bench");
    HelpParams = {};
    HelpParams.Side = 2;
    HelpParams.PartnerKey() = request.PartnerKey;
    HelpParams.Mode = 1;
    HelpParams.Text = request.SearchText;
    WorkDate = {request.WorkYear, request.WorkMonth, request.WorkDay};
}

// One lookup window opened on the search up to its list painted with its first page; the keys it
// lists, empty when it never painted.
QStringList FirstScreenWindow()
{
    auto w = std::make_unique<GdsHelpFrm>();
    PaintWatch watch(w->vaSpread1->viewport());
    if (!watch.runUntilPainted([&] { w->show(); }, [&] { return w->vaSpread1->maxRows() > 0; }))
        return {};
    QStringList keys;
    for (int r = 1; r <= w->vaSpread1->maxRows(); ++r) {
        w->vaSpread1->setRow(r);
        w->vaSpread1->setCol(22);
        keys << w->vaSpread1->value();
    }
    return keys;
}

double MsSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

// The child's side: the benchmark program started again with its store's files cold. Its link
// opened and the lookup made ready as the sales screen does once it shows, then the first window
// made, shown and painted (its first-time costs inside the time), then a second search in the same
// process; then the files made cold again (the server restarted) and the window's reads run on
// the engine's own library on a new link, cold and again warm.
bool RunFirstScreenChild(int& exitCode)
{
    const QString text = qEnvironmentVariable("ZEVPOS_BENCH_SCREEN_DB");
    if (text.isEmpty())
        return false;
    exitCode = 1;
    const GoodsSearchRequest request = SearchOf(NameSearch::Korean1);
    OpenFirstScreenSearch(request);
    QElapsedTimer t;
    t.start();
    MainConn.open(text, ShareMode::Separate);
    PrepareGoodsLookup(MainConn);
    const double linkMs = MsSince(t);
    QStringList keys;
    const NativeReads::Reads reads = NativeReads::Record([&] { keys = FirstScreenWindow(); });
    const double firstMs = MsSince(t);
    if (keys.isEmpty()) {
        std::fprintf(stderr, "screen: the list was never painted\n");
        return true;
    }
    t.restart();
    const QStringList again = FirstScreenWindow();
    const double secondMs = MsSince(t);
    MainConn.close();
    // The floor, in the same cold state: the store's files dropped again (the server restarted).
    const ConnParts parts = ParseConnText(text);
    if (parts.driver.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0) {
        Connection admin;
        if (const QString failed = RestartServerCold(admin, qEnvironmentVariable("ZEVPOS_BENCH_SCREEN_ADMIN")); !failed.isEmpty()) {
            std::fprintf(stderr, "screen: %s\n", failed.toUtf8().constData());
            return true;
        }
    } else {
        EvictFromPageCache({QFileInfo(parts.database).absolutePath()});
    }
    t.restart();
    MainConn.open(text, ShareMode::Separate);
    double floorColdMs = -1, floorWarmMs = -1;
    {
        NativeReads native(MainConn.database(), MainConn.engine(), reads, "bench_screen_floor");
        if (native.run() >= 0)
            floorColdMs = MsSince(t);
        t.restart();
        if (native.run() >= 0)
            floorWarmMs = MsSince(t);
    }
    MainConn.close();
    std::printf("SCREEN link_ms=%.3f first_ms=%.3f second_ms=%.3f floor_cold_ms=%.3f floor_warm_ms=%.3f reads=%zu same=%d\n", linkMs,
                firstMs, secondMs, floorColdMs, floorWarmMs, reads.size(), again == keys ? 1 : 0);
    std::printf("KEYS %s\n", keys.join(u',').toUtf8().constData());
    std::fflush(stdout);
    exitCode = floorColdMs < 0 ? 1 : 0;
    return true;
}

namespace {

// The first screen of a one-character search (the store of GoodsFirstScreen) as the cashier meets
// it on a morning: the program a new process, the store's files out of the page cache (the server
// restarted), the window's first costs inside the time; from the link's opening to the list
// painted (first_screen_ms, goal 1 s), then a second search in that process (second_ms, goal
// 0.3 s). Beside it, in the same cold state, the window's reads on the engine's own library on a
// new link (floor_cold_ms). The page listed must be the whole list's start. Args: goods.
void BM_GoodsFirstScreenCold(benchmark::State& state, DbEngine engine)
{
    const int goods = int(state.range(0));
    if (goods > kGoods && benchmark::GetBenchmarkFilter().find(std::to_string(goods)) == std::string::npos)
        return state.SkipWithError("takes minutes: run it by name, --benchmark_filter=GoodsFirstScreenCold/.../1000000");
    GdsHelpStore* store = GdsStore(engine, goods);
    if (!store)
        return state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
    if (!store->whole.isEmpty())
        return state.SkipWithError(store->whole.toStdString().c_str());
    const GoodsSearchRequest request = SearchOf(NameSearch::Korean1);
    MainConn.open(store->text, ShareMode::Separate);
    PutEnvironment(QStringLiteral("bench"), QStringLiteral("GdsHelpOrder"), StoredOrderOfMode(1));
    QStringList wholeKeys;
    {
        const GoodsStatement whole = BuildGoodsQuery(request, MainConn.dialect(), GoodsWordTableReady(MainConn));
        NativeBare all(MainConn.database(), MainConn.engine(), whole.Sql, "bench_goods_whole_cold");
        all.run(whole.Args, &wholeKeys);
    }
    MainConn.close();
    std::map<QString, double> sums;
    double processS = 0, worstMs = 0;
    for (auto _ : state) {
        // Cold: the server restarted and its files dropped, or the terminal's file dropped.
        if (engine == DbEngine::PostgreSQL) {
            if (const QString failed = RestartServerCold(store->admin, salebench::BenchPgText()); !failed.isEmpty())
                return state.SkipWithError(failed.toStdString().c_str());
            store->admin.open(salebench::BenchPgText(), ShareMode::Separate);
        } else {
            EvictFromPageCache({store->dir.path()});
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEVPOS_BENCH_SCREEN_DB"), store->text);
        env.insert(QStringLiteral("ZEVPOS_BENCH_SCREEN_ADMIN"), salebench::BenchPgText());
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return state.SkipWithError(("the first screen's process failed: " + p.readAllStandardError().right(2000)).constData());
        processS += double(t.nsecsElapsed()) / 1e9;
        // The child restarted the server for its floor: the store's own link went with it.
        if (engine == DbEngine::PostgreSQL) {
            store->admin.close();
            store->admin.open(salebench::BenchPgText(), ShareMode::Separate);
        }
        static const QRegularExpression pair(QStringLiteral("(\\w+)=([-0-9.e]+)"));
        QStringList keys;
        std::map<QString, double> values;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(u"KEYS "))
                keys = line.mid(5).split(u',');
            else if (line.startsWith(u"SCREEN "))
                for (auto m = pair.globalMatch(line); m.hasNext();) {
                    const auto one = m.next();
                    values[one.captured(1)] = one.captured(2).toDouble();
                }
        }
        if (keys.isEmpty() || keys != wholeKeys.mid(0, keys.size()))
            return state.SkipWithError("the first page is not the whole list's start");
        if (values[u"same"_qs] != 1)
            return state.SkipWithError("the second search listed another page");
        for (const auto& [name, value] : values)
            sums[name] += value;
        worstMs = std::max(worstMs, values[u"first_ms"_qs]);
        state.SetIterationTime(values[u"first_ms"_qs] / 1e3);
    }
    const double n = double(state.iterations());
    state.counters["first_screen_ms"] = sums[u"first_ms"_qs] / n;
    state.counters["first_screen_max_ms"] = worstMs;
    state.counters["link_ms"] = sums[u"link_ms"_qs] / n;
    state.counters["second_ms"] = sums[u"second_ms"_qs] / n;
    state.counters["floor_cold_ms"] = sums[u"floor_cold_ms"_qs] / n;
    state.counters["floor_warm_ms"] = sums[u"floor_warm_ms"_qs] / n;
    state.counters["ratio_to_floor_cold"] = sums[u"floor_cold_ms"_qs] > 0 ? sums[u"first_ms"_qs] / sums[u"floor_cold_ms"_qs] : 0;
    state.counters["process_s"] = processS / n;
    state.counters["goal_cold_ms"] = 1000;
    state.counters["goal_warm_ms"] = 300;
    state.counters["found"] = double(wholeKeys.size());
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK_CAPTURE(BM_GoodsFirstScreenCold, SQLite, DbEngine::SQLite)
    ->Arg(kGoods)->Arg(kSearchGoods)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_GoodsFirstScreenCold, PostgreSQL, DbEngine::PostgreSQL)
    ->Arg(kGoods)->Arg(kSearchGoods)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_GoodsGridFill(benchmark::State& state)
{
    GdsHelpStore* store = GdsStore(DbEngine::SQLite);
    MainConn.open(store->text, ShareMode::Separate);
    const GoodsSearchRequest request = NameSearchOf(QStringLiteral("상품 12"));
    const GoodsStatement st = BuildGoodsQuery(request, MainConn.dialect());
    const Recordset rs = MainConn.queryKept(st.Sql, st.Args);
    // The same name condition and order on GdsCode alone, on SQLite's C library: the statement's
    // filter without its joins, and its values without the five partner keys of the joins.
    NativeBare bare(MainConn.database(), MainConn.engine(),
                    QStringLiteral("Select GcdKey From GdsCode") + st.Sql.mid(st.Sql.indexOf(QStringLiteral(" Where 1=1"))),
                    "bench_goods_fill");
    const SqlArgs bareArgs(st.Args.begin() + 5, st.Args.end());
    platform::SpreadGrid grid;
    DesignGoodsGrid(grid);
    double fillNs = 0, bareNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        ShowGoodsRows(grid, FillGoodsRows(rs, 2, 0, 0));
        fillNs += double(t.nsecsElapsed());
        t.restart();
        benchmark::DoNotOptimize(bare.run(bareArgs));
        bareNs += double(t.nsecsElapsed());
    }
    state.counters["rows"] = grid.maxRows();
    state.counters["fill_ms"] = fillNs / double(state.iterations()) / 1e6;
    state.counters["us_per_row"] = grid.maxRows() > 0 ? fillNs / double(state.iterations()) / 1e3 / grid.maxRows() : 0;
    state.counters["ratio_to_native_bare"] = bareNs > 0 ? fillNs / bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
    MainConn.close();
}
BENCHMARK(BM_GoodsGridFill)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

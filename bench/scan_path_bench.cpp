// The whole path of one scan on the sales screen, at a store's real volume (200,000 goods) and at
// a large store's (1,000,000), on
// SQLite and on PostgreSQL: the scanned code handed to the grid, the key dispatcher with its
// probe of the main connection and the scale prefixes, the goods lookup, the priced line with its
// kind-1 audit row, the bundle rules, the totals and the customer display. Beside each scan, in
// the same loop, the bare path: the bare driver reading the same goods row by its barcode
// (prepared once, every column read) and one cell write, on the engine's own client library
// (SQLite's C library, libpq). The counter ratio_to_native_bare is the scans' time over that
// path's, ratio_median the same for the medians (steadier on a busy machine), native_bare_us one
// such path; the goal (goal_ratio) is 1.5. The same bare path on the Qt driver gives
// ratio_to_bare and bare_us, the driver's share; statements is the statements one scan sends (the
// lookup reads the sale period and the bundle rule itself; the store settings are read once per
// sale, hence 1.01); load is the machine's load average. The kind-1 audit row is handed to the audit writer, a thread of its own
// with its own connection, which writes it while the loop goes on (it competes for the
// processors and the server as in the program). The second run of each engine scans as the
// loaders of held sales re-enter lines (GridReloading 1): without the kind-1 audit row.
#include "bench_db.h"
#include "bench_end.h"
#include "native_bare.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/schema.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/login_sequence.h"
#include "sale/sale_grid.h"
#include "sale/scanner_input.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "support/pty_pair.h"
#include "ui/grid_routines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int kLinesPerSale = 100;

// The goods of scan i among goods: 97 goods spread over the store, in turn, so that after the
// first round both paths read rows the database has in memory (what a store's busy goods are).
long long ScanKey(int i, int goods) { return 1 + (static_cast<long long>(i % 97) * 7919) % goods; }
QString ScanBarcode(int i, int goods) { return QStringLiteral("88%1").arg(10000000000LL + ScanKey(i, goods)); }

struct Store : BenchDb {
    Store(DbEngine e, int goods)
        : BenchDb(e, QStringLiteral("zsp_%1_%2").arg(QCoreApplication::applicationPid()).arg(goods), QStringLiteral("store.db"))
    {
        if (text.isEmpty())
            return;
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "TrsCode", "ZevRegistry",
                              "ComCode", "SleDate", "OmaGods", "CstCode"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        CreateCatalogueTable(c, QStringLiteral("PosLogs"), QStringLiteral("PosLogs2107"));
        const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) ");
        c.beginTrans();
        c.execute(series.arg(goods)
                  + QStringLiteral("INSERT INTO GdsCode (GcdKey, GcdNo, GcdName, GcdKyg, GcdBarcode, GcdMeip, GcdDanga, "
                                   "GcdMech, GcdMech2, GcdTax, GcdSel1, GcdCmsSu, GcdBmn1Key, GcdStdate, GcdEddate, "
                                   "GcdSaleSel, GcdSss5) "
                                   "SELECT g, 100000+g, '상품 ' || g, '1EA', '88' || (10000000000+g), 700+g%300, "
                                   "800+g%300, 1000+g%5000, 1000+g%5000, 1, 0, 1, g%40, '20210101', '20211231', 0, 1 FROM s"));
        c.execute(series.arg(20000) + QStringLiteral("INSERT INTO CmsCode (CmsNo, CmsNo2) SELECT 900000+g%50, 7*g FROM s"));
        c.execute(series.arg(20000) + QStringLiteral("INSERT INTO BssCode (BssNo, BssNo2) SELECT g%200, 7*g+3 FROM s"));
        c.execute(QStringLiteral("INSERT INTO TrsCode (TcdKey, TcdNo, TcdName) VALUES (1, 88000, '일반고객')"));
        c.execute(QStringLiteral("INSERT INTO ComCode (ComNo, ComName) VALUES (1, '상점')"));
        c.execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt) VALUES ('PosGdsBnsPoint', 1)"));
        c.execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regChar) VALUES ('PosJulBarcode', '2122')"));
        c.commitTrans();
        c.execute(QStringLiteral("ANALYZE"));
    }
};

Store* TheStore(DbEngine engine, int goods) { return SharedStore<Store>(engine, goods); }

// The bare path: the goods row by its barcode on the bare driver, every column read, and one cell.
struct BarePath {
    QSqlQuery q;
    int columns = -1;
    explicit BarePath(const QSqlDatabase& db) : q(db)
    {
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral("SELECT * FROM GdsCode WHERE GcdBarcode=?"));
    }
    long long run(platform::SpreadGrid& grid, int row, const QString& barcode)
    {
        q.bindValue(0, barcode);
        q.exec();
        long long found = 0;
        QString name;
        while (q.next()) {
            if (columns < 0)
                columns = q.record().count();
            std::vector<QVariant> values;
            values.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i)
                values.push_back(q.value(i));
            found += values[0].toLongLong();
            name = values[2].toString();
        }
        q.finish();
        GridSet(grid, row, ColName, name);
        return found;
    }
};

// The same bare path on the engine's own client library (the scan's lookup runs there too):
// prepared once on the connection's handle, every column read as text, and one cell.
struct NativeBarePath {
    DbEngine engine;
    sqlite3_stmt* lite = nullptr;
    PGconn* pg = nullptr;
    NativeBarePath(const QSqlDatabase& db, DbEngine e) : engine(e)
    {
        const QVariant h = db.driver()->handle();
        if (engine == DbEngine::SQLite) {
            sqlite3* conn = *static_cast<sqlite3* const*>(h.data());
            sqlite3_prepare_v3(conn, "SELECT * FROM GdsCode WHERE GcdBarcode=?", -1, SQLITE_PREPARE_PERSISTENT, &lite,
                               nullptr);
        } else {
            pg = *static_cast<PGconn* const*>(h.data());
            PQclear(PQprepare(pg, "bench_bare_goods", "SELECT * FROM GdsCode WHERE GcdBarcode=$1", 1, nullptr));
        }
    }
    ~NativeBarePath()
    {
        if (lite)
            sqlite3_finalize(lite);
        if (pg)
            PQclear(PQexec(pg, "DEALLOCATE bench_bare_goods"));
    }
    long long run(platform::SpreadGrid& grid, int row, const QString& barcode)
    {
        long long found = 0;
        QString name;
        std::vector<QString> values;
        if (lite) {
            sqlite3_bind_text16(lite, 1, barcode.utf16(), int(barcode.size() * 2), SQLITE_STATIC);
            while (sqlite3_step(lite) == SQLITE_ROW) {
                const int n = sqlite3_column_count(lite);
                values.clear();
                values.reserve(std::size_t(n));
                for (int i = 0; i < n; ++i)
                    values.emplace_back(reinterpret_cast<const QChar*>(sqlite3_column_text16(lite, i)),
                                        sqlite3_column_bytes16(lite, i) / 2);
                found += sqlite3_column_int64(lite, 0);
                name = values[2];
            }
            sqlite3_reset(lite);
            sqlite3_clear_bindings(lite);
        } else if (pg) {
            const QByteArray code = barcode.toUtf8();
            const char* params[] = {code.constData()};
            PGresult* r = PQexecPrepared(pg, "bench_bare_goods", 1, params, nullptr, nullptr, 0);
            for (int row = 0; row < PQntuples(r); ++row) {
                const int n = PQnfields(r);
                values.clear();
                values.reserve(std::size_t(n));
                for (int i = 0; i < n; ++i)
                    values.push_back(QString::fromUtf8(PQgetvalue(r, row, i), PQgetlength(r, row, i)));
                found += values[0].toLongLong();
                name = values[2];
            }
            PQclear(r);
        }
        GridSet(grid, row, ColName, name);
        return found;
    }
};

double Median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct QuietMessages : platform::MessageService {
    int msgBox(const QString&, int, const QString&) override { return platform::vbOK; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override { return {}; }
};

struct MorningClock : platform::Clock {
    QDateTime now() const override { return QDateTime(QDate(2021, 7, 15), QTime(10, 30)); }
};

void BM_ScanPath(benchmark::State& state, DbEngine engine)
{
    const bool withAudit = state.range(0) == 1;
    const int goods = int(state.range(1));
    Store* store = TheStore(engine, goods);
    if (!store) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    MainConn.open(store->text, ShareMode::Separate);
    PosConn = MainConn;
    PosOnLineMode = 1;
    WorkDate = {2021, 7, 15};
    SaleTrs = {Currency::fromInt(1), Currency::fromInt(kWalkInAccountNo), QString()};
    MorningClock clock;
    QuietMessages messages;
    platform::setClock(&clock);
    platform::setMessageService(&messages);
    LoginUser.LogID = QStringLiteral("demo");
    PosSettings.giSetPosNo = 3;
    PosSettings.giSetJulsa = 10;
    // The pole display on a pty, drained between scans.
    PtyPair pty;
    if (pty.ok()) {
        qputenv("ZEVPOS_PORT_8", pty.a.toLocal8Bit());
        DisplayPortNo = 8;
        DisplayPortSettings = QStringLiteral("9600,N,8,1");
        PosSettings.giSetDisp = 2;
    }
    SalesScreenActivated = 1;
    {
        frmMain w;
        w.Form_Load();
        platform::SpreadGrid& grid = *w.vaSpread1;
        platform::SpreadGrid bareGrid;
        bareGrid.setMaxCols(kSaleGridCols);
        bareGrid.setMaxRows(kSaleGridRows);
        BarePath bare(MainConn.database());
        NativeBarePath native(MainConn.database(), engine);

        int statements = 0;
        SetStatementHook([&](const QString&) { ++statements; });
        // All warm: every kept statement prepared, the bare one run once.
        HandOverScanCode(w, ScanBarcode(0, goods));
        bare.run(bareGrid, 1, ScanBarcode(0, goods));
        native.run(bareGrid, 1, ScanBarcode(0, goods));
        const bool priced = GridGet(grid, 1, ColGoodsKey) == QString::number(ScanKey(0, goods));
        ClearGrid(grid);
        GridReloading = withAudit ? 0 : 1;
        std::vector<double> scans, bares, natives;
        QElapsedTimer t;
        int i = 0;
        statements = 0;
        for (auto _ : state) {
            ++i;
            if (i % kLinesPerSale == 0) {
                state.PauseTiming();
                ClearGrid(grid);
                ClearGrid(bareGrid);
                state.ResumeTiming();
            }
            const QString code = ScanBarcode(i, goods);
            const int row = i % kLinesPerSale;
            t.start();
            HandOverScanCode(w, code);
            const double s = double(t.nsecsElapsed()) / 1e9;
            t.restart();
            benchmark::DoNotOptimize(bare.run(bareGrid, row == 0 ? 1 : row, code));
            bares.push_back(double(t.nsecsElapsed()) / 1e9);
            t.restart();
            benchmark::DoNotOptimize(native.run(bareGrid, row == 0 ? 1 : row, code));
            natives.push_back(double(t.nsecsElapsed()) / 1e9);
            scans.push_back(s);
            state.SetIterationTime(s);
            if (pty.ok())
                pty.drainPeer();
        }
        SetStatementHook({});
        const double scanSecs = std::accumulate(scans.begin(), scans.end(), 0.0);
        const double bareSecs = std::accumulate(bares.begin(), bares.end(), 0.0);
        if (!priced)
            state.SkipWithError("the scanned goods was not put on the line");
        const double nativeSecs = std::accumulate(natives.begin(), natives.end(), 0.0);
        if (bareSecs > 0 && nativeSecs > 0) {
            state.counters["ratio_to_native_bare"] = scanSecs / nativeSecs;
            state.counters["ratio_median"] = Median(scans) / Median(natives);
            state.counters["native_bare_us"] = nativeSecs * 1e6 / double(state.iterations());
            state.counters["ratio_to_bare"] = scanSecs / bareSecs;
            state.counters["bare_us"] = bareSecs * 1e6 / double(state.iterations());
            state.counters["statements"] = double(statements) / double(state.iterations());
        }
        state.counters["goal_ratio"] = 1.5;
        state.counters["load"] = BenchLoadAverage();
        bare.q = QSqlQuery();
    }
    SalesScreenActivated = 0;
    platform::setClock(nullptr);
    platform::setMessageService(nullptr);
    ClearScreenState();
    ClearDbState();
}

} // namespace

// First argument 1: with the audit row; 0: as a loader re-enters lines, without it. Second: the
// goods on file.
BENCHMARK_CAPTURE(BM_ScanPath, SQLite, DbEngine::SQLite)
    ->ArgsProduct({{1, 0}, {200000, 1000000}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScanPath, PostgreSQL, DbEngine::PostgreSQL)
    ->ArgsProduct({{1, 0}, {200000, 1000000}})->UseManualTime()->Unit(benchmark::kMicrosecond);

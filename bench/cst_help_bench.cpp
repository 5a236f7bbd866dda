// The customer lookup of the family searching a text among 150,000 customers, on SQLite and on
// PostgreSQL: from the window's opening with the text to its filled grid, beside the bare driver
// running the same statement (same conditions, bound values) prepared once and reading every
// row. The counter ratio_to_bare is the window's time over the bare query's.
#include "bench_end.h"
#include "sale_bench_dbs.h"

#include "core/session.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "lookup/cst_help_frm.h"
#include "lookup/help_queries.h"
#include "platform/grid.h"
#include "screen/screen_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kHelpCustomers = 150000;
// "고객 1234" loses its blank and finds 고객 1234, 12340..12349 and 123400..123499.
const QString kHelpText = QStringLiteral("고객 1234");

// One engine's database filled with the customers, made for a single benchmark run and removed
// with it. ok stays false when PostgreSQL is asked for but no server is configured, and must be
// tested before use.
struct CstHelpStore {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    QString connText;
    bool ok = false;
    explicit CstHelpStore(DbEngine engine)
    {
        if (engine == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir.filePath(QStringLiteral("cst.db"));
            connText = MakeConnText(p);
        } else {
            const QString adminText = salebench::BenchPgText();
            // Returning here leaves pgName empty, which tells the destructor that there is no
            // database to drop.
            if (adminText.isEmpty())
                return;
            admin.open(adminText, ShareMode::Separate);
            pgName = QStringLiteral("zch_%1").arg(QCoreApplication::applicationPid());
            connText = CreateServerDatabase(admin, pgName);
        }
        MainConn.open(connText, ShareMode::Separate);
        for (const char* t : {"CstCode", "ZevEnvironment", "ColSize"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        MainConn.beginTrans();
        // A recursive query instead of generate_series, so that one statement serves both engines.
        // For g = 1234 it gives the name 고객 1234, the barcode 2100000001234 and the telephone
        // 02-2234-2234.
        MainConn.execute(QStringLiteral(
            "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) "
            "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdBigo, "
            "CcdDegree, CcdSss1, CcdSss5) SELECT g, g, '2' || (100000000000+g), '고객 ' || g, '회사 ' || (g%100), "
            "'02-' || (1000+g%9000) || '-' || (1000+g%7000), '010-' || (1000+g%9000) || '-' || (g%10000), "
            "'서울시 ' || (g%25) || '구', '', g%3, g%3, g%5 FROM s")
                             .arg(kHelpCustomers));
        MainConn.commitTrans();
        MainConn.execute(QStringLiteral("ANALYZE"));
        LoginUser.LogID = QStringLiteral("bench");
        ok = true;
    }
    ~CstHelpStore()
    {
        ClearDbState();
        // With SQLite admin was never opened, and the file goes with the temporary folder.
        if (!pgName.isEmpty())
            admin.execute(admin.dialect().dropDatabaseSql(pgName));
    }
};

void BM_CstHelpTextSearch(benchmark::State& state)
{
    const DbEngine engine = state.range(0) == 0 ? DbEngine::SQLite : DbEngine::PostgreSQL;
    auto store = std::make_unique<CstHelpStore>(engine);
    if (!store->ok) {
        state.SkipWithError("no PostgreSQL (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    // Has to follow the store's construction, which opens MainConn and sets the LogID this entry
    // is stored under.
    PutEnvironment(LoginUser.LogID, QStringLiteral("CstHelpStartList"), 1);
    // The bare query: the window's statement, prepared once on a connection of its own.
    CustomerHelpRequest req;
    req.text = kHelpText;
    req.order = 1;
    const PartnerStatement st = CustomerHelpQuery(req);
    const QString bareName = QStringLiteral("bare_cst_help");
    {
        // The parameters are copied from a connection opened with the same text, so connText needs
        // no parsing for either engine. The block ends the local handles, which must be gone
        // before removeDatabase.
        QSqlDatabase bare = QSqlDatabase::addDatabase(engine == DbEngine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                      bareName);
        Connection probe;
        probe.open(store->connText, ShareMode::Separate);
        const QSqlDatabase src = probe.database();
        bare.setDatabaseName(src.databaseName());
        bare.setHostName(src.hostName());
        bare.setPort(src.port());
        bare.setUserName(src.userName());
        bare.setPassword(src.password());
        probe.close();
        bare.open();
    }
    double windowNs = 0, bareNs = 0;
    int rows = 0, bareRows = 0;
    {
        // False means the connection, already open, is not to be opened by this call. Preparing
        // outside the loop keeps its cost out of bare_ms.
        QSqlQuery q(QSqlDatabase::database(bareName, false));
        q.setForwardOnly(true);
        q.prepare(st.Sql);
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            {
                // Set before each window, which takes its search text from here. The inner block
                // destroys the window before the clock is read, so closing it is part of the
                // window's time.
                HelpParams.Text = kHelpText;
                CstHelpFrm w;
                rows = w.vaSpread1->maxRows();
            }
            windowNs += double(t.nsecsElapsed());
            t.restart();
            for (std::size_t i = 0; i < st.Args.size(); ++i)
                q.bindValue(int(i), st.Args[i].variant());
            q.exec();
            int n = 0;
            while (q.next()) {
                // The values are fetched although nothing uses them, since the window has to read
                // its rows too. DoNotOptimize keeps the compiler from dropping the reads.
                for (int i = 0; i < 11; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++n;
            }
            bareRows = n;
            bareNs += double(t.nsecsElapsed());
        }
    }
    // The bare connection goes before the store, whose destructor removes the database it was
    // linked to.
    QSqlDatabase::removeDatabase(bareName);
    store.reset();
    state.counters["rows"] = rows;
    // Shown beside rows to tell whether both sides found the same customers. The ranges given at
    // kHelpText make 1 + 10 + 100 = 111.
    state.counters["bare_rows"] = bareRows;
    state.counters["bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
}
BENCHMARK(BM_CstHelpTextSearch)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The customer lookup listing every customer of a store of 100,000 (SQLite): from the window's
// opening to its grid filled with what it shows (the rest is read as the cashier scrolls), beside
// SQLite's own library running the same columns in the same order prepared once and reading every
// row (native_bare_ms). The goal: the window open within 0.2 s.
#include "bench_end.h"
#include "native_bare.h"

#include "core/session.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "lookup/frm_cust.h"
#include "platform/grid.h"
#include "sale/customer_search.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCustomers = 100000;

struct CustStore {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("cst.db"));
    CustStore()
    {
        ConnParts p;
        p.driver = QStringLiteral("SQLite");
        p.database = file;
        MainConn.open(MakeConnText(p));
        PosConn = MainConn;
        for (const char* t : {"CstCode", "ZevEnvironment"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        MainConn.beginTrans();
        MainConn.execute(QStringLiteral(
            "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) "
            "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdSss1, "
            "CcdSss5) SELECT g, g, '2' || (100000000000+g), '고객 ' || g, '회사 ' || (g%100), "
            "'02-' || (1000+g%9000) || '-' || (1000+g%7000), '010-' || (1000+g%9000) || '-' || g, "
            "'서울시 ' || (g%25) || '구', g%3, g%5 FROM s")
                             .arg(kCustomers));
        MainConn.commitTrans();
        MainConn.execute(QStringLiteral("ANALYZE"));
        LoginUser.LogID = QStringLiteral("bench");
        CstServerState = 0;
        CustomerSearchText = {};
    }
};

CustStore& Store()
{
    static std::unique_ptr<CustStore> s;
    if (!s) {
        s = std::make_unique<CustStore>();
        AtBenchEnd([] {
            ClearDbState();
            s.reset();
        });
    }
    return *s;
}

void BM_CustLookupAllCustomers(benchmark::State& state)
{
    CustStore& store = Store();
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_cst"));
    bare.setDatabaseName(store.file);
    bare.open();
    double windowNs = 0, bareNs = 0;
    int rows = 0;
    long long bareRows = 0;
    {
        NativeBare native(bare, DbEngine::SQLite,
                          QStringLiteral("Select CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdKey, "
                                         "CcdSss1, CcdSss5 From CstCode Order by CcdTel"),
                          "bench_cst_all");
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            {
                frmCust w;
                rows = w.vaSpread1->maxRows();
            }
            windowNs += double(t.nsecsElapsed());
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            t.restart();
            bareRows = native.run({});
            bareNs += double(t.nsecsElapsed());
        }
    }
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst"));
    if (bareRows != rows)
        state.SkipWithError("the bare query found other rows");
    state.counters["rows"] = rows;
    state.counters["native_bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_CustLookupAllCustomers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

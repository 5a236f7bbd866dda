// The customer lookup listing every customer of a store of 100,000 (SQLite): from the window's
// opening to its grid filled with what it shows (the rest is read as the cashier scrolls), and the
// jump to its last page, each beside SQLite's own library making the same reads, prepared once
// (native_bare_ms). The goals: the window open, and any page shown, within 0.2 s.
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
#include <QScrollBar>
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

// The window's reads (the count and the first page of 200, the stored order option) recorded at
// one opening and run again on SQLite's own library, each prepared once.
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
        NativeReads native(bare, DbEngine::SQLite, NativeReads::Record([] { frmCust w; }), "bench_cst_open");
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
            bareRows = native.run();
            bareNs += double(t.nsecsElapsed());
        }
        state.counters["reads"] = double(native.size());
    }
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst"));
    if (bareRows < 0)
        state.SkipWithError("the bare reads failed");
    state.counters["rows"] = rows;
    state.counters["bare_rows_read"] = double(bareRows);
    state.counters["native_bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK(BM_CustLookupAllCustomers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The jump from the open list to its last page (the scroll bar taken to the end) or to its middle:
// the window's reads for it recorded once and run again on SQLite's own library; offset_ms is the
// read of the last page by counting past the rows before it, as the window read it before. The
// customer at the top of the rows shown is checked against the list. Goal: 0.2 s.
void BM_CustLookupJump(benchmark::State& state, bool toEnd)
{
    Store();
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_cst"));
    bare.setDatabaseName(Store().file);
    bare.open();
    auto jump = [toEnd](frmCust& w) {
        QScrollBar* bar = w.vaSpread1->verticalScrollBar();
        bar->setValue(toEnd ? bar->maximum() : bar->maximum() / 2);
    };
    int top = 0;
    auto topKey = [&top](frmCust& w) {
        top = w.vaSpread1->rowAt(0) + 1;
        w.vaSpread1->setRow(top);
        w.vaSpread1->setCol(9);
        return w.vaSpread1->text();
    };
    double windowNs = 0, bareNs = 0, offsetNs = 0;
    QString windowLast;
    QStringList bareLast;
    {
        frmCust first;
        first.show();
        NativeReads native(bare, DbEngine::SQLite, NativeReads::Record([&] { jump(first); }), "bench_cst_end");
        const CustomerListStatement st = CustomerListQuery(first.selectedOption(), 0);
        NativeBare offset(bare, DbEngine::SQLite, st.Sql + QStringLiteral(", CcdKey LIMIT 200 OFFSET %1").arg(kCustomers - 200),
                          "bench_cst_offset");
        for (auto _ : state) {
            frmCust w;
            w.show();
            QElapsedTimer t;
            t.start();
            jump(w);
            windowNs += double(t.nsecsElapsed());
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            windowLast = topKey(w);
            t.restart();
            native.run();
            bareNs += double(t.nsecsElapsed());
            t.restart();
            offset.run({});
            offsetNs += double(t.nsecsElapsed());
        }
        state.counters["reads"] = double(native.size());
        NativeBare at(bare, DbEngine::SQLite, st.Sql + QStringLiteral(", CcdKey LIMIT 1 OFFSET %1").arg(top - 1), "bench_cst_at");
        at.run({}, &bareLast);
    }
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst"));
    if (bareLast.value(0) != windowLast)
        state.SkipWithError("the window's top row is not the list's customer there");
    const double n = double(state.iterations());
    state.counters["native_bare_ms"] = bareNs / n / 1e6;
    state.counters["window_ms"] = windowNs / n / 1e6;
    state.counters["offset_ms"] = offsetNs / n / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["load"] = BenchLoadAverage();
}
BENCHMARK_CAPTURE(BM_CustLookupJump, End, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_CustLookupJump, Middle, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

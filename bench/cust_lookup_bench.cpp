// The customer lookup listing every customer of a store of 100,000 on its main database (no
// customer server), SQLite and PostgreSQL: from the window's opening to its grid painted with what
// it shows (the rest is read as the cashier scrolls), the jump to its last page and to its middle,
// and a name typed in the search box ("김민", Enter) up to the customer found painted, each beside
// the engine's own library (SQLite's C library, libpq) making the same reads on the same
// connection, prepared once (native_bare_ms). The goals (goal_ms): the window open, and any page
// shown, within 0.2 s; the name found within 0.3 s.
#include "bench_db.h"
#include "bench_end.h"
#include "native_bare.h"
#include "painted.h"

#include "core/session.h"
#include "core/values.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "lookup/customer_search.h"
#include "lookup/frm_cust.h"
#include "platform/grid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCustomers = 100000;

struct CustStore : BenchDb {
    explicit CustStore(DbEngine engine, int customers)
        : BenchDb(engine, QStringLiteral("zcl_%1").arg(QCoreApplication::applicationPid()), QStringLiteral("cst.db"))
    {
        if (text.isEmpty())
            return;
        Connection c;
        c.open(text, ShareMode::Separate);
        for (const char* t : {"CstCode", "ZevEnvironment"})
            CreateCatalogueTable(c, QLatin1String(t), QLatin1String(t));
        c.beginTrans();
        c.execute(QStringLiteral(
            "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) "
            "INSERT INTO CstCode (CcdKey, CcdNo, CcdBarcode, CcdName, CcdEMail, CcdTel, CcdHP, CcdJuso, CcdSss1, "
            "CcdSss5) SELECT g, g, '2' || (100000000000+g), "
            // Names as a store's: a family name and two syllables, "김민" one in a hundred.
            "substr('김이박최정강조윤장임', g%10+1, 1) || substr('민서지현수영준우하은', g/10%10+1, 1) || "
            "substr('호아진경빈석연주희성', g/100%10+1, 1) || ' ' || g, '회사 ' || (g%100), "
            "'02-' || (1000+g%9000) || '-' || (1000+g%7000), '010-' || (1000+g%9000) || '-' || g, "
            "'서울시 ' || (g%25) || '구', g%3, g%5 FROM s")
                      .arg(customers));
        c.commitTrans();
        c.execute(QStringLiteral("ANALYZE"));
    }
};

// The main database on the engine, open as MainConn (and PosConn) with nobody's order stored.
CustStore* Open(DbEngine engine)
{
    CustStore* store = SharedStore<CustStore>(engine, kCustomers);
    if (!store)
        return nullptr;
    MainConn.open(store->text, ShareMode::Separate);
    // The store is what the figures claim: every customer there.
    if (CurNz(MainConn.query(QStringLiteral("Select Count(*) From CstCode")).value(0)) != Currency::fromInt(kCustomers)) {
        MainConn.close();
        return nullptr;
    }
    PosConn = MainConn;
    LoginUser.LogID = QStringLiteral("bench");
    CstServerState = 0;
    CustomerSearchText = {};
    return store;
}

// The window's reads (the count and the first page of 200, the stored order option) recorded at
// one opening and run again on the engine's own library, each prepared once.
void BM_CustLookupAllCustomers(benchmark::State& state, DbEngine engine)
{
    if (!Open(engine)) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    double windowNs = 0, bareNs = 0;
    int rows = 0;
    long long bareRows = 0;
    {
        NativeReads native(MainConn.database(), engine, NativeReads::Record([] {
                               frmCust w;
                               w.show();
                               QCoreApplication::processEvents();
                           }),
                           "bench_cst_open");
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            {
                auto w = std::make_unique<frmCust>();
                PaintWatch watch(w->vaSpread1->viewport());
                const bool painted = watch.runUntilPainted([&] { w->show(); }, [&] { return w->vaSpread1->maxRows() > 0; });
                windowNs += double(t.nsecsElapsed());
                state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
                rows = w->vaSpread1->maxRows();
                if (!painted) {
                    state.SkipWithError("the list was never painted");
                    break;
                }
            }
            t.restart();
            bareRows = native.run();
            bareNs += double(t.nsecsElapsed());
        }
        state.counters["reads"] = double(native.size());
    }
    if (bareRows < 0)
        state.SkipWithError("the bare reads failed");
    state.counters["rows"] = rows;
    state.counters["bare_rows_read"] = double(bareRows);
    state.counters["native_bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_native_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["goal_ms"] = 200;
    state.counters["load"] = BenchLoadAverage();
    PosConn.close();
    MainConn.close();
}
BENCHMARK_CAPTURE(BM_CustLookupAllCustomers, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_CustLookupAllCustomers, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The jump from the open list to its last page (the scroll bar taken to the end) or to its middle:
// the window's reads for it recorded once and run again on the engine's own library; offset_ms is
// the read of the last page by counting past the rows before it, as the window read it before. The
// customer at the top of the rows shown is checked against the list. Goal: 0.2 s.
void BM_CustLookupJump(benchmark::State& state, DbEngine engine, bool toEnd)
{
    if (!Open(engine)) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    const QSqlDatabase bare = MainConn.database();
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
        NativeReads native(bare, engine, NativeReads::Record([&] { jump(first); }), "bench_cst_end");
        const CustomerListStatement st = CustomerListQuery(first.selectedOption(), 0);
        NativeBare offset(bare, engine, st.Sql + QStringLiteral(", CcdKey LIMIT 200 OFFSET %1").arg(kCustomers - 200),
                          "bench_cst_offset");
        for (auto _ : state) {
            frmCust w;
            PaintWatch watch(w.vaSpread1->viewport());
            if (!watch.runUntilPainted([&] { w.show(); })) {
                state.SkipWithError("the list was never painted");
                break;
            }
            QElapsedTimer t;
            t.start();
            // Painted with the customers of the rows reached.
            const bool painted = watch.runUntilPainted([&] { jump(w); }, [&] {
                w.vaSpread1->setRow(w.vaSpread1->rowAt(0) + 1);
                w.vaSpread1->setCol(9);
                return !w.vaSpread1->text().isEmpty();
            });
            windowNs += double(t.nsecsElapsed());
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (!painted) {
                state.SkipWithError("the rows reached were never painted");
                break;
            }
            windowLast = topKey(w);
            t.restart();
            native.run();
            bareNs += double(t.nsecsElapsed());
            t.restart();
            offset.run({});
            offsetNs += double(t.nsecsElapsed());
        }
        state.counters["reads"] = double(native.size());
        NativeBare at(bare, engine, st.Sql + QStringLiteral(", CcdKey LIMIT 1 OFFSET %1").arg(top - 1), "bench_cst_at");
        at.run({}, &bareLast);
    }
    if (bareLast.value(0) != windowLast)
        state.SkipWithError("the window's top row is not the list's customer there");
    const double n = double(state.iterations());
    state.counters["native_bare_ms"] = bareNs / n / 1e6;
    state.counters["window_ms"] = windowNs / n / 1e6;
    state.counters["offset_ms"] = offsetNs / n / 1e6;
    state.counters["ratio_to_native_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["goal_ms"] = 200;
    state.counters["load"] = BenchLoadAverage();
    PosConn.close();
    MainConn.close();
}
#define ZEVPOS_CUST_JUMP(name, toEnd)                                                                                        \
    BENCHMARK_CAPTURE(BM_CustLookupJump, name##SQLite, DbEngine::SQLite, toEnd)                                            \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);                                                    \
    BENCHMARK_CAPTURE(BM_CustLookupJump, name##PostgreSQL, DbEngine::PostgreSQL, toEnd)                                    \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)
ZEVPOS_CUST_JUMP(End, true);
ZEVPOS_CUST_JUMP(Middle, false);
#undef ZEVPOS_CUST_JUMP

// "김민" typed in the search box of the list in name order, and Enter: up to the first customer
// whose name holds it painted as the current row. Beside it the window's reads for it (recorded
// once) on the engine's own library. The customer found must be the list's first holding the name,
// as the engine orders the list. Goal: 0.3 s.
void BM_CustLookupNameSearch(benchmark::State& state, DbEngine engine)
{
    if (!Open(engine)) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return;
    }
    const QString typed = QStringLiteral("김민");
    auto search = [&typed](frmCust& w) {
        w.txtSerCh->setFocus(Qt::OtherFocusReason);
        w.txtSerCh->setText(typed);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w.txtSerCh, &press);
    };
    auto foundKey = [](frmCust& w) {
        w.vaSpread1->setRow(w.vaSpread1->activeRow());
        w.vaSpread1->setCol(9);
        return w.vaSpread1->text();
    };
    double windowNs = 0, bareNs = 0;
    QString found;
    {
        frmCust first;
        first.show();
        first.OrderOpt[2]->setChecked(true);   // by name: the box searches the names
        QCoreApplication::processEvents();
        NativeReads native(MainConn.database(), engine, NativeReads::Record([&] { search(first); }), "bench_cst_name");
        for (auto _ : state) {
            frmCust w;   // opens in name order, stored by the first
            PaintWatch watch(w.vaSpread1->viewport());
            if (!watch.runUntilPainted([&] { w.show(); })) {
                state.SkipWithError("the list was never painted");
                break;
            }
            QElapsedTimer t;
            t.start();
            const bool painted = watch.runUntilPainted([&] { search(w); }, [&] { return w.vaSpread1->activeRow() > 1; });
            windowNs += double(t.nsecsElapsed());
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            if (!painted) {
                state.SkipWithError("the customer found was never painted");
                break;
            }
            found = foundKey(w);
            t.restart();
            if (native.run() < 0)
                state.SkipWithError("the bare reads failed");
            bareNs += double(t.nsecsElapsed());
        }
        state.counters["reads"] = double(native.size());
    }
    QStringList first;
    NativeBare check(MainConn.database(), engine,
                     QStringLiteral("Select CcdKey From CstCode Where CcdName Like '%김민%' Order by CcdName, CcdKey LIMIT 1"),
                     "bench_cst_name_check");
    check.run({}, &first);
    if (first.value(0) != found)
        state.SkipWithError("the customer found is not the list's first holding the name");
    const double n = double(state.iterations());
    state.counters["native_bare_ms"] = bareNs / n / 1e6;
    state.counters["window_ms"] = windowNs / n / 1e6;
    state.counters["ratio_to_native_bare"] = bareNs > 0 ? windowNs / bareNs : 0;
    state.counters["goal_ms"] = 300;
    state.counters["load"] = BenchLoadAverage();
    PosConn.close();
    MainConn.close();
}
BENCHMARK_CAPTURE(BM_CustLookupNameSearch, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_CustLookupNameSearch, PostgreSQL, DbEngine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

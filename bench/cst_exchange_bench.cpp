// The customer-server exchange against a PostgreSQL customer server and the terminal's SQLite
// file: 210 queued sales sent (each in its pair of transactions, with the customer's totals),
// beside bare driver inserts of the same header and tender rows, one transaction per sale; and
// the download of 150,000 shared customers (40,000 of this store) beside a bare streamed copy
// (forward-only read, one prepared insert, one transaction). ratio_to_bare: ours over bare;
// longest_answer_ms: the download's longest round trip, answer_room the bound over it.
#include "answer_bound.h"
#include "bench_end.h"

#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/cst_download.h"
#include "exchange/cst_queue_send.h"
#include "exchange/server_tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCustomers = 150000;
constexpr int kStoreCustomers = 40000;
// The number of sales refill queues and the number SendQueuedSales must report as sent.
constexpr int kQueued = 210;

// Empty when neither variable is set, which Store turns into a skipped benchmark.
QString BenchPgText()
{
    const QString text = qEnvironmentVariable("ZEVPOS_BENCH_PG");
    return text.isEmpty() ? qEnvironmentVariable("ZEVPOS_TEST_PG") : text;
}

// The server database, the local file and the global connections and settings the exchange works
// on. Since these are global, only one store may live at a time. dir must stay declared before
// localFile, whose initialiser uses it.
struct CstServerStore {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    QString serverText;
    QString localFile = dir.filePath(QStringLiteral("pos.db"));

    CstServerStore()
    {
        admin.open(BenchPgText(), ShareMode::Separate);
        // The process id keeps two benchmark runs on one cluster apart. A database left by an
        // earlier process with the same id is dropped first.
        pgName = QStringLiteral("zcst_%1").arg(QCoreApplication::applicationPid());
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
        admin.execute(QStringLiteral("CREATE DATABASE ") + pgName);
        ConnParts p = ParseConnText(BenchPgText());
        p.database = pgName;
        serverText = MakeConnText(p);
        CstServerConn.open(serverText, ShareMode::Separate);
        CstServerConn.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        for (const char* t : {"CstCode", "ZevRegistry"})
            CreateCatalogueTable(CstServerConn, QLatin1String(t), QLatin1String(t));
        // The first 40,000 are this store's (12), the rest spread over twenty others.
        CstServerConn.execute(
            QStringLiteral("INSERT INTO CstCode (CcdKey, CcdNo, CcdName, CcdBarcode, CcdTel, CcdHp, CcdJuso, CcdLpdate, "
                           "CcdTcnt, CcdTvelda, CcdTjumsu, CcdCnt, CcdVelda, CcdJumsu, CcdSss1) "
                           "SELECT g, g, '고객 ' || g, '2' || (100000000000+g), '02-' || (1000+g%9000), "
                           "'010-' || g, '서울시 ' || (g%25) || '구', '20210630', g%50, 1000*(g%90), g%700, g%50, "
                           "1000*(g%90), g%700, CASE WHEN g<=%2 THEN 12 ELSE 13+g%20 END "
                           "FROM generate_series(1,%1) g")
                .arg(kCustomers)
                .arg(kStoreCustomers));
        CstServerConn.execute(QStringLiteral("INSERT INTO ZevRegistry (RegKey, RegInt, RegText) SELECT 'Key' || g, g, "
                                             "'값 ' || g FROM generate_series(1,300) g"));
        // Refreshes the planner's statistics after the bulk insert, so that the plans don't depend
        // on when autovacuum comes round.
        CstServerConn.execute(QStringLiteral("ANALYZE"));
        // 2106 is the month of the sales queued below, dated 20210630, whose server tables are
        // PanChitT2106 and PanListT2106.
        EnsureServerTables(2106);
        ConnParts l;
        l.driver = QStringLiteral("SQLite");
        l.database = localFile;
        PosConn.open(MakeConnText(l));
        MainConn = PosConn;
        for (const char* t : {"CstCodeTs", "ZevRegistryTs"})
            CreateCatalogueTable(PosConn, QLatin1String(t), QLatin1String(t));
        CreatePanChitOnOffTable(1);
        CreatePanListOnOffTable(1);
        // The same number as the CcdSss1 of the first 40,000 customers and in the bare copy's
        // WHERE. The three must change together, or the two downloads fetch different rows.
        CstServerSettings.SupTrsNo = 12;
        CstServerState = 2;
    }
    // The drop goes through admin, which is linked to another database: PostgreSQL refuses to drop
    // the one a session is connected to.
    ~CstServerStore()
    {
        ClearDbState();
        CstServerConn.close();
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral(" WITH (FORCE)"));
    }
};

// Built on first use and then shared, so the 150,000 customers are inserted once per run. On null
// the benchmark is already marked as skipped, and the caller has only to return.
CstServerStore* Store(benchmark::State& state)
{
    static std::unique_ptr<CstServerStore> s;
    if (BenchPgText().isEmpty()) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG or ZEVPOS_TEST_PG)");
        return nullptr;
    }
    if (!s) {
        s = std::make_unique<CstServerStore>();
        // The store's destructor needs the global connections, so it isn't left to static
        // destruction, whose order across source files is not defined.
        AtBenchEnd([] { s.reset(); });
    }
    return s.get();
}

// The server text holds host and port together: "localhost:5433" is split at the colon into
// localhost and 5433. The caller must let go of its handle and then remove the connection by the
// same name.
QSqlDatabase BareServer(const CstServerStore& store, const QString& name)
{
    const ConnParts p = ParseConnText(store.serverText);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(p.server.section(u':', 0, 0));
    db.setPort(p.server.section(u':', 1, 1).toInt());
    db.setUserName(p.uid);
    db.setPassword(p.pwd);
    db.setDatabaseName(p.database);
    db.open();
    return db;
}

// Each iteration sends the queue through SendQueuedSales, then inserts the same rows with the bare
// driver into the same server tables. The benchmark's own time covers both halves, so ours_ms and
// bare_ms are the figures that tell them apart.
void BM_CstQueueSend(benchmark::State& state)
{
    CstServerStore* store = Store(state);
    if (!store)
        return;
    QSqlDatabase bare = BareServer(*store, QStringLiteral("bare_cst_send"));
    // Empties both ends and queues the sales anew, so each iteration starts from the same state.
    auto refill = [] {
        for (const char* t : {"PanChitT2106", "PanListT2106"})
            CstServerConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        PosConn.execute(QStringLiteral("DELETE FROM PanChitOn"));
        PosConn.execute(QStringLiteral("DELETE FROM PanListOn"));
        PosConn.beginTrans();
        // Sale g has the amount 10000 + g and the customer g * 97: sale 1 is customer 97 and sale
        // 210 customer 20370, all within this store's 40,000.
        PosConn.execute(QStringLiteral(
            "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) "
            "INSERT INTO PanChitOn (PctYear, PctMon, PctDay, PctDate, PctComNo, PctChtNo, PctPosNo, PctPsnKey, PctHab, "
            "PctCSTKey, PctPsnName, PctWrtTime) SELECT 2021, 6, 30, '20210630', 12, g, 3, 7, 10000+g, g*97, '김계산', "
            "'101500' FROM s")
                            .arg(kQueued));
        // One tender row for each header, with the same number and amount. The bare loop relies on
        // this when it steps through both lists together.
        PosConn.execute(QStringLiteral(
            "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g+1 FROM s WHERE g<%1) "
            "INSERT INTO PanListOn (PclYear, PclMon, PclDay, PclDate, PclComNo, PclChtNo, PclPosNo, PclPsnKey, PclSel, "
            "PclGum01, PclGum02) SELECT 2021, 6, 30, '20210630', 12, g, 3, 7, 0, 10000+g, 10 FROM s")
                            .arg(kQueued));
        PosConn.commitTrans();
    };
    double oursNs = 0, bareNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        // Read while the clock is paused and before the send, so the bare half has its rows at
        // hand and doesn't pay for reading them.
        const Recordset chits = PosConn.query(QStringLiteral("SELECT * FROM PanChitOn ORDER BY PctChtNo"));
        const Recordset lists = PosConn.query(QStringLiteral("SELECT * FROM PanListOn ORDER BY PclChtNo"));
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const QueueSendResult r = SendQueuedSales();
        oursNs += double(t.nsecsElapsed());
        if (r.Sent != kQueued)
            state.SkipWithError(r.Error.toStdString().c_str());

        state.PauseTiming();
        // The bare inserts must meet empty tables, as the send did.
        for (const char* tbl : {"PanChitT2106", "PanListT2106"})
            CstServerConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(tbl));
        state.ResumeTiming();
        t.restart();
        QSqlQuery chit(bare), list(bare);
        // Takes the column names from the recordset, with one mark for each: fields a, b and c
        // give "INSERT INTO T(a,b,c) VALUES (?,?,?)". Values are therefore bound by field
        // position.
        auto prepare = [](QSqlQuery& q, const Recordset& rs, const QString& table) {
            QStringList names, marks;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                names << rs.fieldName(i);
                marks << QStringLiteral("?");
            }
            q.prepare(QStringLiteral("INSERT INTO ") + table + u'(' + names.join(u',') + QStringLiteral(") VALUES (")
                      + marks.join(u',') + u')');
        };
        prepare(chit, chits, QStringLiteral("PanChitT2106"));
        prepare(list, lists, QStringLiteral("PanListT2106"));
        Recordset c = chits, l = lists;
        // Only the headers are tested for their end, and the tender list must be as long and in
        // the same order.
        for (; !c.eof(); c.moveNext(), l.moveNext()) {
            bare.transaction();
            for (int i = 0; i < c.fieldCount(); ++i)
                chit.bindValue(i, c.value(i));
            bool ok = chit.exec();
            for (int i = 0; i < l.fieldCount(); ++i)
                list.bindValue(i, l.value(i));
            // exec and commit stand to the left of ok so that they run even after an earlier
            // failure, which ok still carries to the test below.
            ok = list.exec() && ok;
            ok = bare.commit() && ok;
            if (!ok)
                state.SkipWithError((chit.lastError().text() + list.lastError().text()).toStdString().c_str());
        }
        bareNs += double(t.nsecsElapsed());
    }
    bare.close();
    // removeDatabase wants no handle or query left on the connection. The queries ended with the
    // loop's body, and this assignment releases the handle.
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst_send"));
    state.counters["sales"] = kQueued;
    state.counters["ours_ms"] = oursNs / double(state.iterations()) / 1e6;
    state.counters["bare_ms"] = bareNs / double(state.iterations()) / 1e6;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / bareNs : 0;
}
BENCHMARK(BM_CstQueueSend)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: this store's customers only; 1: every customer (giSetCstAll).
void BM_CstDownload(benchmark::State& state)
{
    CstServerStore* store = Store(state);
    if (!store)
        return;
    // The argument steers both halves: our download through this setting, the bare copy through
    // its WHERE further down.
    PosSettings.giSetCstAll = int16_t(state.range(0));
    QSqlDatabase bare = BareServer(*store, QStringLiteral("bare_cst_recv"));
    // A second connection to the file that PosConn has open, which is why PosConn is closed before
    // the bare copy writes.
    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare_cst_local"));
    local.setDatabaseName(store->localFile);
    local.open();
    double oursNs = 0, bareNs = 0;
    int64_t rows = 0;
    LongestOfParts answers;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Only our download lies between start and end, so the bare copy's reading doesn't enter
        // the longest answer.
        answers.start();
        const QString failed = ReceiveCustomers();
        answers.end();
        oursNs += double(t.nsecsElapsed());
        if (!failed.isEmpty())
            state.SkipWithError(failed.toStdString().c_str());
        rows = PosConn.query(QStringLiteral("SELECT count(*) FROM CstCodeTs")).getInt64(0);
        PosConn.close();   // the bare copy writes the same file

        t.restart();
        // One transaction for the delete and all the inserts. Without it SQLite would commit every
        // row by itself, and the commits would dominate the time.
        local.transaction();
        QSqlQuery(local).exec(QStringLiteral("DELETE FROM CstCodeTs"));
        QSqlQuery read(bare);
        // Has to be set before exec. It spares the driver from keeping rows already passed.
        read.setForwardOnly(true);
        read.exec(QStringLiteral("SELECT * FROM CstCode") + (state.range(0) == 0 ? QStringLiteral(" WHERE CcdSss1=12")
                                                                                 : QString()));
        const int n = read.record().count();
        QStringList marks;
        for (int i = 0; i < n; ++i)
            marks << QStringLiteral("?");
        QSqlQuery ins(local);
        // The insert names no columns, so CstCode and CstCodeTs must have the same columns in the
        // same order.
        ins.prepare(QStringLiteral("INSERT INTO CstCodeTs VALUES (") + marks.join(u',') + u')');
        while (read.next()) {
            for (int i = 0; i < n; ++i)
                ins.bindValue(i, read.value(i));
            ins.exec();
        }
        local.commit();
        // Taken after the commit, so the writing it causes is part of the bare time.
        bareNs += double(t.nsecsElapsed());
        ConnParts l;
        l.driver = QStringLiteral("SQLite");
        l.database = store->localFile;
        // The next iteration's download and count need PosConn again, and MainConn is assigned
        // anew just as in the store's constructor.
        PosConn.open(MakeConnText(l));
        MainConn = PosConn;
    }
    local.close();
    local = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst_local"));
    bare.close();
    bare = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare_cst_recv"));
    state.counters["customers"] = double(rows);
    state.counters["ours_s"] = oursNs / double(state.iterations()) / 1e9;
    state.counters["bare_s"] = bareNs / double(state.iterations()) / 1e9;
    state.counters["ratio_to_bare"] = bareNs > 0 ? oursNs / bareNs : 0;
    AnswerCounters(state, "CstDownload", answers.most);
}
BENCHMARK(BM_CstDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

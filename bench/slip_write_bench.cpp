// A 30-line sale committed the way the tender window commits it (the sale write on the main
// database and its copy on the terminal's SQLite file, each in a transaction), beside the bare
// driver inserts of the same rows in the same transactions. The counter "ratio" is the writers'
// time over the bare inserts' time; "bare_us" is the bare time per sale.
#include "core/session.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "platform/services.h"
#include "support/scripted_services.h"
#include "slips/customer_totals.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kLines = 30;

struct SaleDbs {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    bool ok = false;

    explicit SaleDbs(DbEngine mainEngine)
    {
        QString mainText;
        if (mainEngine == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir.filePath(QStringLiteral("main.db"));
            mainText = MakeConnText(p);
        } else {
            const QString adminText = qEnvironmentVariable("ZEVPOS_TEST_PG");
            if (adminText.isEmpty())
                return;
            admin.open(adminText, ShareMode::Separate);
            pgName = QStringLiteral("zbs_%1").arg(QCoreApplication::applicationPid());
            mainText = CreateServerDatabase(admin, pgName);
        }
        ConnParts local;
        local.driver = QStringLiteral("SQLite");
        local.database = dir.filePath(QStringLiteral("pos.db"));
        MainConn.open(mainText, ShareMode::Separate);
        PosConn.open(MakeConnText(local), ShareMode::Separate);
        PosOnLineMode = 1;
        CreateTables();
        for (const char* t : {"ZevRegistry", "CstCode", "PsnCode", "TrsCode", "WatChit", "WatGods"})
            CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        EnsureMonthTables(2107);
        MainConn.execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt) VALUES ('PosChitNoSeq', 1)"));
        ok = true;
    }
    ~SaleDbs()
    {
        ClearDbState();
        if (!pgName.isEmpty())
            admin.execute(admin.dialect().dropDatabaseSql(pgName));
    }
};

void FillSale(const QString& date)
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanListRec();
    ClearPanCardRec();
    ClearWatChitRec();
    ClearBdlChitRec();
    ClearCurrentCstRec();
    NoteCstTotalsAsRead();
    PanChitRec.PctYear = 2021;
    PanChitRec.PctMon = 7;
    PanChitRec.PctDay = 15;
    PanChitRec.PctDate = date;
    PanChitRec.PctPosNo = 3;
    PanChitRec.PctHab = Currency::fromInt(123450);
    PanChitRec.PctCdComName = QStringLiteral("국민카드");
    PanListRec.PclDate = date;
    PanListRec.PclPosNo = 3;
    for (int line = 1; line <= kLines; ++line) {
        PanGodsRec.PcgDate[line] = date;
        PanGodsRec.PcgSeqNo[line] = line;
        PanGodsRec.PcgGdsKey[line] = Currency::fromInt(1000 + line);
        PanGodsRec.PcgSu[line] = Currency::fromInt(2);
        PanGodsRec.PcgDanga[line] = Currency::fromRaw(12345670);
        PanGodsRec.PcgGum[line] = Currency::fromRaw(24691340);
    }
}

// The rows the writers send for slip number n, as plain statements per connection.
void BareStatements(int32_t n, QStringList& main, QStringList& local)
{
    PanChitRec.PctChtNo = n;
    SlipWriteChtNo = n;
    PanListRec.PclChtNo = n;
    main << gsPanChitInsSql() << gsPanListInsSql();
    for (int line = 1; line <= kLines; ++line)
        main << gsPanGodsInsSql(line);
    PanChitTRec = PanChitRec;
    PanGodsTRec = PanGodsRec;
    PanListTRec = PanListRec;
    local << gsPanChitTInsSql() << gsPanListTInsSql();
    for (int line = 1; line <= kLines; ++line)
        local << gsPanGodsTInsSql(line);
}

void BM_SaleWrite30(benchmark::State& state, DbEngine mainEngine)
{
    platform::ScriptedServices services;
    WorkDate = {2021, 7, 15};
    PosSettings.giSetPosNo = 3;
    SaleDbs dbs(mainEngine);
    if (!dbs.ok) {
        state.SkipWithError("ZEVPOS_TEST_PG is not set");
        return;
    }
    QSqlDatabase mainDb = MainConn.database();
    QSqlDatabase localDb = PosConn.database();
    double writerSecs = 0;
    double bareSecs = 0;
    int32_t bareNo = 500000;   // the bare rows live in a number range of their own
    for (auto _ : state) {
        FillSale(QStringLiteral("20210715"));
        QElapsedTimer t;
        t.start();
        MainConn.beginTrans();
        PosConn.beginTrans();
        QString r = gsPanChitInsert(1, 0);
        if (r.isEmpty())
            r = gsPanChitTInsert(1);
        MainConn.commitTrans();
        PosConn.commitTrans();
        const double w = double(t.nsecsElapsed()) / 1e9;
        if (!r.isEmpty()) {
            state.SkipWithError("the sale write failed");
            break;
        }

        QStringList main, local;
        FillSale(QStringLiteral("20210715"));
        BareStatements(++bareNo, main, local);
        t.restart();
        mainDb.transaction();
        localDb.transaction();
        for (const QString& sql : main)
            QSqlQuery(mainDb).exec(sql);
        for (const QString& sql : local)
            QSqlQuery(localDb).exec(sql);
        mainDb.commit();
        localDb.commit();
        const double b = double(t.nsecsElapsed()) / 1e9;
        writerSecs += w;
        bareSecs += b;
        state.SetIterationTime(w);
    }
    if (bareSecs > 0) {
        state.counters["ratio"] = writerSecs / bareSecs;
        state.counters["bare_us"] = benchmark::Counter(bareSecs * 1e6 / double(state.iterations()));
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_SaleWrite30, SQLiteLocal_SQLiteMain, DbEngine::SQLite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaleWrite30, SQLiteLocal_PostgreSQLMain, DbEngine::PostgreSQL)->UseManualTime()->Unit(benchmark::kMillisecond);

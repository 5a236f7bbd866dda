/*
 * Sets up the databases a sale benchmark writes to and a baseline that inserts the same rows with
 * plain prepared statements. SaleDbs opens the process-wide MainConn and PosConn, creates the
 * tables and, on request, has FillMonth load a month into both; callers check its ok flag before
 * going on. BareInserts then works in three steps: Make turns the current global sale records into
 * values and six SQL texts, prepare builds the statements from those texts, and run executes them.
 * The order of the six texts is the contract between Make and prepare.
 */
#pragma once
// What the sale-writing benchmarks share: the main database (SQLite or PostgreSQL) and the
// terminal's SQLite file with the sale tables, a month of slips to fill them with, and the bare
// driver inserts of a sale's rows that the writers are measured against.
#include "bench_db.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "slips/sale_records.h"
#include "slips/sale_write.h"
#include "slips/slip_write_state.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace salebench {

// At five goods lines a slip this means 300000 goods rows on main and 60000 on the terminal.
constexpr int kMainSlips = 60000;
constexpr int kLocalSlips = 12000;

using ::BenchPgText;

// A month of slips spread over its 31 days (numbers from 1 per day), with a tender list and
// five goods lines each: set statements that read the same on both engines.
inline void FillMonth(Connection& c, const QString& suffix, int slips)
{
    // Counts g from 0 to slips-1, so 60000 slips end at g = 59999. The first row is unconditional:
    // even slips = 0 would produce one.
    const QString series = QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<%1) ")
                               .arg(slips - 1);
    // Slip g falls on day g%31+1 with number g/31+1.
    const QString day = QStringLiteral("(g%31+1)");
    // With the day this makes a unique pair: g = 30 is slip 1 of day 31, g = 31 is slip 2 of day
    // 1.
    const QString no = QStringLiteral("(g/31+1)");
    // SQLite's negative start takes the last two characters, so day 5 gives 05 and day 12 gives
    // 12. PostgreSQL does not count a negative start from the end, hence lpad for it below.
    const QString date = QStringLiteral("('202107' || substr('0' || (g%31+1), -2, 2))");
    const QString dateExpr = c.engine() == DbEngine::SQLite
        ? date
        : QStringLiteral("('202107' || lpad((g%31+1)::text, 2, '0'))");
    c.beginTrans();
    // The %70 inside g%7000 also looks like a place marker to arg(). It survives because the four
    // arguments go to the four lowest numbers, %1 to %4; an extra argument without its own marker
    // would land in it. The same holds for %90 in the goods statement.
    c.execute(series + QStringLiteral("INSERT INTO %1 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, "
                                      "PctPsnKey, PctTrsKey, PctHab, PctMoney) "
                                      "SELECT 2021, 7, %2, %3, %4, 3, 0, 0, 10000+g%7000, 10000+g%7000 FROM s")
                           .arg(QStringLiteral("PanChit") + suffix, day, dateExpr, no));
    c.execute(series + QStringLiteral("INSERT INTO %1 (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, PclPsnKey, PclSel, "
                                      "PclGum01) SELECT 2021, 7, %2, %3, %4, 3, 0, 0, 10000+g%7000 FROM s")
                           .arg(QStringLiteral("PanList") + suffix, day, dateExpr, no));
    for (int line = 1; line <= 5; ++line)
        c.execute(series + QStringLiteral("INSERT INTO %1 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, PcgSeqNo, "
                                          "PcgGdsKey, PcgSu, PcgDanga, PcgGum) "
                                          "SELECT 2021, 7, %2, %3, %4, %5, 1000+g%900, 1, 2000, 2000 FROM s")
                               .arg(QStringLiteral("PanGods") + suffix, day, dateExpr, no, QString::number(line)));
    c.commitTrans();
    // Refreshes the planner's statistics once the rows are in, so queries are planned for the
    // filled tables.
    c.execute(QStringLiteral("ANALYZE"));
}

// Works on global connections, so two instances must not overlap. dir is declared first and
// therefore destroyed last, after the destructor body has run.
struct SaleDbs {
    QTemporaryDir dir;
    Connection admin;
    QString pgName;
    bool ok = false;

    SaleDbs(DbEngine mainEngine, bool fullMonth)
    {
        QString mainText;
        if (mainEngine == DbEngine::SQLite) {
            ConnParts p;
            p.driver = QStringLiteral("SQLite");
            p.database = dir.filePath(QStringLiteral("main.db"));
            mainText = MakeConnText(p);
        } else {
            const QString adminText = BenchPgText();
            // Leaves ok false and pgName empty, so the destructor drops nothing.
            if (adminText.isEmpty())
                return;
            admin.open(adminText, ShareMode::Separate);
            static int serial = 0;
            // Process id and counter keep names apart between parallel processes and between runs
            // in one process: process 4711 makes zbs_4711_1, then zbs_4711_2.
            pgName = QStringLiteral("zbs_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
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
        // Has to precede FillMonth, which inserts into this month's tables.
        EnsureMonthTables(2107);
        // BM_ResendDay deletes this row again to have its slips numbered by the clock.
        MainConn.execute(QStringLiteral("INSERT INTO ZevRegistry (regKey, regInt) VALUES ('PosChitNoSeq', 1)"));
        if (fullMonth) {
            FillMonth(MainConn, QStringLiteral("2107"), kMainSlips);
            FillMonth(PosConn, QStringLiteral("T2107"), kLocalSlips);
        }
        ok = true;
    }
    ~SaleDbs()
    {
        // Comes before the drop because PostgreSQL refuses to drop a database that still has
        // sessions; admin is a separate connection kept open for this.
        ClearDbState();
        if (!pgName.isEmpty())
            admin.execute(admin.dialect().dropDatabaseSql(pgName));
    }
};

// The bare inserts: one prepared statement per table and connection, run with the rows' values.
struct BareInserts {
    struct Prepared {
        QSqlQuery q;
        Prepared(const QSqlDatabase& db, const QString& sql) : q(db) { q.prepare(sql); }
        void run(const SqlArgs& args)
        {
            // Values are bound by position from 0, so args must come from the same builder as the
            // prepared text.
            for (std::size_t i = 0; i < args.size(); ++i)
                q.bindValue(int(i), args[i].variant());
            q.exec();
        }
    };
    struct Rows {
        SqlArgs chit, list;
        std::vector<SqlArgs> gods;
    };
    // Null until prepare; RunCommitBench tests chit to prepare just once, and empties the whole
    // object before the databases go.
    std::unique_ptr<Prepared> chit, list, gods, chitT, listT, godsT;

    // The rows the writers send for slip number n on the main database and the terminal.
    static void Make(int32_t n, int lines, Rows& main, Rows& local, QString sql[6])
    {
        // The global records must already hold the sale; only its number is replaced here. Goods
        // rows are appended, so pass fresh Rows each time, and with lines = 0 the two goods texts
        // stay unset.
        PanChitRec.PctChtNo = n;
        SlipWriteChtNo = n;
        PanListRec.PclChtNo = n;
        const slips::BoundSql c = PanChitInsBound(), l = PanListInsBound();
        main.chit = c.args;
        main.list = l.args;
        sql[0] = c.sql;
        sql[1] = l.sql;
        for (int line = 1; line <= lines; ++line) {
            const slips::BoundSql g = PanGodsInsBound(line);
            main.gods.push_back(g.args);
            sql[2] = g.sql;
        }
        // Copied after the number was set, so the terminal's rows carry n too. This overwrites the
        // terminal's global records.
        PanChitTRec = PanChitRec;
        PanGodsTRec = PanGodsRec;
        PanListTRec = PanListRec;
        const slips::BoundSql ct = PanChitTInsBound(), lt = PanListTInsBound();
        local.chit = ct.args;
        local.list = lt.args;
        sql[3] = ct.sql;
        sql[4] = lt.sql;
        for (int line = 1; line <= lines; ++line) {
            const slips::BoundSql g = PanGodsTInsBound(line);
            local.gods.push_back(g.args);
            sql[5] = g.sql;
        }
    }
    void prepare(const QSqlDatabase& mainDb, const QSqlDatabase& localDb, const QString sql[6])
    {
        chit = std::make_unique<Prepared>(mainDb, sql[0]);
        list = std::make_unique<Prepared>(mainDb, sql[1]);
        gods = std::make_unique<Prepared>(mainDb, sql[2]);
        chitT = std::make_unique<Prepared>(localDb, sql[3]);
        listT = std::make_unique<Prepared>(localDb, sql[4]);
        godsT = std::make_unique<Prepared>(localDb, sql[5]);
    }
    // Opens no transaction itself; the caller wraps both databases. A 30-line sale makes 64
    // executions, 32 on each.
    void run(const Rows& main, const Rows& local)
    {
        chit->run(main.chit);
        list->run(main.list);
        for (const SqlArgs& g : main.gods)
            gods->run(g);
        chitT->run(local.chit);
        listT->run(local.list);
        for (const SqlArgs& g : local.gods)
            godsT->run(g);
    }
};

} // namespace salebench

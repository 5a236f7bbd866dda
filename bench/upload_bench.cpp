// A day offline uploaded at the next online login (600 slips of 12 lines, 11,400 audit rows) beside
// the same rows inserted through the engine's own client library (libpq, or SQLite's C library):
// each statement prepared once, values bound, one transaction per slip with its lines and the
// audit rows in runs of the upload's own size. The counter "ratio" is the upload's time over that
// baseline's; "slips_per_s" counts the slips the upload sent per second of its whole run; the
// label names the main server's durability settings and the machine's load.
// UploadStoreOutage: eight terminals, each a process with 1,000 slips of an outage, their offline
// numbers among each other's, upload together beside eight processes inserting the same rows by libpq.
#include "answer_bound.h"
#include "upload_child.h"
#include "native_bare.h"
#include "native_insert.h"

#include "db/conn_text.h"
#include "db/connection.h"
#include "exchange/offline_upload.h"
#include "exchange/upload_rows.h"
#include "sale_bench_dbs.h"
#include "slips/audit_records.h"
#include "slips/sale_records.h"
#include "slips/slip_values.h"
#include "support/scripted_services.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <set>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using namespace salebench;
using namespace Qt::StringLiterals;

constexpr int kDaySlips = 600;
constexpr int kDayLines = 12;
constexpr int kDayLogs = 19;   // per slip: 11,400 in all

// The offline day in the terminal's month tables, every row unsent.
void FillOfflineDay(Connection& c, int terminal = 3)
{
    const QString series =
        QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 0 UNION ALL SELECT g+1 FROM s WHERE g<%1) ").arg(kDaySlips - 1);
    // Each terminal numbers its slips with its own last digit, as a store's terminals do.
    const QString no = QStringLiteral("(100000+g*10+%1)").arg(terminal);
    const QString pos = QString::number(terminal);
    const QString time = QStringLiteral("substr('000000' || (80000+g*37), -6, 6)");
    c.beginTrans();
    c.execute(series + QStringLiteral("INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, "
                                      "PctPsnKey, PctTrsKey, PctHab, PctMoney, PctCdComName, PctWrtdate, PctWrttime, "
                                      "PctJunsong) SELECT 2021, 7, 15, '20210715', %1, %3, 7, 0, 12000+g, 12000+g, "
                                      "'국민카드', '20210715', %2, 0 FROM s")
                           .arg(no, time, pos));
    c.execute(series + QStringLiteral("INSERT INTO PanList2107 (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, "
                                      "PclPsnKey, PclSel, PclGum01) SELECT 2021, 7, 15, '20210715', %1, %2, 7, 0, 12000+g "
                                      "FROM s")
                           .arg(no, pos));
    for (int line = 1; line <= kDayLines; ++line)
        c.execute(series + QStringLiteral("INSERT INTO PanGods2107 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, "
                                          "PcgSeqNo, PcgGdsKey, PcgSu, PcgDanga, PcgGum, PcgJunsong) SELECT 2021, 7, 15, "
                                          "'20210715', %1, %2, 1000+g, 1, 1000, 1000, 0 FROM s")
                               .arg(no, QString::number(line)));
    for (int seq = 1; seq <= kDayLogs; ++seq)
        c.execute(series + QStringLiteral("INSERT INTO PosLogs2107 (PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, "
                                          "PlgNo, PlgSeq, PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, "
                                          "PlgSetDate, PlgSss1) SELECT 2021, 7, 15, '20210715', %1, %2, %3, 1, %4, 7, 1, "
                                          "'상품 ' || g, '', '', '20210715', 0 FROM s")
                               .arg(no, time, QString::number(seq), pos));
    c.commitTrans();
}

void ClearMain()
{
    for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107"})
        MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

// What is missing after terminals days were sent, or empty: on the main database every slip, its
// tender list and lines and the audit rows; on the local database (one terminal) every row marked sent.
std::string DayMissing(int terminals, std::size_t auditRows, bool local)
{
    const struct {
        Connection* conn;
        const char* sql;
        long long want;
    } checks[] = {
        {&MainConn, "SELECT count(*) FROM PanChit2107", 1LL * terminals * kDaySlips},
        {&MainConn, "SELECT count(*) FROM PanList2107", 1LL * terminals * kDaySlips},
        {&MainConn, "SELECT count(*) FROM PanGods2107", 1LL * terminals * kDaySlips * kDayLines},
        {&MainConn, "SELECT count(*) FROM PosLogs2107", 1LL * terminals * (long long)auditRows},
        {&PosConn, "SELECT count(*) FROM PanChit2107 WHERE PctJunsong=1", local ? kDaySlips : -1},
        {&PosConn, "SELECT count(*) FROM PanGods2107 WHERE PcgJunsong=1", local ? kDaySlips * kDayLines : -1},
        {&PosConn, "SELECT count(*) FROM PosLogs2107 WHERE PlgSss1=1", local ? (long long)auditRows : -1},
    };
    for (const auto& c : checks) {
        if (c.want < 0)
            continue;
        const long long got = c.conn->query(QString::fromLatin1(c.sql)).getInt64(0);
        if (got != c.want)
            return std::string(c.sql) + ": " + std::to_string(got) + " of " + std::to_string(c.want);
    }
    return {};
}

// The same rows as the upload sends them: every row of a slip and every audit row, as bound values.
struct DayRows {
    QString chitSql, listSql, godsSql, logSql;
    struct Slip {
        SqlArgs chit, list;
        std::vector<SqlArgs> gods;
    };
    std::vector<Slip> slips;
    std::vector<SqlArgs> logs;
};

DayRows ReadDay()
{
    DayRows d;
    Recordset chits = PosConn.query(QStringLiteral("SELECT * FROM PanChit2107 ORDER BY PctChtNo"));
    for (; !chits.eof(); chits.moveNext()) {
        DayRows::Slip s;
        ReadPanChitRec(chits);
        PanChitRec.PctJunsong = 1;
        const slips::BoundSql c = slips::InsertBound(QStringLiteral("PanChit2107"), PanChitRec);
        d.chitSql = c.sql;
        s.chit = c.args;
        const SqlArgs key{2021, 7, 15, PanChitRec.PctChtNo};
        Recordset list = PosConn.query(QStringLiteral("SELECT * FROM PanList2107 WHERE PclYear=? AND PclMon=? AND "
                                                      "PclDay=? AND PclChtNo=?"),
                                       key);
        ReadPanListRec(list);
        const slips::BoundSql l = slips::InsertBound(QStringLiteral("PanList2107"), PanListRec);
        d.listSql = l.sql;
        s.list = l.args;
        Recordset gods = PosConn.query(QStringLiteral("SELECT * FROM PanGods2107 WHERE PcgYear=? AND PcgMon=? AND "
                                                      "PcgDay=? AND PcgChtNo=? ORDER BY PcgSeqNo"),
                                       key);
        ClearPanGodsRec();
        for (int line = 1; !gods.eof(); ++line, gods.moveNext()) {
            ReadPanGodsRec(gods, line);
            const slips::BoundSql g = slips::InsertLineBound(QStringLiteral("PanGods2107"), PanGodsRec, line);
            d.godsSql = g.sql;
            s.gods.push_back(g.args);
        }
        d.slips.push_back(std::move(s));
    }
    for (Recordset logs = PosConn.query(QStringLiteral("SELECT * FROM PosLogs2107")); !logs.eof(); logs.moveNext()) {
        ReadPosLogsRec(logs);
        const slips::BoundSql b = slips::InsertBound(QStringLiteral("PosLogs2107"), PosLogsRec);
        d.logSql = b.sql;
        d.logs.push_back(b.args);
    }
    return d;
}

// The baseline: the day's rows on the native library, a slip a transaction, audit rows in runs.
// Returns false when a row was refused.
bool NativeDay(const QSqlDatabase& db, DbEngine engine, const DayRows& day)
{
    NativeInsert chit(db, engine, day.chitSql, "bench_up_chit");
    NativeInsert list(db, engine, day.listSql, "bench_up_list");
    NativeInsert gods(db, engine, day.godsSql, "bench_up_gods");
    NativeInsert log(db, engine, day.logSql, "bench_up_log");
    bool ok = true;
    for (const DayRows::Slip& s : day.slips) {
        NativeExec(db, engine, "BEGIN");
        ok = chit.run(s.chit) && list.run(s.list) && ok;
        for (const SqlArgs& g : s.gods)
            ok = gods.run(g) && ok;
        NativeExec(db, engine, "COMMIT");
    }
    for (std::size_t i = 0; i < day.logs.size(); ++i) {
        if (i % upload::kLooseRowsPerUnit == 0)
            NativeExec(db, engine, "BEGIN");
        ok = log.run(day.logs[i]) && ok;
        if ((i + 1) % upload::kLooseRowsPerUnit == 0 || i + 1 == day.logs.size())
            NativeExec(db, engine, "COMMIT");
    }
    return ok;
}

// What makes a commit durable on the main database, and the machine's load.
std::string DurabilityLabel(DbEngine engine)
{
    QString label;
    if (engine == DbEngine::PostgreSQL)
        label = QStringLiteral("fsync=%1 synchronous_commit=%2")
                    .arg(MainConn.query(QStringLiteral("SHOW fsync")).getText(0),
                         MainConn.query(QStringLiteral("SHOW synchronous_commit")).getText(0));
    else
        label = QStringLiteral("synchronous=%1").arg(MainConn.query(QStringLiteral("PRAGMA synchronous")).getText(0));
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        label += QStringLiteral(" load=") + QString::fromLatin1(load.readAll().split(' ').value(0));
    return label.toStdString();
}

void BM_UploadOfflineDay(benchmark::State& state, DbEngine mainEngine)
{
    platform::ScriptedServices services;
    SaleDbs dbs(mainEngine, false);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    PosSettings.gsSetMainDB = MainConn.connText();
    PosSettings.gsSetPosDB = PosConn.connText();
    EnsureMonthTables(2106);
    FillOfflineDay(PosConn);
    const DayRows day = ReadDay();
    QSqlDatabase mainDb = MainConn.database();
    double uploadSecs = 0;
    double bareSecs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        ClearMain();
        PosConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PosLogs2107 SET PlgSss1=0"));
        UploadProgress quiet;
        t.start();
        UploadOfflineSales(quiet);
        const double u = double(t.nsecsElapsed()) / 1e9;
        if (const std::string missing = DayMissing(1, day.logs.size(), true); !missing.empty()) {
            state.SkipWithError(("the upload did not send the day: " + missing).c_str());
            break;
        }

        ClearMain();
        t.restart();
        if (!NativeDay(mainDb, mainEngine, day)) {
            state.SkipWithError("the native inserts refused a row");
            break;
        }
        const double b = double(t.nsecsElapsed()) / 1e9;
        uploadSecs += u;
        bareSecs += b;
        state.SetIterationTime(u);
    }
    if (bareSecs > 0) {
        state.counters["ratio"] = uploadSecs / bareSecs;
        state.counters["slips_per_s"] = double(kDaySlips) * double(state.iterations()) / uploadSecs;
        state.counters["bare_s"] = bareSecs / double(state.iterations());
    }
    state.counters["load"] = BenchLoadAverage();
    state.SetLabel(DurabilityLabel(mainEngine));
}

// One terminal's upload in a process of its own, as each terminal of a store runs it.
std::unique_ptr<QProcess> StartTerminal(const QString& local)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_MAIN"), MainConn.connText());
    env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_LOCAL"), local);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// Runs the terminals' uploads at once; their wall time, or a negative one when one failed.
double RunTerminals(const QStringList& locals)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString& local : locals)
        running.push_back(StartTerminal(local));
    bool ok = true;
    for (auto& p : running)
        ok = p->waitForFinished(600000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
    const double secs = double(t.nsecsElapsed()) / 1e9;
    return ok ? secs : -1;
}

// Every terminal's day unsent again.
void ResetTerminals(const QStringList& locals)
{
    const Connection mine = PosConn;
    for (const QString& local : locals) {
        PosConn.open(local, ShareMode::Separate);
        PosConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PanGods2107 SET PcgJunsong=0"));
        PosConn.execute(QStringLiteral("UPDATE PosLogs2107 SET PlgSss1=0"));
        PosConn.close();
    }
    PosConn = mine;
}

// The store-wide case: eight terminals, each with its own day offline, uploading at once, beside
// one of them uploading alone (each a process of its own). "ratio" is eight's time over one's.
void BM_UploadOfflineDayEightTerminals(benchmark::State& state, DbEngine mainEngine)
{
    constexpr int kTerminals = 8;
    platform::ScriptedServices services;
    SaleDbs dbs(mainEngine, false);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    EnsureMonthTables(2106);
    const Connection first = PosConn;
    QStringList locals;
    for (int n = 1; n <= kTerminals; ++n) {
        ConnParts p;
        p.driver = QStringLiteral("SQLite");
        p.database = dbs.dir.filePath(QStringLiteral("terminal%1.db").arg(n));
        locals << MakeConnText(p);
        PosConn.open(locals.last(), ShareMode::Separate);
        CreateTables();
        EnsureMonthTables(2107);
        EnsureMonthTables(2106);
        FillOfflineDay(PosConn, n);
        PosConn.close();
    }
    PosConn = first;
    double oneSecs = 0;
    double eightSecs = 0;
    for (auto _ : state) {
        ClearMain();
        ResetTerminals(locals);
        const double one = RunTerminals(locals.mid(0, 1));
        ClearMain();
        ResetTerminals(locals);
        const double eight = RunTerminals(locals);
        const std::string missing = DayMissing(kTerminals, std::size_t(kDaySlips) * kDayLogs, false);
        if (one < 0 || eight < 0 || !missing.empty()) {
            state.SkipWithError(("a terminal did not send its day: " + missing).c_str());
            break;
        }
        oneSecs += one;
        eightSecs += eight;
        state.SetIterationTime(eight);
    }
    if (oneSecs > 0) {
        state.counters["one_s"] = oneSecs / double(state.iterations());
        state.counters["ratio"] = eightSecs / oneSecs;
        state.counters["slips_per_s"] = double(kTerminals * kDaySlips) * double(state.iterations()) / eightSecs;
    }
    state.counters["load"] = BenchLoadAverage();
    state.SetLabel(DurabilityLabel(mainEngine));
}

// ---- A store's outage: eight terminals' offline numbers among each other's ----

constexpr int kStoreTerminals = 8;
constexpr int kStoreSlips = 1000;     // a terminal's queue after the outage
constexpr int kStoreMinutes = 25;     // sold in this many minutes from 10:00, 40 a minute

// The offline day of terminal n as its sale writer numbers it: the clock's HHMM, the terminal's
// digit and 0, raised past the numbers its own file holds. At 40 sales a minute the numbers run
// into the other terminals' and the next minutes'.
void FillStoreOutage(Connection& c, int terminal)
{
    std::set<int> taken;
    const QString pos = QString::number(terminal);
    c.beginTrans();
    for (int g = 0; g < kStoreSlips; ++g) {
        const int minute = g * kStoreMinutes / kStoreSlips;
        const int hhmm = (10 + minute / 60) * 100 + minute % 60;
        int no = hhmm * 100 + terminal % 10 * 10;
        while (taken.count(no))
            ++no;
        taken.insert(no);
        const QString time = QStringLiteral("%1%2").arg(hhmm, 4, 10, QLatin1Char('0')).arg(g % 60, 2, 10, QLatin1Char('0'));
        const SqlArgs key{2021, 7, 15, u"20210715"_s, no};
        c.executeKept(u"INSERT INTO PanChit2107 (PctYear, PctMon, PctDay, PctDate, PctChtNo, PctPosNo, PctPsnKey, "
                      "PctTrsKey, PctHab, PctMoney, PctCdComName, PctWrtdate, PctWrttime, PctJunsong) "
                      "VALUES (?, ?, ?, ?, ?, ?, 7, 0, ?, ?, '국민카드', '20210715', ?, 0)"_s,
                      {2021, 7, 15, u"20210715"_s, no, terminal, 12000 + g, 12000 + g, time});
        c.executeKept(u"INSERT INTO PanList2107 (PclYear, PclMon, PclDay, PclDate, PclChtNo, PclPosNo, PclPsnKey, PclSel, "
                      "PclGum01) VALUES (?, ?, ?, ?, ?, ?, 7, 0, ?)"_s,
                      {2021, 7, 15, u"20210715"_s, no, terminal, 12000 + g});
        for (int line = 1; line <= kDayLines; ++line)
            c.executeKept(u"INSERT INTO PanGods2107 (PcgYear, PcgMon, PcgDay, PcgDate, PcgChtNo, PcgSeqNo, PcgGdsKey, PcgSu, "
                          "PcgDanga, PcgGum, PcgJunsong) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1000, 1000, 0)"_s,
                          {2021, 7, 15, u"20210715"_s, no, line, 1000 + g});
        for (int seq = 1; seq <= kDayLogs; ++seq)
            c.executeKept(u"INSERT INTO PosLogs2107 (PlgYear, PlgMon, PlgDay, PlgDate, PlgChtNo, PlgTime, PlgNo, PlgSeq, "
                          "PlgPosNo, PlgPsnKey, PlgSel, PlgText1, PlgText2, PlgText3, PlgSetDate, PlgSss1) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 7, 1, ?, '', '', '20210715', 0)"_s,
                          {2021, 7, 15, u"20210715"_s, no, time, seq, pos, QStringLiteral("상품 %1").arg(g)});
    }
    c.commitTrans();
}

// What is wrong with the main database after the store's upload, or empty: every terminal's
// slips once (each sale by its terminal and time), with their tender lists, lines and audit rows.
std::string StoreMissing()
{
    const struct {
        const char* sql;
        long long want;
    } checks[] = {
        {"SELECT count(*) FROM PanChit2107", 1LL * kStoreTerminals * kStoreSlips},
        {"SELECT count(*) FROM (SELECT DISTINCT PctPosNo, PctWrttime, PctHab FROM PanChit2107) x",
         1LL * kStoreTerminals * kStoreSlips},
        {"SELECT count(*) FROM PanList2107", 1LL * kStoreTerminals * kStoreSlips},
        {"SELECT count(*) FROM PanGods2107 g JOIN PanChit2107 c ON c.PctDate=g.PcgDate AND c.PctChtNo=g.PcgChtNo",
         1LL * kStoreTerminals * kStoreSlips * kDayLines},
        {"SELECT count(*) FROM PosLogs2107", 1LL * kStoreTerminals * kStoreSlips * kDayLogs},
    };
    for (const auto& c : checks) {
        const long long got = MainConn.query(QString::fromLatin1(c.sql)).getInt64(0);
        if (got != c.want)
            return std::string(c.sql) + ": " + std::to_string(got) + " of " + std::to_string(c.want);
    }
    return {};
}

// The store's terminals started side by side, each a process of its own; each says "ready" once
// its links are open and its rows read, and all go together. Their wall time from the go, and the
// longest of them, or negative ones when one failed.
struct StoreRun {
    double wall = -1;
    double longest = -1;
    long long longestAnswerMs = 0;   // the longest round trip of any terminal's upload
};
StoreRun RunStore(const std::vector<QProcessEnvironment>& envs)
{
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QProcessEnvironment& env : envs) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        running.push_back(std::move(p));
    }
    for (auto& p : running) {
        QByteArray said;
        while (!said.contains("ready\n") && p->waitForReadyRead(600000))
            said += p->readAllStandardOutput();
        if (!said.contains("ready\n"))
            return {};
    }
    QElapsedTimer t;
    t.start();
    for (auto& p : running) {
        p->write("go\n");
        p->waitForBytesWritten(10000);
    }
    StoreRun run;
    bool ok = true;
    for (auto& p : running) {
        ok = p->waitForFinished(1800000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 && ok;
        run.longest = std::max(run.longest, double(t.nsecsElapsed()) / 1e9);
        const QByteArray said = p->readAllStandardOutput();
        if (const qsizetype at = said.indexOf("longest "); at >= 0)
            run.longestAnswerMs = std::max(run.longestAnswerMs, said.mid(at + 8).split('\n').value(0).toLongLong());
    }
    run.wall = double(t.nsecsElapsed()) / 1e9;
    return ok ? run : StoreRun{};
}

QProcessEnvironment StoreChildEnv(const QString& main, const QString& local, int bareTerminal)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_MAIN"), main);
    env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_LOCAL"), local);
    env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_WAIT"), QStringLiteral("1"));
    if (bareTerminal > 0)
        env.insert(QStringLiteral("ZEVPOS_BENCH_UPLOAD_BARE"), QString::number(bareTerminal));
    return env;
}

// The bare side: a terminal's rows as main holds them after the upload (kept aside in Bare...
// tables), inserted again through libpq as the upload sends them: a slip with its tender list and
// lines a transaction, the audit rows in runs of the upload's size.
struct BareRows {
    QString sql;
    std::vector<SqlArgs> rows;
};
BareRows ReadBare(const QString& table, const QString& select, int terminal)
{
    BareRows out;
    Recordset rs = MainConn.query(select, {terminal});
    QStringList cols, marks;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        cols << rs.fieldName(i);
        marks << QStringLiteral("?");
    }
    out.sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(u',') + QStringLiteral(") VALUES (")
        + marks.join(u',') + u')';
    for (; !rs.eof(); rs.moveNext()) {
        SqlArgs row;
        for (int i = 0; i < rs.fieldCount(); ++i)
            row.push_back(SqlValue::ofRead(rs.value(i)));
        out.rows.push_back(std::move(row));
    }
    return out;
}

int RunBareTerminal(int terminal)
{
    const BareRows chits = ReadBare(u"PanChit2107"_s, u"SELECT * FROM BarePanChit WHERE PctPosNo=? ORDER BY PctChtNo"_s, terminal);
    const BareRows lists = ReadBare(u"PanList2107"_s, u"SELECT * FROM BarePanList WHERE PclPosNo=? ORDER BY PclChtNo"_s, terminal);
    const BareRows gods = ReadBare(u"PanGods2107"_s,
                                   u"SELECT g.* FROM BarePanGods g JOIN BarePanChit c ON c.PctDate=g.PcgDate AND "
                                   "c.PctChtNo=g.PcgChtNo WHERE c.PctPosNo=? ORDER BY g.PcgChtNo, g.PcgSeqNo"_s,
                                   terminal);
    const BareRows logs = ReadBare(u"PosLogs2107"_s, u"SELECT * FROM BarePosLogs WHERE PlgPosNo=?"_s, terminal);
    if (chits.rows.size() != lists.rows.size() || gods.rows.size() != chits.rows.size() * kDayLines)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    QSqlDatabase db = MainConn.database();
    NativeInsert chit(db, DbEngine::PostgreSQL, chits.sql, "bare_chit");
    NativeInsert list(db, DbEngine::PostgreSQL, lists.sql, "bare_list");
    NativeInsert god(db, DbEngine::PostgreSQL, gods.sql, "bare_gods");
    NativeInsert log(db, DbEngine::PostgreSQL, logs.sql, "bare_log");
    bool ok = true;
    for (std::size_t i = 0; i < chits.rows.size(); ++i) {
        NativeExec(db, DbEngine::PostgreSQL, "BEGIN");
        ok = chit.run(chits.rows[i]) && list.run(lists.rows[i]) && ok;
        for (int l = 0; l < kDayLines; ++l)
            ok = god.run(gods.rows[i * kDayLines + std::size_t(l)]) && ok;
        NativeExec(db, DbEngine::PostgreSQL, "COMMIT");
    }
    for (std::size_t i = 0; i < logs.rows.size(); ++i) {
        if (i % upload::kLooseRowsPerUnit == 0)
            NativeExec(db, DbEngine::PostgreSQL, "BEGIN");
        ok = log.run(logs.rows[i]) && ok;
        if ((i + 1) % upload::kLooseRowsPerUnit == 0 || i + 1 == logs.rows.size())
            NativeExec(db, DbEngine::PostgreSQL, "COMMIT");
    }
    return ok ? 0 : 4;
}

// Eight terminals, each with 1,000 slips queued in an outage, log in at once and upload them to
// one PostgreSQL main, each a process of its own; beside them the same rows inserted by eight
// processes through libpq, as main ends up holding them. "ratio" is the upload's time over the
// bare inserts'; "longest_login_s" the longest a terminal's upload held its cashier and
// "terminal_slips_per_s" that terminal's speed; every slip is checked on main once.
void BM_UploadStoreOutage(benchmark::State& state)
{
    platform::ScriptedServices services;
    SaleDbs dbs(DbEngine::PostgreSQL, false);
    if (!dbs.ok) {
        state.SkipWithError("no PostgreSQL cluster (ZEVPOS_BENCH_PG)");
        return;
    }
    EnsureMonthTables(2106);
    const Connection first = PosConn;
    QStringList locals;
    for (int n = 1; n <= kStoreTerminals; ++n) {
        ConnParts p;
        p.driver = QStringLiteral("SQLite");
        p.database = dbs.dir.filePath(QStringLiteral("outage%1.db").arg(n));
        locals << MakeConnText(p);
        PosConn.open(locals.last(), ShareMode::Separate);
        CreateTables();
        EnsureMonthTables(2107);
        EnsureMonthTables(2106);
        FillStoreOutage(PosConn, n);
        PosConn.close();
    }
    PosConn = first;
    const QString main = MainConn.connText();
    double uploadSecs = 0, bareSecs = 0, longest = 0;
    LongestAnswer answer;
    // Each side starts on the same tables: emptied, their dead rows cleared.
    const auto emptyMain = [] {
        ClearMain();
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107"})
            MainConn.execute(QStringLiteral("VACUUM ") + QLatin1String(t));
    };
    for (auto _ : state) {
        emptyMain();
        ResetTerminals(locals);
        std::vector<QProcessEnvironment> envs;
        for (const QString& local : locals)
            envs.push_back(StoreChildEnv(main, local, 0));
        const StoreRun up = RunStore(envs);
        std::string missing = up.wall < 0 ? std::string("a terminal's upload failed") : StoreMissing();
        if (!missing.empty()) {
            state.SkipWithError(("the store's upload: " + missing).c_str());
            break;
        }
        for (const char* t : {"PanChit", "PanList", "PanGods", "PosLogs"}) {
            MainConn.execute(QStringLiteral("DROP TABLE IF EXISTS Bare%1").arg(QLatin1String(t)));
            MainConn.execute(QStringLiteral("CREATE TABLE Bare%1 AS SELECT * FROM %1%2").arg(QLatin1String(t), u"2107"_s));
        }
        emptyMain();
        envs.clear();
        for (int n = 1; n <= kStoreTerminals; ++n)
            envs.push_back(StoreChildEnv(main, locals[n - 1], n));
        const StoreRun bare = RunStore(envs);
        missing = bare.wall < 0 ? std::string("a bare terminal failed") : StoreMissing();
        if (!missing.empty()) {
            state.SkipWithError(("the bare inserts: " + missing).c_str());
            break;
        }
        uploadSecs += up.wall;
        bareSecs += bare.wall;
        longest = std::max(longest, up.longest);
        answer.ms = std::max(answer.ms, qint64(up.longestAnswerMs));
        state.SetIterationTime(up.wall);
    }
    if (bareSecs > 0) {
        const double n = double(state.iterations());
        state.counters["ratio"] = uploadSecs / bareSecs;
        state.counters["bare_s"] = bareSecs / n;
        state.counters["slips_per_s"] = double(kStoreTerminals * kStoreSlips) * n / uploadSecs;
        state.counters["longest_login_s"] = longest;
        state.counters["terminal_slips_per_s"] = double(kStoreSlips) / longest;
    }
    state.counters["load"] = BenchLoadAverage();
    AnswerCounters(state, "UploadStoreOutage", answer);
    state.SetLabel(DurabilityLabel(DbEngine::PostgreSQL));
}

} // namespace

bool RunUploadTerminalChild(int& exitCode)
{
    const QString main = qEnvironmentVariable("ZEVPOS_BENCH_UPLOAD_MAIN");
    if (main.isEmpty())
        return false;
    platform::ScriptedServices services;
    PosSettings.gsSetMainDB = main;
    PosSettings.gsSetPosDB = qEnvironmentVariable("ZEVPOS_BENCH_UPLOAD_LOCAL");
    const int bare = qEnvironmentVariableIntValue("ZEVPOS_BENCH_UPLOAD_BARE");
    exitCode = 0;
    try {
        MainConn.open(main, ShareMode::Separate);
        PosConn.open(PosSettings.gsSetPosDB, ShareMode::Separate);
        PosOnLineMode = 1;
        if (bare > 0) {
            exitCode = RunBareTerminal(bare);
        } else {
            // Started beside others: ready once its links are open, then all go together.
            if (qEnvironmentVariableIsSet("ZEVPOS_BENCH_UPLOAD_WAIT")) {
                std::printf("ready\n");
                std::fflush(stdout);
                char line[16];
                if (!std::fgets(line, sizeof line, stdin))
                    exitCode = 3;
            }
            UploadProgress quiet;
            if (exitCode == 0) {
                ResetLongestServerAnswer();
                UploadOfflineSales(quiet);
                std::printf("longest %lld\n", static_cast<long long>(LongestServerAnswer().ms));
                std::fflush(stdout);
            }
        }
    } catch (const PosError& e) {
        std::fprintf(stderr, "upload: %s\n", e.description().toUtf8().constData());
        exitCode = 1;
    }
    MainConn.close();
    PosConn.close();
    return true;
}

BENCHMARK(BM_UploadStoreOutage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_UploadOfflineDayEightTerminals, SQLiteMain, DbEngine::SQLite)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_UploadOfflineDayEightTerminals, PostgreSQLMain, DbEngine::PostgreSQL)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_UploadOfflineDay, SQLiteMain, DbEngine::SQLite)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_UploadOfflineDay, PostgreSQLMain, DbEngine::PostgreSQL)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

#include "support/two_db_sweep.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/cst_server.h"
#include "journal/journal_road_hook.h"
#include "support/identity_faults.h"
#include "support/kill_child.h"
#include "support/main_identity.h"
#include "support/road_record.h"
#include "support/sweep_slice.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

namespace {

const QString kCutConn = QStringLiteral("ZEVPOS_CUT_CONN");
const QString kCutPid = QStringLiteral("ZEVPOS_CUT_PID");

bool IsCommit(const QString& sql)
{
    return sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) == 0;
}

// The connections a run may switch (offline, a new link), put back as they were before it; a link
// the run lost (a backend ended on the server) is opened anew.
struct Links {
    Connection main = MainConn;
    Connection pos = PosConn;
    Connection cst = CstServerConn;
    int16_t online = PosOnLineMode;
    int16_t cstState = CstServerState;
    // One link behind both (offline, or a store whose terminal works on main): revived as one.
    bool oneLink = PosConn.sharesWith(MainConn);
    static void revive(Connection& c)
    {
        if (c.connText().isEmpty())
            return;
        if (c.isOpen() && (c.engine() != DbEngine::PostgreSQL || c.probe(QStringLiteral("SELECT 1"), 4000) >= 0))
            return;
        Connection fresh;
        fresh.open(c.connText(), ShareMode::Separate);
        c = fresh;
    }
    void restore()
    {
        for (Connection* c : {&main, &pos, &cst})
            if (!(oneLink && c == &pos))
                revive(*c);
        if (oneLink)
            pos = main;
        MainConn = main;
        PosConn = pos;
        CstServerConn = cst;
        PosOnLineMode = online;
        CstServerState = cstState;
    }
};

// Whether COMMITs on db can lose their answer for real: a PostgreSQL cluster that names a standby.
bool RealAnswerLoss(const QSqlDatabase& db)
{
    if (db.driverName() != u"QPSQL"
        || (qEnvironmentVariable(qPrintable(kCutConn)).isEmpty() && qEnvironmentVariable("ZEVPOS_TEST_PG").isEmpty()))
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SHOW synchronous_standby_names")) && q.next() && !q.value(0).toString().trimmed().isEmpty();
}

enum class Fault { Fail, Lost, Answer, Kill, Network, Identity };

struct Step {
    Fault fault;
    int n;
    journal::RoadId road = journal::RoadId::None;   // a network fault set as this road is taken
};

// A statement as the runs are compared: savepoints are numbered afresh by every run.
QString Shape(const QString& sql)
{
    static const QRegularExpression savepoint(QStringLiteral("\\bzsp\\d+\\b"));
    return sql.simplified().replace(savepoint, QStringLiteral("zsp"));
}

std::string Describe(const Step& s, const QStringList& statements)
{
    static const char* names[] = {"failed", "link lost", "answer lost", "killed", "network fault", "identity"};
    const QString sql = s.n >= 1 && s.n <= statements.size() ? statements[s.n - 1].left(80) : QString();
    return std::string(names[int(s.fault)]) + " at " + std::to_string(s.n) + ": " + sql.toStdString();
}

// Whether statement n (from 1) lies in a middle turn of a loop: the block of p statements before it
// and the block from it on are alike, and so are that block and the next. Such a turn takes the
// road of the turns on either side of it, which the sweep takes (a loop's first turn and its last
// two), so a settings copy of 52 rows or a table's 40 rows are swept at their ends, not 52 times.
bool MiddleTurn(const QStringList& s, int n)
{
    const int i = n - 1;
    for (int p = 1; p <= 16; ++p) {
        if (i - p < 0 || i + 2 * p > s.size())
            continue;
        bool alike = true;
        for (int j = i - p; j < i + p && alike; ++j)
            alike = s[j] == s[j + p];
        if (alike)
            return true;
    }
    return false;
}

} // namespace

// Runs in a child process: waits for the backend ZEVPOS_CUT_PID to wait for its standby and ends
// it, so that its client loses the answer of a COMMIT the server has made.
TEST(AnswerCutterChild, Cut)
{
    const QString text = qEnvironmentVariable(qPrintable(kCutConn));
    if (text.isEmpty())
        GTEST_SKIP() << "run by the two-database sweep";
    Connection conn;
    conn.open(text, ShareMode::Separate);
    const qlonglong pid = qEnvironmentVariable(qPrintable(kCutPid)).toLongLong();
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const Recordset rs = conn.query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                       "WHERE pid=? AND wait_event='SyncRep'"),
                                        {pid});
        // Each look is a round trip to the server, which paces the loop: the COMMIT reaches its
        // standby wait within milliseconds.
        if (!rs.eof() && rs.value(0).toBool())
            return;
    }
    ADD_FAILURE() << "the backend never waited for its standby";
}

namespace twodb {

namespace {

// Where a sweep's time goes, printed with its counts: the runs must stay cheap.
struct PhaseClock {
    double arrange = 0, act = 0, killed = 0, nextTry = 0, check = 0;
    QElapsedTimer t;
    void start() { t.start(); }
    void add(double& to) { to += double(t.restart()) / 1000.0; }
};

} // namespace

Counts Sweep(const std::string& name, const Path& path)
{
    Counts counts;
    // An undisturbed run: the statements in order. A first run goes unrecorded: what a process
    // reads once and keeps (settings, a table looked for) would shift every later run against the
    // list, and a fault meant for a COMMIT would land on another statement.
    path.arrange();
    try {
        path.act();
    } catch (const PosError&) {
    }
    QStringList statements;
    std::vector<journal::RoadId> roads;   // as first taken
    path.arrange();
    SetStatementHook([&](const QString& sql) { statements << sql.simplified(); });
    journal::SetRoadHook([&](journal::RoadId r) {
        if (std::find(roads.begin(), roads.end(), r) == roads.end())
            roads.push_back(r);
    });
    try {
        path.act();
    } catch (const PosError& e) {
        ADD_FAILURE() << "the undisturbed write failed: " << e.description().toStdString();
    }
    SetStatementHook({});
    journal::SetRoadHook({});
    // Every road the write goes out on is swept with each of its network's faults.
    std::set<journal::RoadId> byName(roads.begin(), roads.end());
    for (const journal::RoadId r : byName)
        counts.roads.push_back(journal::RoadOf(r).name);
    for (const journal::RoadId r : roads) {
        for (const char* kind : kNetworkKinds) {
            const bool run = std::any_of(path.network.begin(), path.network.end(), [&](const Path::NetworkFault& f) {
                return f.name == kind && f.network == NetworkOf(r);
            });
            EXPECT_TRUE(run) << "the write goes out on the road " << journal::RoadOf(r).name << " of the "
                             << NetworkOf(r) << " and its sweep does not run that network's fault \"" << kind << "\"";
        }
    }
    counts.statements = int(statements.size());
    if (statements.isEmpty()) {
        ADD_FAILURE() << "the write sent no statement";
        return counts;
    }

    // A sweep on a main of its own runs main's identity faults alone: the others run on the shared
    // cluster.
    const bool mainsOnly = mainid::OwnMain() != nullptr;
    std::vector<Step> steps;
    for (int n = 1; n <= statements.size() && !mainsOnly; ++n) {
        if (MiddleTurn(statements, n) || (path.passOver && path.passOver(statements, n))) {
            ++counts.passedOver;
            continue;
        }
        steps.push_back({Fault::Fail, n});
        if (IsCommit(statements[n - 1])) {
            steps.push_back({Fault::Lost, n});
            steps.push_back({Fault::Answer, n});
        }
    }
    QStringList childStatements;
    std::unique_ptr<KillRuns> killRuns;
    if (!path.killChild.isEmpty() && !mainsOnly) {
        path.arrange();
        killRuns = std::make_unique<KillRuns>(path.killChild, path.killPrefix, path.offline, path.killVars);
        QString listing;
        EXPECT_FALSE(killRuns->run(0, &listing)) << "the undisturbed child died";
        int first = 0;
        int last = 0;
        for (const QString& line : listing.split(u'\n')) {
            if (!line.startsWith(u"STMT "))
                continue;
            const int n = line.section(u' ', 1, 1).toInt();
            const QString sql = line.section(u' ', 2);
            childStatements << sql;
            if (first == 0
                && (sql.startsWith(u"BEGIN", Qt::CaseInsensitive)
                    || (!path.killFrom.isEmpty() && sql.startsWith(path.killFrom, Qt::CaseInsensitive))))
                first = n;
            if (IsCommit(sql) || (!path.killThrough.isEmpty() && sql.startsWith(path.killThrough, Qt::CaseInsensitive)))
                last = n;
        }
        EXPECT_GT(last, first) << listing.toStdString();
        for (int n = first; n >= 1 && n <= std::min(last + 1, int(childStatements.size())); ++n) {
            if (MiddleTurn(childStatements, n) || (path.passOver && path.passOver(childStatements, n)))
                ++counts.passedOver;
            else
                steps.push_back({Fault::Kill, n});
        }
    }

    // The network's faults, one run each: n numbers the fault. Set before the write, a fault meets
    // the first road of its network; each later road of it meets every fault again, set as it is taken.
    for (int n = 1; n <= int(path.network.size()) && !mainsOnly; ++n)
        steps.push_back({Fault::Network, n});
    std::set<std::string> firstTaken;
    for (const journal::RoadId r : roads) {
        if (mainsOnly || firstTaken.insert(NetworkOf(r)).second)
            continue;
        for (int n = 1; n <= int(path.network.size()); ++n)
            if (path.network[n - 1].network == NetworkOf(r))
                steps.push_back({Fault::Network, n, r});
    }
    // Each network run's fault and the road it fell on, for the roads' check.
    std::vector<std::pair<std::string, std::string>> faulted;
    // The identity faults, one run each: n numbers the fault.
    if (!path.offline && !path.identity.writer.empty())
        for (int n = 1; n <= int(IdentityFaults().size()); ++n)
            if (IdentityFaults()[std::size_t(n - 1)].mains == mainsOnly && IdentityFaults()[std::size_t(n - 1)].applies(path))
                steps.push_back({Fault::Identity, n});

    Links links;
    const SweepSlice slice;
    PhaseClock clock;
    int index = 0;
    for (const Step& step : steps) {
        if (!slice.takes(++index))
            continue;
        const std::string aimed = step.road == journal::RoadId::None ? std::string()
                                                                     : std::string(" at ") + journal::RoadOf(step.road).name;
        const std::string run = step.fault == Fault::Network    ? "network: " + path.network[step.n - 1].name + aimed
                                : step.fault == Fault::Identity ? "identity: " + IdentityFaults()[std::size_t(step.n - 1)].name
                                                                : Describe(step, step.fault == Fault::Kill ? childStatements : statements);
        SCOPED_TRACE(name + ": " + run);
        clock.start();
        int writes = 1;
        if (step.fault != Fault::Identity) {
            path.arrange();
            clock.add(clock.arrange);
        }
        if (step.fault == Fault::Identity) {
            // Arranged, written and replaced by the fault itself.
            const IdentityFault& f = IdentityFaults()[std::size_t(step.n - 1)];
            writes = f.run(path);
            counts.identity.push_back(f.name);
            clock.add(clock.act);
        } else if (step.fault == Fault::Network) {
            const Path::NetworkFault& fault = path.network[step.n - 1];
            if (step.road == journal::RoadId::None)
                fault.set();
            // The road the fault fell on: the first of its network taken, or the one it is aimed at.
            std::string fell;
            journal::SetRoadHook([&](journal::RoadId r) {
                if (!fell.empty() || fault.network != NetworkOf(r) || (step.road != journal::RoadId::None && r != step.road))
                    return;
                if (step.road != journal::RoadId::None)
                    fault.set();
                fell = journal::RoadOf(r).name;
            });
            try {
                path.act();
            } catch (const PosError&) {
            }
            journal::SetRoadHook({});
            EXPECT_FALSE(fell.empty()) << (step.road == journal::RoadId::None
                                               ? std::string("no request went out to meet the network's fault")
                                               : "the write did not reach the road " + std::string(journal::RoadOf(step.road).name)
                                                     + " to meet the network's fault");
            faulted.emplace_back(fault.name, fell);
            if (path.networkBack)
                path.networkBack();
            counts.network.push_back(fault.name + aimed);
            clock.add(clock.act);
        } else if (step.fault == Fault::Kill) {
            EXPECT_TRUE(killRuns->run(step.n)) << "the child was not killed";
            ++counts.killed;
            clock.add(clock.killed);
        } else {
            int seen = 0;
            bool armed = false;
            bool real = false;
            QString landed;
            std::unique_ptr<ChildProcess> cutter;
            SetStatementHook([&](const QString& sql) {
                armed = ++seen == step.n;
                if (!armed)
                    return;
                landed = Shape(sql);
                if (step.fault == Fault::Fail)
                    throw PosError(-1, QStringLiteral("장애 %1").arg(step.n));
                if (step.fault == Fault::Lost)
                    throw PosError(-1, QStringLiteral("연결 끊김 %1").arg(step.n), PosError::ConnectionLost);
            });
            SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
                if (!armed || step.fault != Fault::Answer || !IsCommit(sql))
                    return;
                armed = false;
                if (RealAnswerLoss(db)) {
                    // The server commits and then waits for the standby; its backend is ended
                    // from outside while the COMMIT waits.
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) {
                        const QString pid = q.value(0).toString();
                        if (QSqlQuery(db).exec(QStringLiteral("SET LOCAL synchronous_commit = on"))) {
                            QString text = qEnvironmentVariable(qPrintable(kCutConn));
                            if (text.isEmpty())
                                text = qEnvironmentVariable("ZEVPOS_TEST_PG");
                            cutter = StartChildTest(QStringLiteral("AnswerCutterChild.Cut"), {{kCutConn, text}, {kCutPid, pid}});
                            real = true;
                            return;
                        }
                    }
                }
                QSqlQuery(db).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("응답 끊김 %1").arg(step.n), PosError::ConnectionLost);
            });
            try {
                path.act();
            } catch (const PosError&) {
                // A failure the routine reports to its caller is an outcome like any other.
            }
            SetStatementHook({});
            SetControlHook({});
            // The fault fell where the list says. One meant for a COMMIT must: else that COMMIT's
            // lost link and lost answer go unswept.
            if (landed != Shape(statements[step.n - 1])) {
                ++counts.drifted;
                if (step.fault != Fault::Fail) {
                    ADD_FAILURE() << "the fault meant for the COMMIT landed on: " << landed.toStdString();
                }
            }
            if (cutter) {
                EXPECT_TRUE(cutter->waitForFinished(60000));
                EXPECT_EQ(cutter->exitCode(), 0) << cutter->readAllStandardOutput().toStdString();
            }
            if (step.fault == Fault::Fail)
                ++counts.failed;
            else if (step.fault == Fault::Lost)
                ++counts.lost;
            else
                ++counts.answers;
            if (real)
                ++counts.realAnswers;
            clock.add(clock.act);
        }
        // The link is back for the next try.
        try {
            links.restore();
            const bool mains = step.fault == Fault::Identity && IdentityFaults()[std::size_t(step.n - 1)].mains;
            path.nextTry(step.fault == Fault::Kill || (step.fault == Fault::Identity && !mains));
            links.restore();
            clock.add(clock.nextTry);
            if (step.fault == Fault::Identity && path.identity.check && !mains)
                path.identity.check(run, writes);
            else
                path.check(run);
            clock.add(clock.check);
        } catch (const PosError& e) {
            ADD_FAILURE() << run << ": " << e.description().toStdString();
        }
        if (::testing::Test::HasFatalFailure())
            break;
    }
    std::printf("SWEEP %s: statements %d, failed %d, links lost %d, answers lost %d (%d on the server), killed %d; "
                "steps %d of %d, passed over %d%s\n",
                name.c_str(), counts.statements, counts.failed, counts.lost, counts.answers, counts.realAnswers,
                counts.killed,
                counts.failed + counts.lost + counts.answers + counts.killed + int(counts.network.size())
                    + int(counts.identity.size()),
                int(steps.size()), counts.passedOver,
                counts.drifted > 0 ? (", drifted " + std::to_string(counts.drifted)).c_str() : "");
    if (!counts.network.empty()) {
        std::string faults;
        for (const std::string& f : counts.network)
            faults += (faults.empty() ? "" : ", ") + f;
        std::string through;
        for (const std::string& r : counts.roads)
            through += (through.empty() ? "" : ", ") + r;
        std::printf("SWEEP %s: network faults %d (%s) on %s\n", name.c_str(), int(counts.network.size()), faults.c_str(),
                    through.empty() ? "no journal road" : through.c_str());
    }
    if (!counts.identity.empty()) {
        std::string faults;
        for (const std::string& f : counts.identity)
            faults += (faults.empty() ? "" : "; ") + f;
        std::string through;
        for (const std::string& r : counts.roads)
            through += (through.empty() ? "" : ", ") + r;
        std::printf("SWEEP %s: identity faults %d (%s) on %s, writer %s\n", name.c_str(), int(counts.identity.size()),
                    faults.c_str(), through.empty() ? "no journal road" : through.c_str(), path.identity.writer.c_str());
    }
    std::printf("SWEEP %s: seconds: arrange %.1f, faulted runs %.1f, killed runs %.1f, next try %.1f, check %.1f\n",
                name.c_str(), clock.arrange, clock.act, clock.killed, clock.nextTry, clock.check);
    std::fflush(stdout);
    SweepRecord record;
    record.sweep = name;
    record.statements = counts.statements;
    record.commits = int(std::count_if(statements.begin(), statements.end(), IsCommit));
    record.failed = counts.failed;
    record.lost = counts.lost;
    record.answers = counts.answers;
    record.realAnswers = counts.realAnswers;
    record.killed = counts.killed;
    record.faulted = std::move(faulted);
    // A run of main's faults alone proves no road; its record would take the place of the sweep's own.
    if (!mainsOnly)
        KeepRecord(std::move(record));
    return counts;
}

} // namespace twodb

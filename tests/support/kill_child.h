#pragma once
// A cashier's session in a child process on its parent's databases, for the tests that kill a
// writer at each of its statements (the sale commit, the collection, a member's sale, the closing
// send). The parent names the session in variables of one prefix: <prefix>_MAIN and
// <prefix>_LOCAL (the two databases), <prefix>_OFFLINE (1: offline, the two on one file).
//
// A kill sweep runs the same child again and again, each time on the state the parent arranged
// again, killed at another statement. The child sets itself up once (windows, links, the sale on
// the screen: most of a run's cost) and stops where it arms; from there it serves the parent's
// runs (KillRuns): each run is forked from that point with the statement to die at (0: none, each
// statement printed as "STMT n sql"), on links opened again and folders as they were at the fork
// point, as a child started afresh would be.
#include "support/child_test.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"

#include <QString>
#include <functional>
#include <optional>

class KillChildSession {
public:
    explicit KillChildSession(const QString& prefix);
    ~KillChildSession();
    KillChildSession(const KillChildSession&) = delete;
    KillChildSession& operator=(const KillChildSession&) = delete;

    // False outside a child the parent started: the test skips.
    bool started() const { return !mainText_.isEmpty(); }
    bool offline() const { return offline_; }
    // <prefix>_<name>: a variable of the session beyond the four.
    QString var(const char* name) const;

    // Cashier 7 of terminal 3 on 2021-07-15, its own folders and scripted services, MainConn and
    // PosConn open on the parent's databases.
    void open();
    // open(), and what the sales screen reads: logged in as "demo", online or offline as the
    // parent is, the local database named in the settings, the screen's first activation done.
    void openForSale();
    // The runs are forked from here (arm() calls it when nothing did before): a child whose
    // set-up writes to the parent's databases serves its runs before that write, so that each run
    // writes it again on the state the parent arranged.
    void serveRuns();
    // From here each statement counts: the one numbered as the run asks kills the process.
    void arm();
    // No more counting; the listing flushed.
    void disarm();

private:
    QString prefix_;
    QString mainText_;
    bool offline_ = false;
    int killAt_ = 0;
    bool served_ = false;
    int seen_ = 0;
    bool armed_ = false;
    std::optional<IsolatedDirs> dirs_;
    std::optional<platform::ScriptedServices> services_;
};

// For a child that is not a KillChildSession: the statement its run is to die at. In the runs of
// KillRuns the child serves them from here, and returns in each forked run; otherwise it returns
// <prefix>_KILL_AT at once. Call it outside any transaction.
int ServeKillRuns(const QString& prefix);

// The parent's side: the runs of one child test. The child starts at the first run, on the
// databases and state the parent arranged before it; every later run must find the same state.
class KillRuns {
public:
    // vars: the child's variables (read at the first run); prefix: theirs.
    KillRuns(const QString& childTest, const QString& prefix, std::function<ChildVars()> vars);
    // A KillChildSession's runs: its variables for the parent's own databases as they are at the
    // first run (MainConn's, PosSettings.gsSetPosDB) and any extra ones.
    KillRuns(const QString& childTest, const QString& prefix, bool offline, const ChildVars& extra = {});
    ~KillRuns();
    KillRuns(const KillRuns&) = delete;
    KillRuns& operator=(const KillRuns&) = delete;

    // One run, killed at statement killAt (0: to its end); true when it died of a signal. What it
    // printed in out.
    bool run(int killAt, QString* out = nullptr);

private:
    bool start();

    QString test_;
    QString prefix_;
    std::function<ChildVars()> vars_;
    std::unique_ptr<ChildProcess> p_;
    bool failed_ = false;
};

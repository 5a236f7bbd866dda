#pragma once
// A cashier's session in a child process on its parent's databases, for the tests that kill a
// writer at each of its statements (the sale commit, the collection, a member's sale, the closing
// send). The parent names the session in four variables of one prefix: <prefix>_MAIN and
// <prefix>_LOCAL (the two databases), <prefix>_OFFLINE (1: offline, the two on one file) and
// <prefix>_KILL_AT (the statement to die at; 0 prints each one as "STMT n sql" instead).
#include "support/child_test.h"
#include "support/isolated_dirs.h"
#include "support/scripted_services.h"

#include <QString>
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
    // parent is, the local database named in the settings.
    void openForSale();
    // From here each statement counts: the one numbered KILL_AT kills the process.
    void arm();
    // No more counting; the listing flushed.
    void disarm();

private:
    QString prefix_;
    QString mainText_;
    bool offline_ = false;
    int killAt_ = 0;
    int seen_ = 0;
    bool armed_ = false;
    std::optional<IsolatedDirs> dirs_;
    std::optional<platform::ScriptedServices> services_;
};

// The parent's side: runs childTest with the session's four variables for its own databases
// (MainConn's, PosSettings.gsSetPosDB) and any extra ones; true when it died of a signal. What it
// printed in out.
bool RunKillChild(const QString& childTest, const QString& prefix, bool offline, int killAt, QString* out,
                  const ChildVars& extra = {});

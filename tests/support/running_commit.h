#pragma once
// The answer of the next COMMIT on one link lost while the server is still running it. On
// PostgreSQL the backend is made to wait inside its COMMIT: for a synchronous standby that never
// connects ("SyncRep": the transaction is in the commit log by then, but its rows are not yet
// visible to others), or in a deferred trigger for a lock the test holds ("advisory"). A thread of
// the test cuts the client's socket once the backend waits there; the backend goes on waiting and
// the writer sees its COMMIT's answer lost. end() then ends the backend (a COMMIT that waited for
// the standby stands once its backend is gone). On SQLite, or on a cluster without a standby, the
// COMMIT is done and its answer dropped: SQLite cannot leave a COMMIT running after its answer.
//
//   RunningCommit commit(MainConn);   // armed for MainConn's next COMMIT
//   write();                          // its commit is in doubt; the backend still waits
//   EXPECT_TRUE(commit.waiting());  ...  commit.end();
#include "db/connection.h"

#include <QString>
#include <atomic>
#include <thread>

class RunningCommit {
public:
    explicit RunningCommit(const Connection& on, const QString& waitEvent = QStringLiteral("SyncRep"));
    ~RunningCommit();
    RunningCommit(const RunningCommit&) = delete;
    RunningCommit& operator=(const RunningCommit&) = delete;

    // The COMMIT came and its answer was lost; real: its backend was left running on the server.
    bool cut() const { return cut_; }
    bool real() const { return real_; }
    // Whether the backend still waits where it was cut (false when not real).
    bool waiting();
    // Ends the backend and returns once it is gone (true), or false after 30 s; true when not real.
    bool end();

private:
    void joinWatcher();
    QString linkName_;
    QString connText_;
    QString waitEvent_;
    Connection admin_;
    qint64 pid_ = 0;
    std::thread watcher_;
    std::atomic<bool> seen_{false};
    bool cut_ = false;
    bool real_ = false;
    bool ended_ = false;
};

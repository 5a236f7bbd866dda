#pragma once
// One sweep for every write that spans two databases (main and the terminal's own, or main and
// the customer server): the write is run through the program's own routine with, in turn,
//   - each statement failed (as the database would refuse it),
//   - the link lost at each COMMIT (the COMMIT never reaches the server),
//   - each COMMIT done with its answer lost (the server commits, the link drops before the answer
//     comes; on a PostgreSQL cluster that names a standby, for real: the COMMIT waits for the
//     standby and its backend is ended from outside),
//   - the process killed at each statement (in a child process, from the first BEGIN to the
//     statement after the last COMMIT, or after the last step the path names),
//   - each of the network's own faults on the road the write sends through (its answer lost, late,
//     unreadable, refused), one run each,
//   - each identity fault (identity_faults.h: a database replaced by one that does not know the
//     write), one run each where the path names its writer,
// and after each run the path's next try runs (Enter again, the next login, the next send) and
// its books are checked: nothing lost, nothing doubled. The counts are printed ("SWEEP ...").
#include "support/child_test.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace twodb {

struct Path {
    // The state before the write, afresh for every run.
    std::function<void()> arrange;
    // The write, through the program's own routine, in this process.
    std::function<void()> act;
    // What the terminal does next: Enter again, the next login, the next send; killed: the run
    // ended with the process (what was on its screen is gone).
    std::function<void(bool killed)> nextTry;
    // The books after the run and the next try; run names the fault.
    std::function<void(const std::string& run)> check;
    // The kill sweep: the child test that runs the write (a KillChildSession of this prefix) and
    // its extra variables; empty when the path is not killed here.
    QString killChild;
    QString killPrefix;
    ChildVars killVars;
    // The kill sweep reaches to the statement after the last COMMIT; a write that goes on past it
    // (its requests sent, each note moved as it goes and as its answer comes) names the statement
    // its last step starts with, and the sweep reaches to the one after the last such.
    QString killThrough;
    bool offline = false;
    // Statements (from 1, in the run's list) that take the road of another the sweep takes; empty
    // for none beyond a loop's middle turns.
    std::function<bool(const QStringList& statements, int n)> passOver;
    // The network's own faults on the road the write sends through: each set before the write (on
    // the simulator) and undone by networkBack before the next try. One run each.
    struct NetworkFault {
        std::string name;   // "answer lost", "answer late", "answer unreadable", "refused"
        std::function<void()> set;
    };
    std::vector<NetworkFault> network;
    std::function<void()> networkBack;
    // The identity faults (identity_faults.h), run where the path names its writer to main and
    // main is apart from the terminal: a run each, then the next start (nextTry as after a stop).
    struct Identity {
        std::string writer;            // "sale commit", "upload", ...; empty: not run
        std::function<void()> again;   // the same write from a new terminal file; empty: that fault not run
        // The books with the writes main must hold (1, or 2 after the write made again); empty:
        // check runs.
        std::function<void(const std::string& run, int writes)> check;
    } identity;
};

// The network's faults every road a write sends through is swept with: a write whose undisturbed
// run goes out on a journal road fails its sweep unless its network list names all four.
inline const char* const kNetworkKinds[] = {"answer lost", "answer late", "answer unreadable", "refused"};

struct Counts {
    int statements = 0;   // of an undisturbed run
    int failed = 0;       // runs with a statement failed
    int lost = 0;         // runs with the link lost at a COMMIT
    int answers = 0;      // runs with a COMMIT done and its answer lost
    int realAnswers = 0;  // of them, lost for real on PostgreSQL
    int killed = 0;       // runs killed at a statement
    int passedOver = 0;   // statements not swept (as failed or as killed): a loop's middle turns and
                          // what the path passes over
    int drifted = 0;      // faulted runs whose fault fell on another statement than the list's
    std::vector<std::string> network;   // the network's faults run, by name
    std::vector<std::string> roads;     // the journal's roads the undisturbed write went out on
    std::vector<std::string> identity;  // the identity faults run, by name
};

// Runs the sweep (the slice ZEVPOS_SWEEP_SLICE names); name labels the printed counts.
Counts Sweep(const std::string& name, const Path& path);

} // namespace twodb

#pragma once
// The identity faults of the two-database sweep (two_db_sweep.h): a database replaced, between a
// write and the next start, by one that does not know the write, as a store's restore or a spare
// machine leaves it. Each is one run of a path that names its writer (Path::identity): arranged,
// faulted, then the next start (nextTry as after a stop) and the books.
//   - the terminal's file replaced by the copy taken before the write (restored from last
//     night's copy): main holds the write, the file knows nothing of it;
//   - a new terminal file with the same number on the same work date (a spare PC, or the file
//     made anew): the write made again from the arranged file, which never saw the first, so that
//     every number the first took is given again.
// And main's own, where the sweep's main is a cluster of the process's own (main_identity.h,
// ZEVPOS_SWEEP_MAIN_REPLACED): the write's first COMMIT to main done, then main replaced before its
// answer comes (the server gone, the link lost) by a server that lacks the write and has given the
// COMMIT's transaction id to another transaction since:
//   - a copy taken before the write, restored in main's place;
//   - a standby that fell behind before the write, promoted when main dies.
// Those runs are a lost answer's: the write's own verdict, then its next try and the path's books.
#include "support/two_db_sweep.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace twodb {

// The terminal's own SQLite file as it is now, kept aside; restore() writes it back into the open
// link (the link stays open, as a terminal started on a restored file opens the same path).
class TerminalFileCopy {
public:
    TerminalFileCopy();
    ~TerminalFileCopy();
    TerminalFileCopy(const TerminalFileCopy&) = delete;
    TerminalFileCopy& operator=(const TerminalFileCopy&) = delete;
    void restore() const;

private:
    sqlite3* copy_ = nullptr;
};

// The process as a start after a stop finds it: nothing of the write's in memory (the journal's
// held approvals and cancellations).
void ForgetTheWrite();

struct IdentityFault {
    std::string name;
    // Arranges, writes and replaces; returns how many of the path's writes main must then hold.
    std::function<int(const Path& path)> run;
    // Whether the path can take it (its writer, its hooks).
    std::function<bool(const Path& path)> applies;
    // Main's own: the process lives on (the next try as after a lost answer) and the path's own
    // check judges the books; else the next start after a stop and Path::identity's check.
    bool mains = false;
};

IdentityFault TerminalFileRestored();
IdentityFault NewTerminalFile();
IdentityFault MainRestoredFromCopy();
IdentityFault StandbyPromoted();
// Every identity fault, in the order the sweep runs them.
const std::vector<IdentityFault>& IdentityFaults();

} // namespace twodb

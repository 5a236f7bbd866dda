#pragma once
// What a sweep ran, kept as a file in the build folder: a sweep runs as slices, each a process and
// a ctest entry of its own, and only all of them together take every step. One check after them
// reads every record and proves each of the journal's roads taken, under each of its network's
// faults, by the act of a sweep that also ran the database's faults and its kills.
//
// The folder is ZEVPOS_ROAD_RECORDS (ctest sets it); without it nothing is kept. A record names the
// test program and the time of its file: one left by an older build proves nothing.
#include "journal/journal_registry.h"

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace twodb {

// The network a road's requests go to; a network fault is that network's.
const char* NetworkOf(journal::RoadId road);

struct SweepRecord {
    std::string test;      // the case as ctest runs it: "Db/CardCommitFaults.TwoDatabaseSweep/SQLite"
    std::string sweep;     // the sweep's name as it prints it
    std::string slice;     // "k/n"
    std::string program;   // the test program's file and its time
    int statements = 0;    // of the undisturbed write
    int commits = 0;       // of them, COMMITs
    int failed = 0;
    int lost = 0;
    int answers = 0;
    int realAnswers = 0;
    int killed = 0;
    // Each network run: its fault and the road it fell on ("" when the write took no road of it).
    std::vector<std::pair<std::string, std::string>> faulted;
};

// Keeps this process's record of a sweep (it replaces the one kept before under the same name).
void KeepRecord(SweepRecord record);
// A write whose statements commit one by one is killed apart from its sweep: its kills join the
// sweep's record of this process.
void KeepKills(const std::string& sweep, int killed);

// Every record of the folder whose program is still the one that wrote it; the files of older
// builds named in stale.
std::vector<SweepRecord> ReadRecords(const QString& folder, QStringList* stale = nullptr);

} // namespace twodb

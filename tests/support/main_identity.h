#pragma once
// A main server that only looks like the one a terminal wrote to: the identity faults of main, for
// the sweeps and the tests of the verdict on a COMMIT in doubt.
//   - RestoredCopy: main replaced by a copy taken before the write's COMMIT (a base backup: the
//     same system identifier and timeline), its transaction ids then advanced past every one the
//     old main gave (the store sells on), so that the id a COMMIT in doubt was noted with names a
//     committed transaction of the copy's;
//   - PromotedStandby: a standby that streamed from main but fell behind before the write, promoted
//     in main's place when main dies after it, its ids advanced past as well. Its first checkpoint
//     after the promotion takes its time, as on a store's server: the checkpoint's timeline is
//     still the old one meanwhile.
// Main is a throwaway cluster of the test's own (scripts/start-pg, scripts/pg-replace), since the
// shared test cluster serves every other test at the same time; the new server keeps main's port,
// so the terminal's connection text reaches it as a store's address reaches the server put in the
// place of the old. Each fault runs in two halves around the write:
//
//   mainid::Cluster& main = ...;            // ZEVPOS_TEST_PG names it while the test makes its databases
//   ASSERT_TRUE(main.before(fault));        // the copy taken, the standby fallen behind
//   write();                                // its COMMIT in doubt, or its sale kept in doubt
//   ASSERT_TRUE(main.after(fault));         // main replaced; every link to it is lost
//   // then the next start (links opened anew) and the books, as after any fault
#include <QString>
#include <QStringList>

namespace mainid {

enum class Fault { RestoredCopy, PromotedStandby };
inline constexpr Fault kFaults[] = {Fault::RestoredCopy, Fault::PromotedStandby};
const char* FaultName(Fault f);

class Cluster {
public:
    // Starts the cluster.
    Cluster();
    // Stops it and removes it, with its copy and standby.
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    bool started() const { return !dir_.isEmpty() && error_.isEmpty(); }
    const QString& error() const { return error_; }
    // A connection text to its postgres database, as ZEVPOS_TEST_PG names a cluster.
    QString adminText() const;

    // The first half of the fault, before the write. False (error()) when it could not be done.
    bool before(Fault f);
    // The second half, after the write and before the next try: main replaced, the new server's
    // transaction ids advanced past every one the old main gave. False (error()) when it could not
    // be done.
    bool after(Fault f);

private:
    bool script(const QString& program, const QStringList& args, QString* out = nullptr);
    qint64 lastXid();
    bool advancePast(qint64 xid);
    QString dir_;
    quint16 port_ = 0;
    QString error_;
    qint64 owner_ = 0;   // the process that started it, the one to stop it
};

// The sweep's own main (ZEVPOS_SWEEP_MAIN_REPLACED set, a cluster given in ZEVPOS_TEST_PG): a
// cluster of the process's own, started at the first call, which ZEVPOS_TEST_PG names from then
// on so that the test databases are made there and main's identity faults may replace it. nullptr
// when not asked for. StopOwnMain() stops it at the program's end.
Cluster* OwnMain();
void StopOwnMain();

// ZEVPOS_TEST_PG names the cluster while it lives (the test databases are made there), and names
// what it named before again at its end.
class TestPgOn {
public:
    explicit TestPgOn(const Cluster& c);
    ~TestPgOn();
    TestPgOn(const TestPgOn&) = delete;
    TestPgOn& operator=(const TestPgOn&) = delete;

private:
    QByteArray before_;
    bool had_ = false;
};

} // namespace mainid

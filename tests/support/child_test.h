#pragma once
// One test of this test program run in a child process with variables added to its environment
// (the databases it works on, the statement at which it kills itself): the tests that kill a
// writer at each of its statements.
//
// A sanitized test program takes a quarter to a whole second to start (the loader, the sanitizers'
// set-up, QApplication), and the kill sweeps start some 1,500 children. So the first child a test
// process starts is a fork server: this program started once with nothing to run, stopped just
// before its tests. Each child is then forked from it, in a millisecond, and runs its test in a
// process that is otherwise as fresh as a new one: its own environment, folders, standard streams,
// event dispatcher and random seed (ServeChildTests in child_test.cpp). ZEVPOS_TEST_NO_FORK_SERVER=1
// starts every child as a new process instead.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

using ChildVars = std::vector<std::pair<QString, QString>>;

// A child test as it runs: the part of QProcess the tests use.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual bool waitForFinished(int msecs) = 0;
    // True when output came, false when the time ran out or the child ended without more.
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual QProcess::ProcessState state() = 0;
    virtual QProcess::ExitStatus exitStatus() const = 0;
    virtual int exitCode() const = 0;
    virtual qint64 bytesAvailable() = 0;
    virtual QByteArray readAllStandardOutput() = 0;
    virtual QByteArray readAllStandardError() = 0;
    // To its standard input; the bytes written, or -1.
    virtual qint64 write(const QByteArray& data) = 0;
    // Its standard input reaches its end.
    virtual void closeWriteChannel() = 0;
    virtual void kill() = 0;
};

std::unique_ptr<ChildProcess> StartChildTest(const QString& test, const ChildVars& vars);

// Runs it to its end; true when it died of a signal. What it printed (its statements) in out.
bool RunChildTest(const QString& test, const ChildVars& vars, QString* out = nullptr);

// The fork server's side, called by the test main after its set-up: returns false at once in a
// program that is not a fork server; in one, it serves until its test process goes and returns
// (true) only in a forked child, whose test filter, environment and folders are then set.
bool ServeChildTests();

// In a process just forked from one of this program's: what it must not share with the one it
// was forked from (the event dispatcher's wake-up counters, the sequence of temporary names).
void OwnForkedProcessState();

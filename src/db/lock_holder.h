#pragma once
// A SQLite file's write lock: who holds it (the program and process the system's lock table names,
// /proc/locks), told to the cashier when the file stays locked past a wait; and a shorter wait for
// a write the cashier waits on.
#include <QString>

class Connection;

// "데이타베이스 파일(…)을 다른 프로그램이 쓰고 있습니다: <program> (프로세스 <pid>) …", or the same
// without the holder when the lock table does not name one.
QString SqliteLockHolderText(const QString& file);

// The process that holds a write lock on the file (its write-ahead log's index included); 0 when
// none is found. self: the holder is this process (another of its own connections).
int SqliteLockHolder(const QString& file, QString* program = nullptr);

// While it lives, a SQLite connection waits at most ms for the write lock another link holds (its
// usual wait is the store's, half a minute); then its own wait again. Set on the driver itself: no
// statement passes. Nothing on another engine, whose lock wait is short already.
class LockWaitScope {
public:
    LockWaitScope(Connection& conn, int ms);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    void* handle_ = nullptr;
    int was_ = -1;
};

#pragma once
// A lock another terminal holds on a database: a child process (this test program) runs the
// statements in one transaction and keeps it open until released, or for at most holdSecs, then
// rolls back. The test's own writes meanwhile meet the lock as a till meets one on the store server.
//
//   HeldLock lock(MainConn.connText(), {"SELECT * FROM CstCode WHERE CcdKey=55 FOR UPDATE"});
//   ASSERT_TRUE(lock.held()) << lock.error().toStdString();
#include "support/child_test.h"
#include <QString>
#include <QStringList>
#include <memory>

class HeldLock {
public:
    HeldLock(const QString& connText, const QStringList& statements, int holdSecs = 30);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return held_; }
    QString error() const { return error_; }
    // Ends the holder; its transaction rolls back. Returns once it has ended.
    void release();

private:
    std::unique_ptr<ChildProcess> proc_;
    bool held_ = false;
    QString error_;
};

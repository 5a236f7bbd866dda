/*
 * Runs each count statement on a thread and read-only connection of its own, ignoring the results,
 * since only the reading matters. The destructor stops the statements still running and joins the
 * threads. Both sides meet at the mutex: a connection enters the list before it reads, and one
 * that opens after the stop closes itself at once.
 */
#include "db/sqlite_pages_warm.h"

#include "db/native_statement.h"

#include <QByteArray>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

struct SqlitePagesWarmed::Reads {
    std::mutex m;
    std::vector<sqlite3*> open;   // the connections reading now, to interrupt
    bool stopping = false;
    std::vector<std::thread> threads;
};

SqlitePagesWarmed::SqlitePagesWarmed(const QSqlDatabase& db, const QStringList& counts)
{
    sqlite3* handle = SharedSqliteHandle(db);
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    // A database without a file has an empty name here. reads_ then stays null, and the destructor
    // has nothing to do.
    if (!file || !*file || sqlite3_threadsafe() == 0)
        return;
    reads_ = std::make_unique<Reads>();
    // The threads hold this bare pointer; the destructor joins them before reads_ is freed.
    Reads* reads = reads_.get();
    const QByteArray path(file);
    for (const QString& count : counts)
        reads->threads.emplace_back([reads, path, sql = count.toUtf8()] {
            sqlite3* c = nullptr;
            if (sqlite3_open_v2(path.constData(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                // SQLite usually hands out a connection even when the open fails, and it must be
                // closed too.
                sqlite3_close(c);
                return;
            }
            {
                std::lock_guard lock(reads->m);
                if (reads->stopping) {
                    sqlite3_close(c);
                    return;
                }
                reads->open.push_back(c);
            }
            // The pages go through the system's cache: this connection keeps few of its own.
            sqlite3_exec(c, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
            sqlite3_exec(c, sql.constData(), nullptr, nullptr, nullptr);
            std::lock_guard lock(reads->m);
            // Taken off the list and closed under one lock, so the destructor cannot interrupt a
            // connection already closed.
            std::erase(reads->open, c);
            sqlite3_close(c);
        });
}

SqlitePagesWarmed::~SqlitePagesWarmed()
{
    if (!reads_)
        return;
    {
        std::lock_guard lock(reads_->m);
        reads_->stopping = true;
        for (sqlite3* c : reads_->open)
            sqlite3_interrupt(c);
    }
    for (std::thread& t : reads_->threads)
        t.join();
}

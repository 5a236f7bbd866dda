/*
 * Sorts the keys, cuts them into consecutive runs and gives each run a thread, which steps every
 * prepared statement for one key after another. After each key the run's position moves on and
 * waiters are woken. reached() turns a key into its index and waits until the position of its run
 * has passed it, while finish() joins all the threads. The destructor interrupts what is still
 * running, then joins.
 */
#include "db/sqlite_read_ahead.h"

#include "db/native_statement.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {
// How often a wait for a key looks at the window.
constexpr int kWaitLookMs = 20;
} // namespace

// The keys and each run's from and to are set before the first thread starts and stay as they are,
// so they are read without the lock. The positions, open, stopping and done change while threads
// run, under m.
struct SqliteReadAhead::Reads {
    std::vector<qint64> keys;   // in key order
    struct Run {
        std::size_t from = 0, to = 0;
        std::size_t at = 0;   // the next key to read; to once the run ended
    };
    std::vector<Run> runs;
    std::mutex m;
    std::condition_variable moved;
    std::vector<sqlite3*> open;   // the connections reading now, to interrupt
    bool stopping = false;
    // Counts keys gone through, including those where a statement failed with something other than
    // an interrupt.
    int64_t done = 0;
    std::vector<std::thread> threads;

    void read(std::size_t run, const QByteArray& path, const std::vector<QByteArray>& sqls);
    // The run past its key at; false once the read ahead is being cut short.
    bool advance(std::size_t run, std::size_t at)
    {
        std::lock_guard lock(m);
        runs[run].at = at;
        ++done;
        moved.notify_all();
        return !stopping;
    }
};

void SqliteReadAhead::Reads::read(std::size_t run, const QByteArray& path, const std::vector<QByteArray>& sqls)
{
    const std::size_t to = runs[run].to;
    sqlite3* c = nullptr;
    std::vector<sqlite3_stmt*> prepared;
    // However it ends, the run is over: a writer waiting on it goes on.
    struct End {
        Reads& reads;
        std::size_t run, to;
        // A reference, because the connection is still null when this guard is made and is opened
        // after it.
        sqlite3*& c;
        std::vector<sqlite3_stmt*>& prepared;
        ~End()
        {
            // Statements go first: sqlite3_close refuses a connection that still has any.
            for (sqlite3_stmt* s : prepared)
                sqlite3_finalize(s);
            std::lock_guard lock(reads.m);
            if (c) {
                std::erase(reads.open, c);
                sqlite3_close(c);
            }
            // Set even when keys are left over, or reached() would wait without end for a key that
            // nobody reads any more.
            reads.runs[run].at = to;
            reads.moved.notify_all();
        }
    } end{*this, run, to, c, prepared};
    if (sqlite3_open_v2(path.constData(), &c, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return;
    {
        std::lock_guard lock(m);
        if (stopping)
            return;
        open.push_back(c);
    }
    // The pages are for the system's cache: this connection keeps few of its own.
    sqlite3_exec(c, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    // A locked file is waited for up to 100 ms; after that the statement fails and the reader goes
    // on.
    sqlite3_busy_timeout(c, 100);
    for (const QByteArray& sql : sqls) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c, sql.constData(), int(sql.size()), &s, nullptr) == SQLITE_OK && s)
            prepared.push_back(s);
        else
            sqlite3_finalize(s);
    }
    for (std::size_t i = runs[run].from; i < to && !prepared.empty(); ++i) {
        for (sqlite3_stmt* s : prepared) {
            sqlite3_bind_int64(s, 1, keys[i]);
            int rc;
            // The rows themselves are not used; stepping to the end is what brings their pages in.
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            // A statement must be reset before the next key can be bound to it.
            sqlite3_reset(s);
            if (rc == SQLITE_INTERRUPT)
                return;
        }
        if (!advance(run, i + 1))
            return;
    }
}

SqliteReadAhead::SqliteReadAhead(Connection& conn, const QStringList& statements, std::vector<qint64> keys, int readers)
{
    if (keys.empty() || statements.isEmpty() || !conn.isOpen() || conn.engine() != DbEngine::SQLite || sqlite3_threadsafe() == 0)
        return;
    sqlite3* handle = SharedSqliteHandle(conn.database());
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file)
        return;
    reads_ = std::make_unique<Reads>();
    Reads* reads = reads_.get();
    reads->keys = std::move(keys);
    std::sort(reads->keys.begin(), reads->keys.end());
    const std::size_t n = reads->keys.size();
    // At least one run and no more than there are keys, so no run is empty.
    const std::size_t runs = std::min<std::size_t>(std::size_t(std::max(readers, 1)), n);
    for (std::size_t r = 0; r < runs; ++r) {
        // 10 keys in 3 runs give 0 to 3, 3 to 6 and 6 to 10, each end being the next start.
        const std::size_t from = n * r / runs;
        reads->runs.push_back({from, n * (r + 1) / runs, from});
    }
    const QByteArray path(file);
    std::vector<QByteArray> sqls;
    for (const QString& s : statements)
        sqls.push_back(s.toUtf8());
    // Started only once all runs are in the vector, since adding another could move those a thread
    // is using.
    for (std::size_t r = 0; r < runs; ++r)
        reads->threads.emplace_back([reads, r, path, sqls] { reads->read(r, path, sqls); });
}

SqliteReadAhead::~SqliteReadAhead()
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

void SqliteReadAhead::reached(qint64 key)
{
    if (!reads_)
        return;
    // Where a key was given twice, the first of the two is the one waited for.
    const auto it = std::lower_bound(reads_->keys.begin(), reads_->keys.end(), key);
    if (it == reads_->keys.end() || *it != key)
        return;
    const std::size_t i = std::size_t(it - reads_->keys.begin());
    // The first run ending past i holds it: with ends 3, 6 and 10, index 3 falls in the second.
    const auto run = std::find_if(reads_->runs.begin(), reads_->runs.end(), [i](const Reads::Run& r) { return i < r.to; });
    std::unique_lock lock(reads_->m);
    // A window waiting on the writer paints meanwhile, as through the writer's own statements.
    while (!reads_->moved.wait_for(lock, std::chrono::milliseconds(kWaitLookMs), [&] { return run->at > i; })) {
        // Released while the window paints, so that the readers can move their positions
        // meanwhile.
        lock.unlock();
        CallServerWait();
        lock.lock();
    }
}

int64_t SqliteReadAhead::finish()
{
    if (!reads_)
        return 0;
    for (std::thread& t : reads_->threads)
        t.join();
    // Joined threads cannot be joined again, so the destructor must find none. The keys and runs
    // stay, and a later reached() returns at once.
    reads_->threads.clear();
    std::lock_guard lock(reads_->m);
    return reads_->done;
}

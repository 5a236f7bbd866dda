#pragma once
// The pages a writer on a SQLite file is about to need, read into the system's page cache ahead of
// it by point reads on read-only connections and threads of their own, several at once. A morning's
// renewal writes goods scattered over the whole table (one in a hundred), and on a disk gone cold
// each of their pages, and each page of every index and word table they touch, was a read waited
// for one at a time; the same reads asked together are served many at once. Only a read ahead:
// the writer reads what it needs itself, so a read here that fails changes nothing but the time.
#include "db/connection.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class SqliteReadAhead {
public:
    // Reads under way at once: enough for a disk to serve them together.
    static constexpr int kReaders = 8;
    // Each of statements (one "?", the key) run for each of keys on conn's SQLite file, every row
    // stepped through; the keys in key order, shared among the readers a run each. Nothing on
    // another engine, with no keys, or when the driver does not share this program's library; a
    // statement that cannot be prepared (its table missing) is left out.
    SqliteReadAhead(Connection& conn, const QStringList& statements, std::vector<qint64> keys, int readers = kReaders);
    // What is left is cut short; the connections are closed before it returns (an open reader
    // would hold the file's log back from its checkpoint).
    ~SqliteReadAhead();
    SqliteReadAhead(const SqliteReadAhead&) = delete;
    SqliteReadAhead& operator=(const SqliteReadAhead&) = delete;

    // Waits until key's pages were read (or its reader gave up): the writer then finds them in the
    // system's cache instead of reading them itself, one at a time. At once for a key not asked.
    void reached(qint64 key);
    // Waits until every key was read; the keys read.
    int64_t finish();

private:
    struct Reads;
    std::unique_ptr<Reads> reads_;
};

#pragma once
// Pages of a SQLite file read ahead into the system's page cache, beside the caller's work: a
// morning's renewal writes goods scattered over the whole table (one in a hundred), and on a disk
// gone cold each of their pages, and each page of every index and word table they touch, was a
// read waited for one at a time. Here each table or index is read whole, in its own order, on a
// connection and thread of its own (the disk serves several reads at once, and in order far
// faster), while the caller waits for the server. Private to src/db.
#include "db/connection.h"

#include <QStringList>
#include <memory>

class SqlitePagesWarmed {
public:
    // Each of counts, a "SELECT count(*) FROM ..." of a table or an index (INDEXED BY) of db's
    // file, run read-only on a connection of its own. Nothing when the driver does not share this
    // program's library or holds no file.
    SqlitePagesWarmed(const QSqlDatabase& db, const QStringList& counts);
    // What is left is cut short; the connections are closed before it returns (a reader left open
    // would hold the file's log back from its checkpoint).
    ~SqlitePagesWarmed();
    SqlitePagesWarmed(const SqlitePagesWarmed&) = delete;
    SqlitePagesWarmed& operator=(const SqlitePagesWarmed&) = delete;

private:
    struct Reads;
    std::unique_ptr<Reads> reads_;
};

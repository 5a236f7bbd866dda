#pragma once
// A store's morning as the cashier meets it: the program a new process, the disk cold. The page
// cache is emptied file by file (each file synced, then dropped with posix_fadvise DONTNEED: this
// container refuses /proc/sys/vm/drop_caches, and dropping the whole machine's cache would slow
// every other process on it); the PostgreSQL server is restarted first, so that its own shared
// buffers are empty too, then its data folder's files dropped.
#include "db/connection.h"

#include <QString>
#include <QStringList>
#include <map>

// Every file under each path (a file or a folder, recursively) out of the page cache; the bytes
// that were cached before, as mincore counts them.
qint64 EvictFromPageCache(const QStringList& paths);

// The bytes of the files under paths now in the page cache.
qint64 CachedBytes(const QStringList& paths);

// The server that admin is linked to restarted and its files out of the page cache; admin is
// closed (reopen it after). Empty on success, else what failed. The server's data folder is asked
// of admin; the restart runs pg_ctl as the server's user.
QString RestartServerCold(Connection& admin, const QString& adminText);

// A download day run by this program started again as a child process (RunDownloadDayChild), on
// the main and terminal given; what the child printed, each "name=value" of its DAY line. Empty
// with "error" set when it failed.
struct DayOutcome {
    std::map<QString, double> values;
    QString error;
    QStringList spans;   // the day's longest spans between statements ("SPAN ms statement")
    QString longestAnswerSql;   // the statement of the day's longest round trip to main
    double wallS = 0;   // the child's whole life, start to exit
    double operator[](const char* name) const
    {
        const auto it = values.find(QString::fromLatin1(name));
        return it == values.end() ? -1 : it->second;
    }
};
// direct: the direct road (ReceiveCodeTables) instead of the login's.
DayOutcome RunDownloadDay(const QString& mainText, const QString& localText, const QString& dataDir, bool direct = false);

// The child's side, called by the benchmark program's main: true when the environment asks for a
// download day, its exit code set.
bool RunDownloadDayChild(int& exitCode);

// The goods lookup's first screen in a new process (gds_help_bench.cpp): true when the environment
// asks for it, its exit code set.
bool RunFirstScreenChild(int& exitCode);

/*
 * Names the process behind a write lock on a SQLite file by turning the file's device and inode
 * into the key /proc/locks uses, scanning that table for it, and wording the result as a message.
 * The answer is a snapshot, so the holder may have let go by the time it is shown. LockWaitScope
 * works apart from this: it lowers a connection's busy timeout through the driver's own sqlite3
 * handle and puts the old value back when it ends.
 */
#include "db/lock_holder.h"

#include "db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// "maj:min:inode" as the lock table writes a file (major and minor in hexadecimal).
QString LockTableId(const QString& path)
{
    struct stat st {};
    // A file that is not there gives a null string, which the caller leaves out of its list;
    // without a -shm file just the main file is looked for.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // Major 8, minor 1, inode 5678 gives "08:01:5678": the inode stays decimal.
    return QStringLiteral("%1:%2:%3")
        .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
        .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
        .arg(qulonglong(st.st_ino));
}

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is what makes the cast below valid; another driver's handle ends here as null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

int ReadBusyTimeout(sqlite3* db)
{
    int ms = -1;
    sqlite3_exec(
        db, "PRAGMA busy_timeout",
        [](void* out, int n, char** values, char**) {
            if (n > 0 && values[0])
                *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &ms, nullptr);
    return ms;
}

// The program a process runs, by its file (where this user may see it), else by its name.
QString ProgramOf(int pid)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!exe.isEmpty())
        return exe;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

} // namespace

int SqliteLockHolder(const QString& file, QString* program)
{
    // The file itself (rollback journal) and the index of its write-ahead log, where a writer of
    // a file in WAL mode holds its lock.
    QStringList ids;
    for (const QString& p : {file, file + QStringLiteral("-shm")})
        if (const QString id = LockTableId(p); !id.isEmpty())
            ids << id;
    QFile locks(QStringLiteral("/proc/locks"));
    if (ids.isEmpty() || !locks.open(QIODevice::ReadOnly))
        return 0;
    int found = 0;
    // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 120 120"
    for (const QByteArray& raw : locks.readAll().split('\n')) {
        // A waiting request has an extra "->" field after its number, so its field 3 is not WRITE
        // and it is skipped.
        const QStringList f = QString::fromLatin1(raw).simplified().split(u' ');
        if (f.size() < 6 || f.value(3) != u"WRITE")
            continue;
        const int pid = f.value(4).toInt();
        if (pid <= 0 || !ids.contains(f.value(5), Qt::CaseInsensitive))
            continue;
        // Another process first: this one's own lock is another of its connections.
        if (pid != int(::getpid()) || found == 0)
            found = pid;
        // With this process as 50 and lines for 50, then 77, found goes from 50 to 77 and the scan
        // stops.
        if (pid != int(::getpid()))
            break;
    }
    if (found && program)
        *program = ProgramOf(found);
    return found;
}

QString SqliteLockHolderText(const QString& file)
{
    const QString name = QDir::toNativeSeparators(file);
    QString program;
    const int pid = SqliteLockHolder(file, &program);
    if (pid == 0)
        return QStringLiteral("데이타베이스 파일(%1)을 다른 프로그램이 쓰고 있어 기다리다 멈췄습니다.").arg(name);
    if (pid == int(::getpid()))
        return QStringLiteral("데이타베이스 파일(%1)을 이 프로그램의 다른 작업이 쓰고 있어 기다리다 멈췄습니다.").arg(name);
    return QStringLiteral("데이타베이스 파일(%1)을 다른 프로그램이 쓰고 있습니다: %2 (프로세스 %3). 그 프로그램이 끝난 뒤 다시 하십시오.")
        .arg(name, program.isEmpty() ? QStringLiteral("?") : program)
        .arg(pid);
}

LockWaitScope::LockWaitScope(Connection& conn, int ms)
{
    if (!conn.isOpen() || conn.engine() != DbEngine::SQLite)
        return;
    sqlite3* db = SqliteHandle(conn.database());
    if (!db)
        return;
    was_ = ReadBusyTimeout(db);
    // Shortens only: against 30000, an ms of 3000 is set and 60000 is not. handle_ then stays null
    // and the destructor does nothing.
    if (was_ >= 0 && ms < was_) {
        handle_ = db;
        sqlite3_busy_timeout(db, ms);
    }
}

LockWaitScope::~LockWaitScope()
{
    // handle_ is a raw pointer, so the connection must stay open until the scope ends.
    if (handle_)
        sqlite3_busy_timeout(static_cast<sqlite3*>(handle_), was_);
}

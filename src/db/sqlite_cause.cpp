#include "db/sqlite_cause.h"

#include "core/file_write.h"
#include "db/lock_holder.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cerrno>
#include <sqlite3.h>

namespace {

// The system error numbers that name a file's trouble for certain; others (a missing journal
// looked for, a lock) are the engine's own business.
bool FileErrno(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EACCES || e == EPERM || e == EROFS || e == EFBIG || e == EIO;
}

QString Cause(const QString& file, long code, int systemErrno)
{
    switch (int(code) & 0xff) {
    case SQLITE_FULL:
        return FileErrorCause(ENOSPC, file);
    case SQLITE_BUSY:
        // Another writer held the file past the wait: who it is.
        return SqliteLockHolderText(file);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("데이타베이스 파일이 손상되었습니다: %1.").arg(QDir::toNativeSeparators(file));
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        if (FileErrno(systemErrno))
            return FileErrorCause(systemErrno, file);
        // What the file system says of the file and its folder now.
        if (const int found = FileTroubleAt(file))
            return FileErrorCause(found, file);
        return (int(code) & 0xff) == SQLITE_IOERR ? FileErrorCause(EIO, file) : QString();
    }
    default:
        return QString();
    }
}

} // namespace

QString SqliteFileCause(const QSqlDatabase& db, long code)
{
    int systemErrno = 0;
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        if (sqlite3* handle = *static_cast<sqlite3* const*>(h.constData()))
            systemErrno = sqlite3_system_errno(handle);
    return Cause(db.databaseName(), code, systemErrno);
}

QString SqliteFileCause(const QString& file, long code)
{
    return Cause(file, code, 0);
}

/*
 * Writes files through POSIX calls so that the errno of the step that failed survives up to the
 * message. Both writers first make the folder, then push the bytes through WriteAllTo, and return
 * a FileFailure with the error, the step and the path, or an empty one on success. FileErrorCause
 * and FileErrorNumber turn that error into the cashier's words and number. Where a step failed
 * without leaving an errno, FileTroubleAt examines the path to find one.
 */
#include "core/file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The nearest folder of path that exists (path itself when it is one).
QString ExistingFolderOf(const QString& path)
{
    QFileInfo fi(path);
    QString dir = fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
    while (!QFileInfo(dir).isDir()) {
        // Goes up one level at a time: for /a/b/c.txt with only /a present it tries /a/b, then /a.
        // The root is its own parent, which ends the loop.
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    return dir;
}

// KB and MB are cut down to whole numbers, GB keeps one decimal: 1572864 bytes read "1 MB". An
// unknown size (negative) gives no text, and FileErrorCause then leaves the room out.
QString RoomText(qint64 bytes)
{
    if (bytes < 0)
        return QString();
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * 1024 * 1024), 0, 'f', 1);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Makes the folder and every missing folder above it; 0 or the errno of the mkdir that failed.
int MakeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return 0;
    if (QFileInfo::exists(folder))
        return ENOTDIR;
    // Parents come first, because mkdir makes one level only: for /a/b/c with /a present, /a/b is
    // made and then /a/b/c.
    const QString up = QFileInfo(folder).absolutePath();
    if (up != folder)
        if (const int e = MakeFolder(up))
            return e;
    // EEXIST is no failure when a folder is there by now: another process may have made it since
    // the check above.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
        if (errno != EEXIST)
            return errno;
        // A file where the folder belongs.
        if (!QFileInfo(folder).isDir())
            return ENOTDIR;
    }
    return 0;
}

// The errno a failed call left, else what the file system says of the path, else EIO.
int ErrorOr(int saved, const QString& path)
{
    if (saved != 0)
        return saved;
    if (const int found = FileTroubleAt(path))
        return found;
    return EIO;
}

} // namespace

qint64 FreeBytesAt(const QString& path)
{
    struct statvfs v {};
    if (::statvfs(QFile::encodeName(ExistingFolderOf(path)).constData(), &v) != 0)
        return -1;
    // f_bavail counts blocks of f_frsize bytes; both are widened before the multiplication so that
    // a large disk does not overflow.
    return qint64(v.f_bavail) * qint64(v.f_frsize);
}

int FileTroubleAt(const QString& path)
{
    const QFileInfo fi(path);
    // A file whose folder is not there: that, not the rights of a folder further up.
    if (!fi.isDir() && !QFileInfo(fi.absolutePath()).isDir())
        return QFileInfo::exists(fi.absolutePath()) ? ENOTDIR : ENOENT;
    const QString folder = ExistingFolderOf(path);
    struct statvfs v {};
    if (::statvfs(QFile::encodeName(folder).constData(), &v) == 0 && (v.f_flag & ST_RDONLY))
        return EROFS;
    if (fi.exists() && !fi.isDir()) {
        if (::access(QFile::encodeName(fi.absoluteFilePath()).constData(), R_OK | W_OK) != 0)
            return errno;
    }
    // A file to be made, or the journal beside a database, needs the right to write the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return errno;
    // Only an exact 0 counts as full; the -1 of an unknown size must not be reported as a full
    // disk.
    if (FreeBytesAt(folder) == 0)
        return ENOSPC;
    return 0;
}

long FileErrorNumber(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return 61;
    case EACCES:
    case EPERM:
    case EROFS: return 70;
    case ENOENT:
    case ENOTDIR: return 76;
    default: return 75;
    }
}

QString FileErrorCause(int error, const QString& path)
{
    const QFileInfo fi(path);
    // A path that does not exist yet is not a file here, so a refused creation names the folder
    // and not the missing file.
    const bool isFile = fi.exists() && !fi.isDir();
    const QString folder = fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
    switch (error) {
    case ENOSPC: {
        const QString room = RoomText(FreeBytesAt(folder));
        return QStringLiteral("디스크가 가득 찼습니다 (%1%2). 필요 없는 파일을 지워 공간을 만드십시오.")
            .arg(Native(folder), room.isEmpty() ? QString() : QStringLiteral(", 남은 공간 ") + room);
    }
    case EDQUOT:
        return QStringLiteral("이 사용자에게 허락된 디스크 용량을 다 썼습니다 (%1).").arg(Native(folder));
    case EACCES:
    case EPERM:
        return isFile ? QStringLiteral("파일에 쓸 권한이 없습니다: %1. 파일의 권한을 확인하십시오.").arg(Native(fi.absoluteFilePath()))
                      : QStringLiteral("폴더에 쓸 권한이 없습니다: %1. 폴더의 권한을 확인하십시오.").arg(Native(folder));
    case EROFS:
        return QStringLiteral("읽기 전용 디스크라 쓸 수 없습니다: %1.").arg(Native(folder));
    case EFBIG:
        return QStringLiteral("파일이 허락된 크기를 넘었습니다: %1.").arg(Native(fi.absoluteFilePath()));
    case EIO:
        return QStringLiteral("디스크 입출력 오류가 났습니다: %1. 디스크를 점검하십시오.").arg(Native(fi.absoluteFilePath()));
    case ENOENT:
        return QStringLiteral("폴더가 없습니다: %1.").arg(Native(folder));
    case ENOTDIR:
        return QStringLiteral("폴더가 있어야 할 곳에 파일이 있습니다: %1.").arg(Native(fi.absoluteFilePath()));
    case EISDIR:
        return QStringLiteral("파일이 있어야 할 곳에 폴더가 있습니다: %1.").arg(Native(fi.absoluteFilePath()));
    default:
        return QStringLiteral("파일에 쓰지 못했습니다: %1 (%2).")
            .arg(Native(fi.absoluteFilePath()), QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString FileFailure::cause() const
{
    return FileErrorCause(error, path);
}

QString FileFailure::detail() const
{
    return QStringLiteral("%1 %2: %3 (errno %4)")
        .arg(step, path, QString::fromLocal8Bit(std::strerror(error)))
        .arg(error);
}

int WriteAllTo(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    // A write may take only part of the bytes: if 4 of 10 go, the next pass offers the other 6. An
    // interrupted call is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this a write that takes nothing and reports no error would loop for ever.
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

FileFailure WriteFileWhole(const QString& path, QByteArrayView bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const int e = MakeFolder(folder))
        return {e, QStringLiteral("folder"), folder};
    QSaveFile file(path);
    // Cleared so that an errno left by some earlier call is not reported as the cause; if it is
    // still 0 after a failure, ErrorOr looks at the path instead.
    errno = 0;
    // Unbuffered: every write meets the disk at once, its error number still at hand.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {ErrorOr(errno, path), QStringLiteral("open"), path};
    if (const int e = WriteAllTo(file.handle(), bytes)) {
        // The bytes went through the descriptor, so QSaveFile has not seen the error; cancelling
        // keeps the partial temporary file from replacing the target.
        file.cancelWriting();
        return {e, QStringLiteral("write"), path};
    }
    // A disk that takes the bytes but not their blocks says so here.
    if (::fsync(file.handle()) != 0) {
        // Kept before cancelWriting, whose own system calls may change errno.
        const int e = errno;
        file.cancelWriting();
        return {e, QStringLiteral("sync"), path};
    }
    errno = 0;
    if (!file.commit())
        return {ErrorOr(errno, path), QStringLiteral("rename"), path};
    return {};
}

FileFailure AppendToFile(const QString& path, QByteArrayView bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const int e = MakeFolder(folder))
        return {e, QStringLiteral("folder"), folder};
    const QByteArray name = QFile::encodeName(path);
    bool made = false;
    // First opened without O_CREAT, then created with O_EXCL: "made" is thus true only when this
    // call created the file, and the clean-up below never unlinks one that was there before.
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = fd >= 0;
    }
    if (fd < 0)
        return {errno, QStringLiteral("open"), path};
    struct stat st {};
    // The length to cut back to; -1 when it cannot be read, and then nothing is cut.
    const off_t had = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    const int e = WriteAllTo(fd, bytes);
    // Only a regular file is cut back, since a device has no length to restore. The caller gets
    // the error of the write, whatever the clean-up meets.
    if (e != 0) {
        // The file ends where it ended: a reader never meets half a line.
        if (made)
            ::unlink(name.constData());
        else if (had >= 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, had) != 0)
            qWarning("a failed append could not be taken back: %s", QFile::encodeName(path).constData());
    }
    ::close(fd);
    return e ? FileFailure{e, QStringLiteral("write"), path} : FileFailure{};
}

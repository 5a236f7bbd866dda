/*
 * Produces genuine write failures for tests. Both classes first try to mount a small tmpfs, and
 * without it fall back to a file size limit or to folder rights. mounted_ records which way was
 * taken and decides the teardown, while error_ picks the message words. In ReadOnlyFolder the
 * files must go in before lock(), since nothing can be added afterwards.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray Name(const QString& path)
{
    return QFile::encodeName(path);
}

// Root that may not mount, as in many containers, also gets false and so takes the caller's
// fallback.
bool MountSmallDisk(const QString& at, const char* options)
{
    return ::geteuid() == 0 && ::mount("tmpfs", Name(at).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
}

// Writes until the disk refuses: its last block taken.
void Fill(const QString& folder)
{
    // The file is opened without truncation, so a second call rewrites an existing filler from its
    // start and then grows it.
    const int fd = ::open(Name(folder + QStringLiteral("/.filler")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last part block too.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

} // namespace

FullDisk::FullDisk(bool filled)
{
    QTemporaryDir dir;
    // dir only supplies a fresh folder and goes at the end of this constructor; the destructor
    // removes the folder instead.
    dir.setAutoRemove(false);
    base_ = dir.path();
    if (MountSmallDisk(base_, "size=16m,mode=0777")) {
        mounted_ = true;
        error_ = ENOSPC;
        // A subfolder, so that the filler in base_ does not show among the test's files.
        path_ = base_ + QStringLiteral("/full");
        QDir().mkpath(path_);
        if (filled)
            fill();
    } else {
        error_ = EFBIG;
        path_ = base_ + QStringLiteral("/full");
        QDir().mkpath(path_);
    }
}

FullDisk::~FullDisk()
{
    // The mount goes first, detached even while a file on it is open, so that the folder under it
    // can then be removed.
    if (mounted_)
        ::umount2(Name(base_).constData(), MNT_DETACH);
    QDir(base_).removeRecursively();
}

void FullDisk::fill()
{
    filled_ = true;
    if (mounted_)
        Fill(base_);
}

void FullDisk::put(const QString& name, const QByteArray& bytes)
{
    // The filler gives up its room for the new file and is written again only after close(), which
    // flushes what QFile still buffers.
    if (mounted_)
        QFile::remove(base_ + QStringLiteral("/.filler"));
    QFile f(QDir(path_).filePath(name));
    QDir().mkpath(QFileInfo(f.fileName()).absolutePath());
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    f.close();
    if (mounted_ && filled_)
        Fill(base_);
}

QString FullDisk::causeWords() const
{
    return error_ == ENOSPC ? QStringLiteral("디스크가 가득 찼습니다") : QStringLiteral("허락된 크기를 넘었습니다");
}

FullDisk::Scope::Scope(const FullDisk& disk)
{
    if (disk.mounted_)
        return;
    // Every file of the process may grow no further than one byte while the scope lives.
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit drops; the hard one stays, so a process without root can raise it back.
    // With SIGXFSZ at its default, a write past the limit would end the process instead of failing
    // with EFBIG.
    rlimit one = old_;
    one.rlim_cur = 1;
    limited_ = ::setrlimit(RLIMIT_FSIZE, &one) == 0;
}

FullDisk::Scope::~Scope()
{
    if (limited_)
        ::setrlimit(RLIMIT_FSIZE, &old_);
    if (oldSignal_ != nullptr)
        std::signal(SIGXFSZ, oldSignal_);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : path_(path)
{
    QDir().mkpath(path_);
    mounted_ = MountSmallDisk(path_, "size=8m,mode=0777");
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted_)
        ::umount2(Name(path_).constData(), MNT_DETACH);
    else if (locked_)
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ReadOnlyFolder::put(const QString& from, const QString& name)
{
    QFile::copy(from, QDir(path_).filePath(name));
}

bool ReadOnlyFolder::lock()
{
    if (mounted_) {
        // A remount sets the flags anew, so nosuid and nodev are named again.
        if (::mount("tmpfs", Name(path_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
            why_ = QStringLiteral("remount read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        error_ = EROFS;
    } else {
        if (::geteuid() == 0) {
            why_ = QStringLiteral("root without a mount: a folder's rights do not stop root");
            return false;
        }
        // Reading and entering stay allowed, but no entry can be created or removed.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
        error_ = EACCES;
    }
    locked_ = true;
    return true;
}

QString ReadOnlyFolder::causeWords() const
{
    return error_ == EROFS ? QStringLiteral("읽기 전용 디스크라 쓸 수 없습니다") : QStringLiteral("폴더에 쓸 권한이 없습니다");
}

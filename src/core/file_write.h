#pragma once
// Files the terminal writes (receipt copies, the printer file, logs, notes) and the words that tell
// why one could not be written. A failure carries the system's own error number, so the cashier
// reads the real cause (a full disk, a folder without the right to write, a read-only disk) and
// not a guess; and it leaves nothing half done: a file written whole is put in place only once it
// is whole and on disk, and a line appended is taken back when it did not go whole.
#include "core/pos_error.h"

#include <QByteArrayView>
#include <QString>

// What a file step failed on: the system's error number (errno), the step and the path. No error
// number: it worked.
struct FileFailure {
    int error = 0;
    QString step;   // "folder", "open", "write", "sync", "rename"
    QString path;
    explicit operator bool() const { return error != 0; }
    // The cause in the cashier's words with the path it concerns.
    QString cause() const;
    // For the log: "write /x/y.txt: No space left on device (errno 28)".
    QString detail() const;
};

// The cause of a system error number for a path, in Korean: a full disk names the folder and the
// room left; a refused write names the folder or file that lacks the right.
QString FileErrorCause(int error, const QString& path);

// The error number a file or folder step would meet at path, found from the file system itself
// (the folder's and the file's rights, a read-only disk, the room left): for a failure whose own
// number was not kept (a database engine's). 0 when nothing is wrong there.
int FileTroubleAt(const QString& path);

// Free bytes for this user on the disk that holds path; -1 when it cannot be told.
qint64 FreeBytesAt(const QString& path);

// The error number of a VB-style file error for the message boxes' "오류번호": 61 a full disk,
// 70 no right to write, 76 a path not found, 75 any other file or folder failure.
long FileErrorNumber(int error);

// A failed file step raised to a caller: a PosError whose description is the log's detail and
// whose failure gives the cashier's cause.
class FileError : public PosError {
public:
    explicit FileError(const FileFailure& f) : FileError(FileErrorNumber(f.error), f.detail(), f) {}
    // A device's own number and words (a printer port that is a file), with the file's cause.
    FileError(long number, const QString& description, const FileFailure& f)
        : PosError(number, description, Device), failure_(f)
    {
        setCause(f.cause());
    }
    const FileFailure& failure() const { return failure_; }

private:
    FileFailure failure_;
};

// The whole of path: written beside it (QSaveFile) and put in its place only when whole and synced
// to disk. On a failure what was there stays as it was, and where nothing was nothing is left.
// The folder is made when missing.
FileFailure WriteFileWhole(const QString& path, QByteArrayView bytes);

// Appends bytes to path, made when missing (with its folder). A failed append is cut back to the
// length the file had, and a file this call made is removed again: never a half line, never an
// empty file.
FileFailure AppendToFile(const QString& path, QByteArrayView bytes);

// Writes all of bytes to an open descriptor; 0, or the errno of the write that failed.
int WriteAllTo(int fd, QByteArrayView bytes);

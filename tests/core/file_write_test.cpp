// The terminal's files on a disk that takes no more bytes and in a folder it may not write: a whole
// file is put in place only when whole, an appended line goes in whole or not at all, and the
// failure carries the system's own error number and the cause the cashier reads.
#include "core/file_write.h"

#include "support/full_disk.h"
#include "support/read_all.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>

namespace {

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(FileWrite, AFullDiskLeavesWhatWasThereAndNothingHalfWritten)
{
    FullDisk full;
    const QByteArray good = "good copy\r\n";
    full.put(QStringLiteral("kept.txt"), good);
    full.put(QStringLiteral("log.txt"), good);
    const QString kept = QDir(full.path()).filePath(QStringLiteral("kept.txt"));
    const QString fresh = QDir(full.path()).filePath(QStringLiteral("new/fresh.txt"));
    const QString log = QDir(full.path()).filePath(QStringLiteral("log.txt"));
    const QString newLog = QDir(full.path()).filePath(QStringLiteral("new-log.txt"));
    const QByteArray bytes(20000, 'r');   // more than a block

    struct Case {
        const char* name;
        QString path;
        bool append;
        QByteArray after;   // the file's bytes after the failure; null: no file
    };
    const Case cases[] = {
        {"a whole file replaced", kept, false, good},
        {"a whole file made", fresh, false, QByteArray()},
        {"a line appended", log, true, good},
        {"a line that would make the file", newLog, true, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFailure f;
        {
            FullDisk::Scope limit(full);
            f = c.append ? AppendToFile(c.path, bytes) : WriteFileWhole(c.path, bytes);
        }
        EXPECT_EQ(f.error, full.error()) << f.detail().toStdString();
        EXPECT_EQ(f.path, c.path);
        EXPECT_TRUE(f.cause().contains(full.causeWords())) << f.cause().toStdString();
        if (c.after.isNull()) {
            EXPECT_FALSE(QFile::exists(c.path));
        } else {
            EXPECT_EQ(ReadAll(c.path), c.after);
        }
        // No file beside them either (a temporary copy, an empty start).
        QStringList want{QStringLiteral("kept.txt"), QStringLiteral("log.txt")};
        EXPECT_EQ(FilesIn(full.path()), want);
        EXPECT_EQ(FilesIn(QFileInfo(fresh).absolutePath()), QStringList());
    }
    // The same writes go in whole where there is room.
    QTemporaryDir room;
    EXPECT_FALSE(WriteFileWhole(room.filePath(QStringLiteral("a/b.txt")), bytes));
    EXPECT_EQ(ReadAll(room.filePath(QStringLiteral("a/b.txt"))), bytes);
    EXPECT_FALSE(AppendToFile(room.filePath(QStringLiteral("a/b.txt")), good));
    EXPECT_EQ(ReadAll(room.filePath(QStringLiteral("a/b.txt"))), bytes + good);
}

TEST(FileWrite, AFolderWithoutTheRightToWriteIsNamed)
{
    QTemporaryDir dir;
    ReadOnlyFolder folder(dir.filePath(QStringLiteral("data")));
    if (!folder.lock()) {
        std::cout << "no read-only folder here: " << folder.why().toStdString() << std::endl;
        GTEST_SKIP();
    }
    const QString data = dir.filePath(QStringLiteral("data"));
    for (const QString& path : {QDir(data).filePath(QStringLiteral("new.txt")), QDir(data).filePath(QStringLiteral("Pos/3/Log.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        for (const bool append : {false, true}) {
            const FileFailure f = append ? AppendToFile(path, "x") : WriteFileWhole(path, "x");
            EXPECT_EQ(f.error, folder.error()) << f.detail().toStdString();
            // The folder that refused, by its name; never a guess at the disk's room.
            EXPECT_TRUE(f.cause().contains(folder.causeWords())) << f.cause().toStdString();
            EXPECT_TRUE(f.cause().contains(QDir::toNativeSeparators(data))) << f.cause().toStdString();
            EXPECT_FALSE(f.cause().contains(QStringLiteral("공간"))) << f.cause().toStdString();
        }
    }
    // What the file system says of a file to be made there (a database's, whose folder is not made
    // for it), without writing anything.
    EXPECT_EQ(FileTroubleAt(QDir(data).filePath(QStringLiteral("new.txt"))), folder.error());
    EXPECT_EQ(FileTroubleAt(QDir(data).filePath(QStringLiteral("Pos/3/Log.txt"))), ENOENT);
    EXPECT_EQ(FileErrorNumber(folder.error()), 70);
    EXPECT_EQ(FileErrorNumber(ENOSPC), 61);
}

} // namespace

#include "support/schema_template.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

struct Templates {
    std::unique_ptr<QTemporaryDir> dir;
    QHash<QString, QString> files;   // kind -> kept file
};

Templates& Kept()
{
    static Templates t;
    return t;
}

// The tests' runner names a folder where the kept databases outlive their process: every entry of
// one build then starts from the copy the first made, not from ninety tables of its own. A copy
// belongs to the test program that made it, as built (its name, time and size).
QString ProgramStamp()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return QStringLiteral("%1-%2-%3-").arg(exe.fileName()).arg(exe.lastModified().toMSecsSinceEpoch()).arg(exe.size());
}

QString SharedFile(const QString& kind)
{
    const QString dir = qEnvironmentVariable("ZEVPOS_TEST_SCHEMA_DIR");
    if (dir.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(kind.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
    return QDir(dir).filePath(ProgramStamp() + QString::fromLatin1(key) + QStringLiteral(".sqlite"));
}

// Copies of an earlier build of this program are dropped when a new one is kept.
void DropOlderBuilds(QDir dir)
{
    const QString stamp = ProgramStamp();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u'-';
    for (const QString& name : dir.entryList({program + u'*'}, QDir::Files))
        if (!name.startsWith(stamp))
            dir.remove(name);
}

} // namespace

bool CopySchemaTemplate(const QString& kind, const QString& path)
{
    Templates& t = Kept();
    if (!t.files.contains(kind)) {
        const QString shared = SharedFile(kind);
        if (shared.isEmpty() || !QFileInfo::exists(shared))
            return false;
        t.files.insert(kind, shared);
    }
    return QFile::copy(t.files.value(kind), path);
}

void KeepSchemaTemplate(const QString& kind, Connection& conn)
{
    Templates& t = Kept();
    if (t.files.contains(kind) || conn.engine() != DbEngine::SQLite)
        return;
    QString file;
    QString made;
    if (const QString shared = SharedFile(kind); !shared.isEmpty()) {
        QDir dir = QFileInfo(shared).dir();
        dir.mkpath(QStringLiteral("."));
        DropOlderBuilds(dir);
        file = shared;
        // Made under a name of its own and renamed whole: a program starting beside this one never
        // copies half a file.
        made = QStringLiteral("%1.%2.tmp").arg(shared).arg(QCoreApplication::applicationPid());
    } else {
        if (!t.dir)
            t.dir = std::make_unique<QTemporaryDir>();
        file = t.dir->filePath(QStringLiteral("%1.sqlite").arg(t.files.size()));
        made = file;
    }
    // Written by SQLite itself: this process must not open and close the live file (closing any
    // handle on it drops the process's locks on it, and other processes could then reset its log).
    try {
        QFile::remove(made);
        conn.execute(QStringLiteral("VACUUM INTO ?"), {made});
        if (made != file && std::rename(QFile::encodeName(made).constData(), QFile::encodeName(file).constData()) != 0) {
            QFile::remove(made);
            return;
        }
        t.files.insert(kind, file);
    } catch (const PosError&) {
        // Every later test then makes its own tables.
    }
}

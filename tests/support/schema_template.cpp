#include "support/schema_template.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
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

} // namespace

bool CopySchemaTemplate(const QString& kind, const QString& path)
{
    const QString file = Kept().files.value(kind);
    return !file.isEmpty() && QFile::copy(file, path);
}

void KeepSchemaTemplate(const QString& kind, Connection& conn)
{
    Templates& t = Kept();
    if (t.files.contains(kind) || conn.engine() != DbEngine::SQLite)
        return;
    if (!t.dir)
        t.dir = std::make_unique<QTemporaryDir>();
    const QString file = t.dir->filePath(QStringLiteral("%1.sqlite").arg(t.files.size()));
    // Written by SQLite itself: this process must not open and close the live file (closing any
    // handle on it drops the process's locks on it, and other processes could then reset its log).
    try {
        conn.execute(QStringLiteral("VACUUM INTO ?"), {file});
        t.files.insert(kind, file);
    } catch (const PosError&) {
        // Every later test then makes its own tables.
    }
}

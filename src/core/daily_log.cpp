/*
 * Appends comma-separated lines in code page 949 to one log file per day, in a folder per register
 * number. WriteLogLine does the work for both entry points: WriteLog obeys the giSetLog setting
 * and reports a failure through TellFileUnwritten, while WriteLogAlways ignores the setting and
 * only returns the failure's text. The folder is worked out again for each line.
 */
#include "core/daily_log.h"

#include "core/cp949.h"
#include "core/failure_note.h"
#include "core/file_write.h"
#include "core/paths.h"
#include "core/services.h"
#include "core/session.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

namespace {
QString g_sharedRoot;
bool g_sharedRootSet = false;
} // namespace

QString SharedLogRoot()
{
    return g_sharedRootSet ? g_sharedRoot : qEnvironmentVariable("ZEVPOS_SHARED_LOG_DIR");
}

void SetSharedLogRoot(const QString& dir)
{
    g_sharedRoot = dir;
    // An empty dir withdraws the override, and the environment variable counts again.
    g_sharedRootSet = !dir.isEmpty();
}

QString LogFolder()
{
    const QString shared = SharedLogRoot();
    // A shared folder that is missing or empty lists no entries, so the log then goes under
    // DataDir; a single hidden entry is enough to use it.
    const bool useShared =
        !shared.isEmpty() && !QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    const QString root = useShared ? shared : DataDir();
    return QDir(root).filePath(QStringLiteral("Pos/%1").arg(PosSettings.giSetPosNo));
}

QString WriteLog(int16_t code, const QString& text)
{
    if (PosSettings.giSetLog != 1)
        return QString();
    const FileFailure f = WriteLogLine(code, text);
    if (!f)
        return QString();
    TellFileUnwritten(QStringLiteral("로그 파일"), f);
    return f.detail();
}

QString WriteLogAlways(int16_t code, const QString& text)
{
    const FileFailure f = WriteLogLine(code, text);
    return f ? f.detail() : QString();
}

FileFailure WriteLogLine(int16_t code, const QString& text)
{
    // The clock is read once, so the file name and the line's date and time agree even at
    // midnight.
    const QDateTime now = platform::Now();
    const QString folder = LogFolder();
    const QString path =
        QDir(folder).filePath(QStringLiteral("Log%1.txt").arg(now.date().toString(QStringLiteral("yyyyMMdd"))));
    // The text goes last and unquoted: commas inside it do not shift the five fields before it.
    const QString line = QStringList{now.date().toString(QStringLiteral("yyyyMMdd")),
                                     now.time().toString(QStringLiteral("HHmmss")),
                                     QString::number(PosSettings.giSetPosNo),
                                     LoginUser.LogPsnKey.toString(),
                                     QString::number(code),
                                     text}
                             .join(u',') +
                         QStringLiteral("\r\n");
    // A line goes in whole or not at all: the next reader never meets half of one.
    const FileFailure f = AppendToFile(path, ToCp949(line));
    if (f)
        qWarning().noquote() << "daily log:" << f.detail();
    else
        TellFileWritten(QStringLiteral("로그 파일"));
    return f;
}

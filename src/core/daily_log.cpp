#include "core/daily_log.h"

#include "core/cp949.h"
#include "core/paths.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/services.h"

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
    g_sharedRootSet = !dir.isEmpty();
}

QString LogFolder()
{
    const QString shared = SharedLogRoot();
    const bool useShared =
        !shared.isEmpty() && !QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    const QString root = useShared ? shared : DataDir();
    return QDir(root).filePath(QStringLiteral("Pos/%1").arg(PosSettings.giSetPosNo));
}

QString WriteLog(int16_t code, const QString& text)
{
    if (PosSettings.giSetLog != 1)
        return QString();
    return WriteLogAlways(code, text);
}

QString WriteLogAlways(int16_t code, const QString& text)
{
    const QDateTime now = platform::Now();
    const QString folder = LogFolder();
    const QString path =
        QDir(folder).filePath(QStringLiteral("Log%1.txt").arg(now.date().toString(QStringLiteral("yyyyMMdd"))));
    const QString line = QStringList{now.date().toString(QStringLiteral("yyyyMMdd")),
                                     now.time().toString(QStringLiteral("HHmmss")),
                                     QString::number(PosSettings.giSetPosNo),
                                     LoginUser.LogPsnKey.toString(),
                                     QString::number(code),
                                     text}
                             .join(u',') +
                         QStringLiteral("\r\n");

    QString error;
    QFile file(path);
    if (!QDir().mkpath(folder))
        error = QStringLiteral("로그 폴더를 만들 수 없습니다: ") + folder;
    else if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        error = QStringLiteral("로그 파일을 열 수 없습니다: ") + path + QStringLiteral(" (") + file.errorString() + u')';
    else {
        const QByteArray bytes = ToCp949(line);
        if (file.write(bytes) != bytes.size() || !file.flush())
            error = QStringLiteral("로그 파일에 쓸 수 없습니다: ") + path + QStringLiteral(" (") + file.errorString() + u')';
        file.close();
    }
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return error;
}

#include "core/program_start.h"

#include "core/host_lookup.h"
#include "core/paths.h"
#include "core/pos_error.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/values.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace {

// Any stored text that is not a number (or not one money can hold) counts as 0.
Currency StoredNumber(const QString& key)
{
    try {
        return CurNz(QVariant(GetSetting(key)));
    } catch (const PosError&) {
        return Currency();
    }
}

} // namespace

QString UpdaterPath()
{
    return QDir(DataDir()).filePath(QString::fromUtf16(kUpdaterFileName));
}

void Main(const ShowLoginWindow& showLogin)
{
    if (StoredNumber(QStringLiteral("giSetAutoUpdate")) == Currency::fromInt(1)) {
        QString host = QString::fromUtf16(kUpdateHost);
        if (ResolveHost(host) != QString::fromUtf16(kNoDnsEntry)) {
            const QString updater = UpdaterPath();
            if (!QFileInfo(updater).isFile()) {
                platform::MsgBox(QStringLiteral("AutoUpdate.exe 파일을 찾을수없습니다."), platform::vbCritical,
                                 QStringLiteral("확인요망!!"));
                platform::EndProgram();
            }
            const bool handOver = StoredNumber(QStringLiteral("giSetUpdater")).isZero();
            // A flag that cannot be stored throws before the updater starts: it would otherwise
            // be started again at every start.
            SaveSetting(QStringLiteral("giSetUpdater"), handOver ? QStringLiteral("1") : QStringLiteral("0"));
            if (handOver) {
                platform::program().startProgram(updater, {});
                platform::EndProgram();
            }
        }
    }
    if (showLogin)
        showLogin();
}

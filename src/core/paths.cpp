#include "core/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString g_configDir;
QString g_dataDir;

QString fromEnvOr(const char* var, QStandardPaths::StandardLocation loc)
{
    QString v = qEnvironmentVariable(var);
    if (!v.isEmpty())
        return v;
    return QStandardPaths::writableLocation(loc) + QStringLiteral("/ZevVelda");
}
} // namespace

QString ConfigDir()
{
    return g_configDir.isEmpty() ? fromEnvOr("ZEVPOS_CONFIG_DIR", QStandardPaths::GenericConfigLocation) : g_configDir;
}

QString DataDir()
{
    return g_dataDir.isEmpty() ? fromEnvOr("ZEVPOS_DATA_DIR", QStandardPaths::GenericDataLocation) : g_dataDir;
}

void SetConfigDir(const QString& dir) { g_configDir = dir; }
void SetDataDir(const QString& dir) { g_dataDir = dir; }

void ApplyPathOptions(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](const QString& opt, QString* out) {
            if (a == opt && i + 1 < args.size()) {
                *out = args[++i];
                return true;
            }
            if (a.startsWith(opt + u'=')) {
                *out = a.mid(opt.size() + 1);
                return true;
            }
            return false;
        };
        QString v;
        if (value(QStringLiteral("--config-dir"), &v))
            SetConfigDir(QDir(v).absolutePath());
        else if (value(QStringLiteral("--data-dir"), &v))
            SetDataDir(QDir(v).absolutePath());
    }
}

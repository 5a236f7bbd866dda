/*
 * Finds the settings and data folders: a folder set in the process wins, then the environment
 * variable, then the user's standard folder with a subfolder added. ApplyPathOptions feeds the
 * setters, so it must run before the folders are first used. The mutex guards only the kept
 * lookups, not the two set folders.
 */
#include "core/paths.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {
QString g_configDir;
QString g_dataDir;

QString fromEnvOr(const char* var, QStandardPaths::StandardLocation loc)
{
    // Asked on every settings read: the answer is kept while the variables it comes from stay as
    // they were (tests move them).
    std::string key;
    for (const char* name : {var, "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* v = std::getenv(name);
        // The \x01 tells an unset variable from an empty one, and the NUL after each value keeps
        // neighbouring values from running together.
        key += v ? v : "\x01";
        key += '\0';
    }
    key += QStandardPaths::isTestModeEnabled() ? '1' : '0';
    static std::mutex m;
    static std::map<int, std::pair<std::string, QString>> kept;
    std::lock_guard lock(m);
    auto& [keptKey, value] = kept[int(loc)];
    // An empty value marks a slot not filled yet.
    if (keptKey != key || value.isEmpty()) {
        const QString v = qEnvironmentVariable(var);
        value = !v.isEmpty() ? v : QStandardPaths::writableLocation(loc) + QStringLiteral("/ZevVelda");
        keptKey = key;
    }
    return value;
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
            // Taking the next argument also moves i past it, so a value is not read as an option.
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
        // Made absolute now, so a later change of working directory does not move the folder.
        if (value(QStringLiteral("--config-dir"), &v))
            SetConfigDir(QDir(v).absolutePath());
        else if (value(QStringLiteral("--data-dir"), &v))
            SetDataDir(QDir(v).absolutePath());
    }
}

#pragma once
// Gives one test a settings store folder and a data folder of its own, and puts the previous
// folders back after it.
#include "core/paths.h"
#include "core/settings_store.h"

#include <QTemporaryDir>

class IsolatedDirs {
public:
    IsolatedDirs() : oldConfig_(ConfigDir()), oldData_(DataDir())
    {
        SetConfigDir(dir_.filePath(QStringLiteral("config")));
        SetDataDir(dir_.filePath(QStringLiteral("data")));
    }
    ~IsolatedDirs()
    {
        // Settings handed to the writer land in this test's folder before it goes.
        WaitForSettingsWrites();
        SetConfigDir(oldConfig_);
        SetDataDir(oldData_);
    }
    IsolatedDirs(const IsolatedDirs&) = delete;
    IsolatedDirs& operator=(const IsolatedDirs&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString oldConfig_;
    QString oldData_;
};

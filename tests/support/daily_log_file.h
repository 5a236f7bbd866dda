#pragma once
// The terminal's daily log for one test: logging on, in a data folder of the test's own, read
// back as text for the scripted clock's day.
#include "core/cp949.h"
#include "core/daily_log.h"
#include "core/settings.h"
#include "platform/services.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"

#include <QDir>

class DailyLogFile {
public:
    DailyLogFile() : wasOn_(PosSettings.giSetLog) { PosSettings.giSetLog = 1; }
    ~DailyLogFile() { PosSettings.giSetLog = wasOn_; }
    DailyLogFile(const DailyLogFile&) = delete;
    DailyLogFile& operator=(const DailyLogFile&) = delete;

    QString text() const
    {
        const QString day = platform::Today().toString(QStringLiteral("yyyyMMdd"));
        return FromCp949(ReadAll(QDir(LogFolder()).filePath(QStringLiteral("Log%1.txt").arg(day))));
    }

private:
    IsolatedDirs dirs_;
    int16_t wasOn_;
};

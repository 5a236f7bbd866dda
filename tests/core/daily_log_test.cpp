#include "core/daily_log.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/services.h"
#include "support/full_disk.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"
#include "support/scripted_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class DailyLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearPosSettings();
        ClearLoginUser();
        PosSettings.giSetLog = 1;
        PosSettings.giSetPosNo = 3;
        LoginUser.LogPsnKey = Currency::fromInt(15);
        svc.clock.set(QDateTime(QDate(2021, 7, 7), QTime(9, 5, 7)));
    }
    void TearDown() override
    {
        // A notice left on the event loop is this test's.
        QCoreApplication::processEvents();
        SetSharedLogRoot(QString());
        ClearPosSettings();
        ClearLoginUser();
    }
    QString DayFile(const QString& day) const { return DataDir() + QStringLiteral("/Pos/3/Log") + day + QStringLiteral(".txt"); }

    IsolatedDirs dirs;
    platform::ScriptedServices svc;
};

TEST_F(DailyLog, WritesTheExactLineIntoTheDaysFile)
{
    EXPECT_EQ(WriteLog(12, QString()), QString());
    EXPECT_EQ(ReadAll(DayFile(QStringLiteral("20210707"))), QByteArray("20210707,090507,3,15,12,\r\n"));

    // The second call of the day appends; the text goes in unchanged, commas and Hangul included.
    svc.clock.set(QDateTime(QDate(2021, 7, 7), QTime(18, 0, 59)));
    LoginUser.LogPsnKey = Currency::fromRaw(123456);  // 12.3456
    EXPECT_EQ(WriteLog(13, QStringLiteral("마감,재출력")), QString());
    EXPECT_EQ(ReadAll(DayFile(QStringLiteral("20210707"))),
              QByteArray("20210707,090507,3,15,12,\r\n20210707,180059,3,12.3456,13,") + ToCp949(QStringLiteral("마감,재출력")) +
                  QByteArray("\r\n"));
}

TEST_F(DailyLog, JustAfterMidnightStartsANewFile)
{
    svc.clock.set(QDateTime(QDate(2021, 7, 7), QTime(23, 59, 59)));
    WriteLog(12, QString());
    svc.clock.set(QDateTime(QDate(2021, 7, 8), QTime(0, 0, 1)));
    WriteLog(12, QString());
    EXPECT_EQ(ReadAll(DayFile(QStringLiteral("20210707"))), QByteArray("20210707,235959,3,15,12,\r\n"));
    EXPECT_EQ(ReadAll(DayFile(QStringLiteral("20210708"))), QByteArray("20210708,000001,3,15,12,\r\n"));
}

TEST_F(DailyLog, LoggingOffWritesNothingAndCreatesNoFolder)
{
    for (int16_t off : {0, 2, -1}) {
        PosSettings.giSetLog = off;
        EXPECT_EQ(WriteLog(12, QStringLiteral("x")), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("/Pos")));
}

TEST_F(DailyLog, SharedFolderIsUsedOnlyWhenItHoldsSomething)
{
    const QString shared = dirs.filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    SetSharedLogRoot(shared);
    WriteLog(12, QString());  // empty shared folder: the data folder
    EXPECT_TRUE(QFileInfo::exists(DayFile(QStringLiteral("20210707"))));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/Pos")));

    QDir().mkpath(shared + QStringLiteral("/other"));
    PosSettings.giSetPosNo = 4;
    WriteLog(12, QString());
    EXPECT_EQ(ReadAll(shared + QStringLiteral("/Pos/4/Log20210707.txt")), QByteArray("20210707,090507,4,15,12,\r\n"));
}

TEST_F(DailyLog, UnwritableLogIsReportedAndTheCallerGoesOn)
{
    // The data folder path is taken by a file: no log folder can be made below it.
    const QString blocker = dirs.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SetDataDir(blocker);
    QString error;
    EXPECT_NO_THROW(error = WriteLog(12, QString()));
    EXPECT_FALSE(error.isEmpty());
}

// The log on a disk that is full for real: a line goes in whole or not at all, and the operator,
// who switched the log on, is told why once (not at every line) until a line goes in again.
TEST_F(DailyLog, AFullDiskKeepsWholeLinesAndTheOperatorIsToldWhyOnce)
{
    FullDisk full;
    const QString day = QStringLiteral("Pos/3/Log20210707.txt");
    full.put(day, QByteArray("20210707,090000,3,15,12,\r\n"));
    const QString dataDir = DataDir();
    SetDataDir(full.path());
    const QByteArray before = ReadAll(QDir(full.path()).filePath(day));
    const QString longText(3000, u'가');   // more than the last block's room
    for (int round = 0; round < 2; ++round) {
        svc.msg.boxes.clear();
        {
            FullDisk::Scope limit(full);
            for (int n = 0; n < 3; ++n)
                EXPECT_FALSE(WriteLog(12, longText).isEmpty());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(ReadAll(QDir(full.path()).filePath(day)), before);
        ASSERT_EQ(svc.msg.boxes.size(), 1u) << "round " << round;
        EXPECT_TRUE(svc.msg.boxes[0].text.contains(full.causeWords())) << svc.msg.boxes[0].text.toStdString();
        // A line that goes in (elsewhere) ends the silence: the next failure is told again.
        SetDataDir(dataDir);
        EXPECT_EQ(WriteLog(12, QString()), QString());
        SetDataDir(full.path());
    }
    SetDataDir(dataDir);
}

} // namespace

#include "core/settings_store.h"

#include "core/pos_error.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace {

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(SettingsStore, LivesInTheConfigFolderUnderApplicationAndSection)
{
    IsolatedDirs dirs;
    EXPECT_EQ(SettingsFilePath(), ConfigDir() + QStringLiteral("/ZevVelda.ini"));
    SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("3"));
    const QByteArray ini = ReadAll(SettingsFilePath());
    EXPECT_TRUE(ini.contains("[ZevPosSet]")) << ini.constData();
    EXPECT_TRUE(ini.contains("giSetPosNo=3")) << ini.constData();
    EXPECT_EQ(GetSetting(QStringLiteral("giSetPosNo")), QStringLiteral("3"));
}

TEST(SettingsStore, AbsentKeyReadsEmpty)
{
    IsolatedDirs dirs;
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetScan")), QString());
    SettingsStore store;
    EXPECT_FALSE(store.contains(QStringLiteral("gsSetScan")));
}

TEST(SettingsStore, KeysAndSectionAreCaseBlindAndKeepTheStoredSpelling)
{
    IsolatedDirs dirs;
    WriteAll(SettingsFilePath(), "[zevposset]\ngiSetinterval=70\n");
    EXPECT_EQ(GetSetting(QStringLiteral("giSetInterVal")), QStringLiteral("70"));
    EXPECT_EQ(GetSetting(QStringLiteral("GISETINTERVAL")), QStringLiteral("70"));

    SaveSetting(QStringLiteral("giSetInterVal"), QStringLiteral("80"));
    const QByteArray ini = ReadAll(SettingsFilePath());
    EXPECT_TRUE(ini.contains("[zevposset]")) << ini.constData();
    EXPECT_TRUE(ini.contains("giSetinterval=80")) << ini.constData();
    EXPECT_FALSE(ini.contains("giSetInterVal")) << ini.constData();
    EXPECT_FALSE(ini.contains("[ZevPosSet]")) << ini.constData();
}

TEST(SettingsStore, TextValuesSurviveAsWritten)
{
    IsolatedDirs dirs;
    const QString values[] = {QStringLiteral("9600,N,8,1"), QStringLiteral("  padded  "), QStringLiteral("똠방각하 123"),
                              QStringLiteral("a=b;c"), QStringLiteral("\"quoted\""), QString()};
    for (const QString& v : values) {
        SaveSetting(QStringLiteral("k"), v);
        EXPECT_EQ(GetSetting(QStringLiteral("k")), v);
    }
}

TEST(SettingsStore, HandTypedListValueReadsAsOneText)
{
    IsolatedDirs dirs;
    WriteAll(SettingsFilePath(), "[ZevPosSet]\ngsSetScan=9600,N,8,1\n");
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetScan")), QStringLiteral("9600,N,8,1"));
}

TEST(SettingsStore, ReadsFollowEveryChangeOfTheFile)
{
    // What was read is kept between reads; each way the file can change shows at the next read,
    // coming at once. (A rewrite in place that keeps the file's length within one tick of the
    // file clock is not seen by the settings library itself: those rewrites change the length.)
    IsolatedDirs dirs;
    const QString path = SettingsFilePath();
    const QString key = QStringLiteral("goSetBFChtNo");
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
        bool sameLength;
    };
    const Case cases[] = {
        {"through the store", [&](const QString& v) { SaveSetting(key, v); }, true},
        {"by another settings object", [&](const QString& v) {
             QSettings other(path, QSettings::IniFormat);
             other.setValue(QStringLiteral("ZevPosSet/goSetBFChtNo"), v);
         }, true},
        {"rewritten in place", [&](const QString& v) {
             WriteAll(path, "[ZevPosSet]\ngoSetBFChtNo=" + v.toLatin1() + "\n");
         }, false},
    };
    int n = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            const QString v = c.sameLength ? QString::number(++n) : QString(i + 1, QChar(u'7'));
            c.write(v);
            EXPECT_EQ(GetSetting(key), v);
            EXPECT_EQ(GetSetting(QStringLiteral("GOSETBFCHTNO")), v);
        }
    }
    QFile::remove(path);
    EXPECT_EQ(GetSetting(key), QString());
}

TEST(SettingsStore, UnwritableStoreIsReportedNotIgnored)
{
    IsolatedDirs dirs;
    // The config folder path is taken by a file: nothing can be written below it.
    WriteAll(dirs.filePath(QStringLiteral("blocker")), "x");
    SetConfigDir(dirs.filePath(QStringLiteral("blocker")));
    EXPECT_THROW(SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("1")), PosError);
}

} // namespace

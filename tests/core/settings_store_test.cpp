#include "core/settings_store.h"

#include "core/pos_error.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"

#include <QFile>
#include <QFileInfo>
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

TEST(SettingsStore, OneStoreKeepsTheSpellingItWroteFirstAndSeesOtherWritersAfterSync)
{
    IsolatedDirs dirs;
    WriteAll(SettingsFilePath(), "[ZevPosSet]\ngiSetPosNo=1\n");
    SettingsStore store;
    EXPECT_EQ(store.value(QStringLiteral("GISETPOSNO")), QStringLiteral("1"));
    // A key new to the file, written twice in two spellings by one store: one key, the first
    // spelling, the last value.
    store.setValue(QStringLiteral("gsNewKey"), QStringLiteral("a"));
    store.setValue(QStringLiteral("GSNEWKEY"), QStringLiteral("b"));
    EXPECT_EQ(store.value(QStringLiteral("gsnewkey")), QStringLiteral("b"));
    EXPECT_EQ(store.keys(), (QStringList{QStringLiteral("giSetPosNo"), QStringLiteral("gsNewKey")}));
    // Another writer (another store, as another program would) adds a key; this store sees it
    // after its sync, in any spelling.
    SaveSetting(QStringLiteral("giOther"), QStringLiteral("7"));
    ASSERT_TRUE(store.sync());
    EXPECT_EQ(store.value(QStringLiteral("GIOTHER")), QStringLiteral("7"));
    store.setValue(QStringLiteral("giother"), QStringLiteral("8"));
    ASSERT_TRUE(store.sync());
    const QByteArray ini = ReadAll(SettingsFilePath());
    EXPECT_TRUE(ini.contains("giOther=8")) << ini.constData();
    EXPECT_TRUE(ini.contains("gsNewKey=b")) << ini.constData();
    EXPECT_FALSE(ini.contains("giother")) << ini.constData();
    EXPECT_FALSE(ini.contains("GSNEWKEY")) << ini.constData();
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

TEST(SettingsStore, UnwritableStoreIsReportedNotIgnored)
{
    IsolatedDirs dirs;
    // The config folder path is taken by a file: nothing can be written below it.
    WriteAll(dirs.filePath(QStringLiteral("blocker")), "x");
    SetConfigDir(dirs.filePath(QStringLiteral("blocker")));
    EXPECT_THROW(SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("1")), PosError);
}

} // namespace

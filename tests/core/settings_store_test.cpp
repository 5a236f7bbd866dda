#include "core/settings_store.h"

#include "core/pos_error.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Writing one key rewrites the file: a value typed by hand with commas keeps its text there rather
// than coming back as a list ("9600, N, 8, 1"), in this section and in any other.
TEST(SettingsStore, HandTypedListValueKeepsItsTextWhenAnotherKeyIsWritten)
{
    IsolatedDirs dirs;
    const QString path = SettingsFilePath();
    WriteAll(path, "[Other]\nports=1,2\n[ZevPosSet]\ngsSetScan=9600,N,8,1\n");
    SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("3"));
    const QByteArray file = ReadAll(path);
    EXPECT_FALSE(file.contains(", ")) << file.constData();
    EXPECT_TRUE(file.contains("9600,N,8,1")) << file.constData();
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetScan")), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetPosNo")), QStringLiteral("3"));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Other/ports")).toString(), QStringLiteral("1,2"));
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

    // The folder itself taken away and made again, or moved aside for another: still followed.
    const QString dir = QFileInfo(path).absolutePath();
    WriteAll(path, "[ZevPosSet]\ngoSetBFChtNo=1\n");
    EXPECT_EQ(GetSetting(key), QStringLiteral("1"));
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteAll(path, "[ZevPosSet]\ngoSetBFChtNo=22\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetSetting(key), QStringLiteral("22"));
    ASSERT_TRUE(QDir().rename(dir, dir + QStringLiteral(".old")));
    ASSERT_TRUE(QDir().mkpath(dir));
    WriteAll(path, "[ZevPosSet]\ngoSetBFChtNo=333\n");
    EXPECT_EQ(GetSetting(key), QStringLiteral("333"));
    WriteAll(dir + QStringLiteral(".old/ZevVelda.ini"), "[ZevPosSet]\ngoSetBFChtNo=4444\n");
    WriteAll(path, "[ZevPosSet]\ngoSetBFChtNo=55555\n");
    EXPECT_EQ(GetSetting(key), QStringLiteral("55555"));
}

// A file the store cannot read back exactly is never rewritten, neither by a save nor by the writer
// beside the cashier; the store says which line and why. The same lines written as the store
// writes them are accepted.
TEST(SettingsStore, AFileThatDoesNotReadBackExactlyIsNeverRewritten)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int line;   // 0: the file reads back exactly and takes the write
    } cases[] = {
        {"a line without =", "[ZevPosSet]\ngiSetPosNo=7\nstray text\n", 3},
        {"a comment", "[ZevPosSet]\n; the till by the door\ngiSetPosNo=7\n", 2},
        {"bytes that are not UTF-8", "[ZevPosSet]\ngsSetDanId=caf\xe9\n", 2},
        {"an unquoted value cut at ;", "[ZevPosSet]\ngsSetScan=9600;N\n", 2},
        {"an escape the reader drops", "[ZevPosSet]\ngsSetPrnPort=C:\\ZEV\\LPT\n", 2},
        {"a key given twice", "[ZevPosSet]\ngiSetPosNo=7\ngiSetPosNo=8\n", 3},
        {"a section line with more", "[ZevPosSet] old\ngiSetPosNo=7\n", 1},
        {"quoted and escaped as written", "[ZevPosSet]\ngsSetScan=\"9600;N\"\ngsSetPrnPort=C:\\\\ZEV\nk=\" pad \"\n", 0},
        {"plain, Hangul, a typed list", "[ZevPosSet]\r\ngsSetDanId=똠방 1\r\ngsSetScan=9600,N,8,1\r\nk=\"x\"\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IsolatedDirs dirs;
        const QString path = SettingsFilePath();
        WriteAll(path, c.bytes);
        const QString problem = SettingsStore().problem();
        if (c.line == 0) {
            EXPECT_EQ(problem, QString());
            SaveSetting(QStringLiteral("giSetWavEnd"), QStringLiteral("1"));
            EXPECT_NE(ReadAll(path), c.bytes);
            continue;
        }
        EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(path))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QStringLiteral("%1번째 줄: ").arg(c.line))) << problem.toStdString();
        EXPECT_THROW(SaveSetting(QStringLiteral("giSetWavEnd"), QStringLiteral("1")), PosError);
        QString handedError;
        SaveSettingsBeside({{QStringLiteral("giSetWavCard"), QStringLiteral("0")}},
                           [&](const QString& error) { handedError = error; });
        WaitForSettingsWrites();
        QCoreApplication::processEvents();
        EXPECT_EQ(handedError, problem);
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
}

// Every value the store writes reads back identical, read afresh from the file by a store that
// never saw it written; a value the file cannot hold is refused, never written changed.
TEST(SettingsStore, AValueWrittenReadsBackIdentical)
{
    IsolatedDirs dirs;
    const QString values[] = {
        QStringLiteral(";"), QStringLiteral("a;b"), QStringLiteral("\""), QStringLiteral("\"q\""), QStringLiteral("\\"),
        QStringLiteral("C:\\ZEV\\LPT1"), QStringLiteral("x\\x41"), QStringLiteral("똠방각하 123"), QStringLiteral("한글;값=1"),
        QString(), QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("  both  "), QStringLiteral("\r\n\t"),
        QStringLiteral("@Variant(1)"), QStringLiteral("@x"), QStringLiteral("1,2"), QStringLiteral("a, b"),
        QStringLiteral("%20"), QStringLiteral("=="), QStringLiteral("#; [S]"), QString(QChar(0xFFFD)) + QStringLiteral("x"),
        QString(QChar(0xFFFF)), QStringLiteral("\x01") + QStringLiteral("2"), QString::fromUtf8("\xc3\xbf"),
        QString(QChar(u'\0')) + QStringLiteral("z"),
    };
    int n = 0;
    for (const QString& v : values) {
        SCOPED_TRACE(v.toUtf8().toHex().toStdString());
        SaveSetting(QStringLiteral("k"), v);
        // A copy under another name: read from its bytes, not from this process's memory of them.
        const QString copy = QStringLiteral("Copy%1").arg(++n);
        ASSERT_TRUE(QFile::copy(SettingsFilePath(), SettingsFilePath(copy)));
        SettingsStore fresh(copy);
        EXPECT_EQ(fresh.problem(), QString());
        EXPECT_EQ(fresh.value(QStringLiteral("k")), v);
    }
    // Half a surrogate pair has no form in the file: refused, and the file keeps the last value.
    const QByteArray before = ReadAll(SettingsFilePath());
    for (const QString& v : {QString(QChar(0xD800)), QStringLiteral("x") + QChar(0xDC00)}) {
        SettingsStore store;
        store.setValue(QStringLiteral("k"), v);
        EXPECT_FALSE(store.sync());
        EXPECT_TRUE(store.errorText().contains(QStringLiteral("k"))) << store.errorText().toStdString();
        EXPECT_THROW(SaveSetting(QStringLiteral("k"), v), PosError);
    }
    EXPECT_EQ(ReadAll(SettingsFilePath()), before);
}

TEST(SettingsStore, UnwritableStoreIsReportedNotIgnored)
{
    IsolatedDirs dirs;
    // The config folder path is taken by a file: nothing can be written below it.
    WriteAll(dirs.filePath(QStringLiteral("blocker")), "x");
    SetConfigDir(dirs.filePath(QStringLiteral("blocker")));
    EXPECT_THROW(SaveSetting(QStringLiteral("giSetPosNo"), QStringLiteral("1")), PosError);
}

// The file's identity: every write of the store replaces the file by a new one.
ino_t FileId(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(SettingsStore, TheTextAKeyHoldsAlreadyLeavesTheFileAlone)
{
    IsolatedDirs dirs;
    const QString path = SettingsFilePath();
    SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("0"));
    const ino_t written = FileId(path);
    ASSERT_NE(written, ino_t(0));
    SaveSetting(QStringLiteral("GISETWAVCARD"), QStringLiteral("0"));
    EXPECT_EQ(FileId(path), written);

    // Changed meanwhile by someone else: the text is written again.
    WriteAll(path, "[ZevPosSet]\ngiSetWavCard=1\ngiSetWavEnd=1\n");
    const ino_t edited = FileId(path);
    SaveSetting(QStringLiteral("giSetWavCard"), QStringLiteral("0"));
    EXPECT_NE(FileId(path), edited);
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavCard")), QStringLiteral("0"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetWavEnd")), QStringLiteral("1"));

    // An empty text for a key the file does not hold yet is stored.
    SaveSetting(QStringLiteral("gsSetScan"), QString());
    EXPECT_TRUE(SettingsStore().contains(QStringLiteral("gsSetScan")));
    EXPECT_TRUE(ReadAll(path).contains("gsSetScan=")) << ReadAll(path).constData();
}

TEST(SettingsStore, ValuesHandedToTheWriterAreReadAtOnceAndReachTheFileInOrder)
{
    IsolatedDirs dirs;
    const QString path = SettingsFilePath();
    WriteAll(path, "[zevposset]\ngoSetBFChtNo=41\ngiSetDangaStop=1\n");
    // A value read before the hand-over is not answered after it.
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QStringLiteral("41"));
    SaveSettingsBeside({{QStringLiteral("GOSETBFCHTNO"), QStringLiteral("42")},
                        {QStringLiteral("giSetWavEnd"), QStringLiteral("1")}});
    // Read at once in any spelling, whether the writer is done or not; other keys as stored.
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QStringLiteral("42"));
    EXPECT_TRUE(SettingsStore().contains(QStringLiteral("giSetWavEnd")));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetDangaStop")), QStringLiteral("1"));
    WaitForSettingsWrites();
    QByteArray ini = ReadAll(path);
    EXPECT_TRUE(ini.contains("[zevposset]")) << ini.constData();
    EXPECT_TRUE(ini.contains("goSetBFChtNo=42")) << ini.constData();
    EXPECT_TRUE(ini.contains("giSetWavEnd=1")) << ini.constData();
    EXPECT_TRUE(ini.contains("giSetDangaStop=1")) << ini.constData();

    // A write made after a hand-over lands after it, for the same key too.
    SaveSettingsBeside({{QStringLiteral("goSetBFChtNo"), QStringLiteral("43")}});
    SaveSetting(QStringLiteral("goSetBFChtNo"), QStringLiteral("44"));
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QStringLiteral("44"));
    WaitForSettingsWrites();
    EXPECT_TRUE(ReadAll(path).contains("goSetBFChtNo=44")) << ReadAll(path).constData();
    // Hand-overs land in their order; the last one is read meanwhile.
    SaveSettingsBeside({{QStringLiteral("goSetBFChtNo"), QStringLiteral("45")},
                        {QStringLiteral("gsSetBFDate"), QStringLiteral("20210715")}});
    SaveSettingsBeside({{QStringLiteral("goSetBFChtNo"), QStringLiteral("46")}});
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QStringLiteral("46"));
    WaitForSettingsWrites();
    ini = ReadAll(path);
    EXPECT_TRUE(ini.contains("goSetBFChtNo=46")) << ini.constData();
    EXPECT_TRUE(ini.contains("gsSetBFDate=20210715")) << ini.constData();
    EXPECT_EQ(GetSetting(QStringLiteral("goSetBFChtNo")), QStringLiteral("46"));
}

TEST(SettingsStore, AWriteBesideThatFailsIsReportedOnTheEventLoop)
{
    IsolatedDirs dirs;
    WriteAll(dirs.filePath(QStringLiteral("blocker")), "x");
    SetConfigDir(dirs.filePath(QStringLiteral("blocker")));
    QStringList reported;
    SaveSettingsBeside({{QStringLiteral("giSetPosNo"), QStringLiteral("1")}},
                       [&](const QString& error) { reported << error; });
    WaitForSettingsWrites();
    // Not on the writer's thread: the failure waits for the event loop.
    EXPECT_TRUE(reported.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("설정 파일을 저장할 수 없습니다"))) << reported[0].toStdString();
}

} // namespace

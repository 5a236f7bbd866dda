/*
 * Exercises the path between the global record PosSettings and the settings file, in both
 * directions. SettingsKeys() drives the generic checks: an entry gives the load and save names,
 * the member that holds the value and whether a save writes it. Tests put raw text in the file,
 * run LoadSettings or PrepareLoginSettings and look at the record, or fill the record, run
 * SaveSettings and look at the file. The record outlives a test, so it has to be cleared between
 * tests and before a reload that is meant to prove something.
 */
#include "core/settings.h"

#include "core/pos_error.h"
#include "core/scrambler.h"
#include "core/settings_store.h"
#include "platform/services.h"
#include "support/isolated_dirs.h"
#include "support/read_all.h"
#include "support/scripted_services.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The key names in the table are UTF-16 texts ended by a zero; this makes them comparable with
// QString and printable in failure messages.
QString Key(const char16_t* k) { return QString::fromUtf16(k); }

// Googletest builds the members before SetUp and destroys them after TearDown, so the private
// config folder and the scripted services are in place for the whole test, both clears included.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ClearPosSettings(); }
    void TearDown() override { ClearPosSettings(); }

    // Goes straight to the settings store, past the record and its conversions, so a test can
    // plant text that SaveSettings would not write, such as "12abc" for an integer.
    void Store(const QString& key, const QString& value) { SaveSetting(key, value); }
    // Gives the text as the store holds it, before any conversion or unscrambling.
    QString Stored(const QString& key) { return GetSetting(key); }

    IsolatedDirs dirs;
    platform::ScriptedServices svc;  // today is 2021-07-15
};

// Gives every field of the record a value of its own, different from the start value.
void FillEveryField()
{
    // The counter makes the values differ: texts carry the number and the key name, integers are n
    // for odd n and -n for even n, and money is n.1234. For n = 4 that is -4 or 4.1234, so no
    // number is zero.
    int n = 1;
    for (const SettingsKey& key : SettingsKeys()) {
        // key.field is a variant of member pointers. The generic lambda is instantiated for each
        // pointer type, and T is the plain type of the member, with the reference that decltype
        // adds taken off.
        std::visit(
            [&](auto f) {
                using T = std::remove_reference_t<decltype(PosSettings.*f)>;
                // Whatever is neither text nor int16_t is taken as money, so a record field of a
                // further type needs its own branch here.
                if constexpr (std::is_same_v<T, QString>)
                    PosSettings.*f = QStringLiteral("값 %1 of %2").arg(n).arg(QString::fromUtf16(key.saveKey));
                else if constexpr (std::is_same_v<T, int16_t>)
                    PosSettings.*f = int16_t(n % 2 ? n : -n);
                else
                    PosSettings.*f = Currency::fromRaw(n * 10000 + 1234);
            },
            key.field);
        ++n;
    }
    // Set after the loop, which would overwrite them. The main text holds Hangul and a single
    // quote, so the round trip has to carry both through the scrambler.
    PosSettings.gsSetMainDB = QStringLiteral("server=10.0.0.2;driver={PostgreSQL};uid=pos;pwd=비밀'번호;database=store");
    PosSettings.gsSetPosDB = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=/var/lib/pos/똠.db");
}

// Compares the one member the key points at; a loop over SettingsKeys() therefore checks just the
// members the table lists.
bool FieldEquals(const SettingsKey& key, const PosSettingsRec& a, const PosSettingsRec& b)
{
    return std::visit([&](auto f) { return a.*f == b.*f; }, key.field);
}

TEST_F(Settings, KeyTableCoversTheRecordInOrder)
{
    // The order counts too: the first and last names are pinned, and notSaved is gathered in table
    // order. Adding a key means changing the 51, and a key that is not saved must also join the
    // list below.
    const auto& keys = SettingsKeys();
    ASSERT_EQ(keys.size(), 51u);
    EXPECT_EQ(Key(keys.front().loadKey), QStringLiteral("gsSetMainDB"));
    EXPECT_EQ(Key(keys.back().loadKey), QStringLiteral("giVeldaAllDc"));
    QStringList notSaved;
    for (const SettingsKey& k : keys)
        if (!k.saved)
            notSaved << Key(k.loadKey);
    EXPECT_EQ(notSaved, (QStringList{QStringLiteral("giSetDangaStop"), QStringLiteral("giSetMisuNotPrn"),
                                     QStringLiteral("giSetSignNotUse"), QStringLiteral("giSetSale20"),
                                     QStringLiteral("giVeldaAllDc")}));
}

TEST_F(Settings, EmptyStoreLoadsEmptyTextsAndZeros)
{
    // Filled first so that a field the load skips keeps its odd value and fails the comparison
    // with a fresh record.
    FillEveryField();
    LoadSettings();
    const PosSettingsRec empty;
    for (const SettingsKey& key : SettingsKeys())
        EXPECT_TRUE(FieldEquals(key, PosSettings, empty)) << Key(key.loadKey).toStdString();
    EXPECT_EQ(PosSettings.gsSetMainDB, DecodeText(QString()));
}

TEST_F(Settings, IntegerKeysLoadByTheLeadingNumberNarrowedTo16Bits)
{
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Reading stops where the
    // number ends (12abc is 12), &H and &O mark hexadecimal and octal (&O17 is 8 + 7 = 15), and d
    // works as an exponent like E. A number outside -32768 to 32767 becomes 0; it is neither
    // wrapped nor clamped.
    struct Case {
        const char* stored;
        int16_t expected;
    } cases[] = {
        {"2.5", 2},       {"3.5", 4},       {"-2.5", -2},     {"12abc", 12},   {"abc", 0},
        {"", 0},          {" 7 ", 7},       {"&H10", 16},     {"&O17", 15},    {"1E3", 1000},
        {"1d2", 100},     {"2.5E1", 25},    {"32767", 32767}, {"-32768", -32768},
        {"32768", 0},     {"-32769", 0},    {"99999", 0},     {"1E20", 0},     {"1E300", 0},
    };
    for (const Case& c : cases) {
        Store(QStringLiteral("giSetPosNo"), QString::fromLatin1(c.stored));
        Store(QStringLiteral("giSetLog"), QStringLiteral("1"));  // a key read after it
        // 555 is none of the expected results, so a load that leaves the field alone cannot pass;
        // giSetLog is zeroed for the same reason.
        PosSettings.giSetPosNo = 555;
        PosSettings.giSetLog = 0;
        EXPECT_NO_THROW(LoadSettings()) << c.stored;
        EXPECT_EQ(PosSettings.giSetPosNo, c.expected) << c.stored;
        EXPECT_EQ(PosSettings.giSetLog, 1) << c.stored;  // one bad value never stops the load
    }
}

TEST_F(Settings, MoneyAndTextKeysLoadConverted)
{
    // Currency counts ten-thousandths, so 1234.5 is raw 12345000. The tie in 12.34565 stays at
    // 123456 because 6 is even. Text that is no number, or a number too large, loads as zero.
    struct Case {
        QString stored;
        Currency expected;
    } cases[] = {
        {QStringLiteral("1234.5"), Currency::fromRaw(12345000)},
        {QStringLiteral("12.34565"), Currency::fromRaw(123456)},  // halves to even at the fourth decimal
        {QStringLiteral("-7"), Currency::fromInt(-7)},
        {QStringLiteral("1E20"), Currency()},
        {QStringLiteral("x1"), Currency()},
    };
    for (const Case& c : cases) {
        Store(QStringLiteral("gcSetCdCount"), c.stored);
        // giVeldaAllDc is not written by a save but is still loaded, and must convert like a saved
        // money key.
        Store(QStringLiteral("giVeldaAllDc"), c.stored);
        LoadSettings();
        EXPECT_EQ(PosSettings.gcSetCdCount, c.expected) << c.stored.toStdString();
        EXPECT_EQ(PosSettings.giVeldaAllDc, c.expected) << c.stored.toStdString();
    }
    Store(QStringLiteral("gsSaupNo"), QStringLiteral("  123-45-67890  "));
    Store(QStringLiteral("gsSetID"), QStringLiteral("\tkim "));
    LoadSettings();
    EXPECT_EQ(PosSettings.gsSaupNo, QStringLiteral("123-45-67890"));
    EXPECT_EQ(PosSettings.gsSetID, QStringLiteral("\tkim"));  // trimming removes spaces only
}

TEST_F(Settings, EveryFieldSurvivesASaveAndALoad)
{
    FillEveryField();
    // The copy is what the reloaded record is held against; the clear between save and load
    // ensures that the values come from the file and not from memory.
    const PosSettingsRec before = PosSettings;
    SaveSettings();
    ClearPosSettings();
    LoadSettings();
    for (const SettingsKey& key : SettingsKeys()) {
        // Keys that are not saved never reached the file, so the load cannot bring their values
        // back.
        if (key.saved) {
            EXPECT_TRUE(FieldEquals(key, PosSettings, before)) << Key(key.loadKey).toStdString();
        }
    }

    // The connection texts are kept scrambled, never as plain text.
    EXPECT_EQ(Stored(QStringLiteral("gsSetMainDB")), EncodeText(before.gsSetMainDB));
    EXPECT_EQ(Stored(QStringLiteral("gsSetPosDB")), EncodeText(before.gsSetPosDB));
    // Searches the raw bytes of the file: the driver name is part of the main connection text and
    // would show if that were stored readable.
    EXPECT_FALSE(ReadAll(SettingsFilePath()).contains("PostgreSQL"));
    // Money and integers as plain decimal text.
    EXPECT_EQ(Stored(QStringLiteral("gcSetCdCount")), before.gcSetCdCount.toString());
    EXPECT_EQ(Stored(QStringLiteral("giSetPosNo")), QString::number(before.giSetPosNo));
}

TEST_F(Settings, SaveWritesUpdateAndVersionAndLeavesTheUnsavedKeys)
{
    // These five are loaded but left alone by a save. FillEveryField gives an even n as -n and
    // money a fraction of .1234, so none of them can hold 4 in the record; a "4" still in the file
    // proves the save passed it by.
    const QString unsaved[] = {QStringLiteral("giSetDangaStop"), QStringLiteral("giSetMisuNotPrn"),
                               QStringLiteral("giSetSignNotUse"), QStringLiteral("giSetSale20"),
                               QStringLiteral("giVeldaAllDc")};
    for (const QString& k : unsaved)
        Store(k, QStringLiteral("4"));
    FillEveryField();  // the record holds other values for them
    SaveSettings();
    for (const QString& k : unsaved)
        EXPECT_EQ(Stored(k), QStringLiteral("4")) << k.toStdString();
    // The day comes from the scripted services as yyyymmdd, while the version text below is fixed
    // and does not follow that day.
    EXPECT_EQ(Stored(QStringLiteral("Update")), QStringLiteral("20210715"));
    EXPECT_EQ(Stored(QStringLiteral("gsSetPosVersion")), QStringLiteral("Ver 2021.07.07"));
}

TEST_F(Settings, IntervalKeyIsOneKeyWhateverItsSpelling)
{
    // The file has the key with a small i. Loading must find it all the same, and saving must
    // change that entry instead of adding a second one under the table's spelling.
    Store(QStringLiteral("giSetinterval"), QStringLiteral("70"));
    LoadSettings();
    EXPECT_EQ(PosSettings.giSetInterVal, 70);
    PosSettings.giSetInterVal = 90;
    SaveSettings();
    const QByteArray ini = ReadAll(SettingsFilePath());
    EXPECT_TRUE(ini.contains("giSetinterval=90")) << ini.constData();
    EXPECT_FALSE(ini.contains("giSetInterVal")) << ini.constData();

    // A new empty folder is needed here: in the old one the key exists already and would keep its
    // first spelling.
    IsolatedDirs other;  // a store first written with the other spelling
    Store(QStringLiteral("GISETINTERVAL"), QStringLiteral("60"));
    LoadSettings();
    EXPECT_EQ(PosSettings.giSetInterVal, 60);
}

TEST_F(Settings, SaveToAnUnwritableStoreReachesTheCaller)
{
    // Opening for writing creates the file. With the config folder pointing at a plain file, no
    // settings file can be made below it, and the store's error has to pass through SaveSettings.
    QFile blocker(dirs.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetConfigDir(blocker.fileName());
    EXPECT_THROW(SaveSettings(), PosError);
}

TEST_F(Settings, LoginFirstRunStoresTheFirstRunValues)
{
    // No settings file exists yet, which is what makes this a first run and PrepareLoginSettings
    // return true. It sets the record and also saves it, so both are checked.
    PosSettings.giSetLog = 1;  // a field without a first-run value keeps what it holds
    EXPECT_TRUE(PrepareLoginSettings());
    EXPECT_EQ(PosSettings.giSetPosNo, 1);
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(PosSettings.giSetVan, 3);
    EXPECT_EQ(PosSettings.gsSetScan, QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(PosSettings.giSetScanPort, 1);
    EXPECT_EQ(PosSettings.gsSetMainDB, QString());
    EXPECT_EQ(PosSettings.giSetLog, 1);
    EXPECT_EQ(Stored(QStringLiteral("Update")), QStringLiteral("20210715"));
    EXPECT_EQ(Stored(QStringLiteral("giSetVan")), QStringLiteral("3"));
    EXPECT_EQ(Stored(QStringLiteral("gsSetPrnPort")), QStringLiteral("LPT1"));
    EXPECT_EQ(Stored(QStringLiteral("gsSetScan")), QStringLiteral("9600,N,8,1"));
    EXPECT_EQ(Stored(QStringLiteral("gsSetVerInfo")), QStringLiteral("8.0.0"));
}

TEST_F(Settings, LoginLaterRunLoadsAndMendsThePorts)
{
    // An existing file makes the call return false and load. A printer port of spaces alone
    // becomes LPT1 and scanner port 0 becomes 1, while giSetVan stays 5 and does not fall back to
    // the first-run 3.
    Store(QStringLiteral("Update"), QStringLiteral("20210101"));
    Store(QStringLiteral("giSetPosNo"), QStringLiteral("7"));
    Store(QStringLiteral("gsSetPrnPort"), QStringLiteral("   "));
    Store(QStringLiteral("giSetScanPort"), QStringLiteral("0"));
    Store(QStringLiteral("giSetVan"), QStringLiteral("5"));
    EXPECT_FALSE(PrepareLoginSettings());
    EXPECT_EQ(PosSettings.giSetPosNo, 7);
    EXPECT_EQ(PosSettings.giSetVan, 5);
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1"));
    EXPECT_EQ(PosSettings.giSetScanPort, 1);
    // The mended ports stay in memory; the store keeps what it held.
    EXPECT_EQ(Stored(QStringLiteral("giSetScanPort")), QStringLiteral("0"));
    // Update keeps its old day although today is 2021-07-15, so a later run does no full save; the
    // version info is stored all the same.
    EXPECT_EQ(Stored(QStringLiteral("Update")), QStringLiteral("20210101"));
    EXPECT_EQ(Stored(QStringLiteral("gsSetVerInfo")), ProgramVerInfo());

    // Ports that hold a usable value must come through the same call unchanged.
    Store(QStringLiteral("gsSetPrnPort"), QStringLiteral("COM2:9600,N,8,1"));
    Store(QStringLiteral("giSetScanPort"), QStringLiteral("3"));
    PrepareLoginSettings();
    EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("COM2:9600,N,8,1"));
    EXPECT_EQ(PosSettings.giSetScanPort, 3);
}

// A file this program never finished saving, or whose "Update" was spoilt, is no first run:
// every stored value stays, in the record and in the file; only keys it lacks take first-run values.
TEST_F(Settings, LoginKeepsAStoredFileWhateverItsUpdateKey)
{
    const QString mainText = QStringLiteral("server=10.0.0.2;driver={PostgreSQL};uid=pos;pwd=x;database=store");
    for (const char* update : {"", "abc", "0"}) {
        IsolatedDirs own;
        // The empty case leaves the key out altogether; Stored then gives an empty text, so the
        // last check of the loop holds for it as well.
        if (*update)
            Store(QStringLiteral("Update"), QString::fromLatin1(update));
        Store(QStringLiteral("gsSetMainDB"), EncodeText(mainText));
        Store(QStringLiteral("giSetPosNo"), QStringLiteral("7"));
        Store(QStringLiteral("giSetVan"), QStringLiteral("0"));
        // Without this, values left from the pass before could pass for loaded ones.
        ClearPosSettings();
        EXPECT_FALSE(PrepareLoginSettings()) << update;
        EXPECT_EQ(PosSettings.gsSetMainDB, mainText) << update;
        EXPECT_EQ(PosSettings.giSetPosNo, 7) << update;
        EXPECT_EQ(PosSettings.giSetVan, 0) << update;                            // stored 0 is a value
        EXPECT_EQ(PosSettings.gsSetScan, QStringLiteral("9600,N,8,1")) << update;  // absent: first-run value
        EXPECT_EQ(PosSettings.gsSetPrnPort, QStringLiteral("LPT1")) << update;
        EXPECT_EQ(Stored(QStringLiteral("gsSetMainDB")), EncodeText(mainText)) << update;
        EXPECT_EQ(Stored(QStringLiteral("giSetPosNo")), QStringLiteral("7")) << update;
        EXPECT_EQ(Stored(QStringLiteral("Update")), QString::fromLatin1(update)) << update;
    }
}

// A settings file that is there but cannot be read is reported and never written over.
TEST_F(Settings, LoginLeavesAnUnreadableFileAsItIs)
{
    const QByteArray ini = "[ZevPosSet]\r\nUpdate=20210101\r\ngiSetPosNo=7\r\ngsSetMainDB=" + EncodeText(
        QStringLiteral("server=h;driver={PostgreSQL};uid=u;pwd=p;database=d")).toLatin1() + "\r\n";
    // Kept in a variable because utf16() points into its buffer. Its size counts 16-bit units,
    // hence the times two for bytes. Plain letters get a zero byte each in UTF-16, so the case
    // without a mark is full of NULs.
    QString utf16 = QString::fromLatin1(ini);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"re-saved as UTF-16", QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)},
        {"UTF-16 without a mark", QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)},
        {"a NUL inside", ini + QByteArray(1, '\0')},
    };
    for (const auto& c : cases) {
        IsolatedDirs own;
        QDir().mkpath(ConfigDir());
        QFile f(SettingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // 9 is neither the 7 in the file nor the first-run 1, so the check after the catch tells
        // which source filled the record. The first-run values must be in place before the error
        // is thrown.
        PosSettings.giSetPosNo = 9;
        try {
            PrepareLoginSettings();
            ADD_FAILURE() << c.name << ": not reported";
        } catch (const PosError& e) {
            EXPECT_EQ(e.number(), kErrUnreadableSettings) << c.name;
            EXPECT_EQ(e.description(), UnreadableSettingsMessage(SettingsFilePath())) << c.name;
        }
        EXPECT_EQ(PosSettings.giSetPosNo, 1) << c.name;  // the run goes on with the first-run values
        // The refusal lasts beyond the login: a full save and the write of a single key both
        // throw, and the bytes stay the same.
        EXPECT_THROW(SaveSettings(), PosError) << c.name;
        EXPECT_THROW(Store(QStringLiteral("gsSetVerInfo"), QStringLiteral("1.0.0")), PosError) << c.name;
        EXPECT_EQ(ReadAll(SettingsFilePath()), c.bytes) << c.name;
    }
}

TEST_F(Settings, TextsTheScramblerCannotKeepAreRefusedBeforeAnythingIsStored)
{
    // The record moves to 5 while the file holds 4. Unchanged bytes show that the connection texts
    // are checked before the first key is written; otherwise the new number could be stored and
    // the rest refused. The message names ü, the first letter refused, and not the ß after it.
    Store(QStringLiteral("giSetPosNo"), QStringLiteral("4"));
    const QByteArray before = ReadAll(SettingsFilePath());
    PosSettings.giSetPosNo = 5;
    PosSettings.gsSetPosDB = QStringLiteral("server=;driver={SQLite};uid=;pwd=Grüße;database=pos.db");
    try {
        SaveSettings();
        ADD_FAILURE() << "not refused";
    } catch (const PosError& e) {
        EXPECT_EQ(e.number(), kErrUnscramblable);
        EXPECT_EQ(e.description(), ScrambleRefusal(QStringLiteral("ü")));
    }
    EXPECT_EQ(ReadAll(SettingsFilePath()), before);
}

} // namespace

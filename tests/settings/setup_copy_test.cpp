// The per-terminal copy of the settings in ZevKorea and the card-company rows, on both engines:
// inserts then updates that keep the other columns, the display-width cut, scrambled values in
// both stores, row keys of any spelling, the version row, failed rows counted, and the card
// companies replaced in one transaction.
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/schema.h"
#include "settings/card_company.h"
#include "settings/setup_copy.h"
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/two_db_sweep.h"

#include <algorithm>

namespace {

// Checks the functions that copy one terminal's settings between its settings file and ZevKorea,
// and those that rebuild the card-company rows of ExtCode. A full trip runs ReadPcSetRegistry,
// WritePcSetMainDB, ReadPcSetMainDB and SavePcSetRegistry. Writing and deleting a copy return the
// number of failed rows and carry on, while a card-company failure throws and undoes the whole
// rebuild. Row keys are the setting's name followed by the terminal number, so one table holds the
// copies of many terminals. A statement hook makes chosen statements fail.
class SetupCopyTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateCatalogueTable(conn(), QStringLiteral("ZevKorea"), QStringLiteral("ZevKorea"));
        CreateCatalogueTable(conn(), QStringLiteral("ExtCode"), QStringLiteral("ExtCode"));
    }
    void TearDown() override
    {
        // Tests set hooks that count in local variables by reference; a hook still in place after
        // its test would write to a variable that is gone.
        SetStatementHook({});
        DbTest::TearDown();
    }

    int count(const QString& where, const SqlArgs& args = {})
    {
        return conn().query(QStringLiteral("SELECT count(*) FROM ZevKorea WHERE ") + where, args).getInt(0);
    }
    // Column positions the tests rely on: 0 regInt, 1 regChar, 2 regText, then 3 to 7 for regSss1
    // to regSss5, so getInt(4) reads regSss2. The key is compared as spelled, and a key without a
    // row gives a recordset with recordCount 0.
    Recordset row(const QString& key)
    {
        return conn().query(QStringLiteral("SELECT regInt, regChar, regText, regSss1, regSss2, regSss3, regSss4, "
                                           "regSss5 FROM ZevKorea WHERE regKey = ?"),
                            {key});
    }
    // A different value for each key, v3, v4 and so on, makes a value written under the wrong key
    // show up. The first three belong to the scrambled keys, and the first of them mixes quotes
    // and Hangul into its password.
    std::vector<QString> sampleValues()
    {
        std::vector<QString> v(PcCopyKeys().size());
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = QStringLiteral("v%1").arg(i);
        v[0] = QStringLiteral("server=db;driver={PostgreSQL};uid=o'brien;pwd=p'w\"d 한글;database=store");
        v[1] = QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=/pos/local.db");
        v[2] = QStringLiteral("1234");
        return v;
    }

    IsolatedDirs dirs;
};

TEST_P(SetupCopyTest, FirstSaveInsertsSecondUpdatesAndKeepsTheOtherColumns)
{
    const std::vector<QString> values = sampleValues();
    ASSERT_EQ(WritePcSetMainDB(conn(), 3, values), 0);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 52);
    EXPECT_EQ(count(QStringLiteral("regInt = 0 AND regSss1 = 0 AND regSss2 = 0 AND regSss3 = 0 AND regSss4 = 0 "
                                   "AND regSss5 = 0")),
              52);
    // Keys 1 to 3 in regText, scrambled; the rest in regChar; the other text column empty.
    Recordset r = row(QStringLiteral("gsSetMainDB3"));
    EXPECT_EQ(r.getText(1), QString());
    EXPECT_EQ(DecodeText(r.getText(2)), values[0]);
    EXPECT_NE(r.getText(2), values[0]);
    r = row(QStringLiteral("giSetPosNo3"));
    EXPECT_EQ(r.getText(1), values[3]);
    EXPECT_EQ(r.getText(2), QString());
    EXPECT_EQ(count(QStringLiteral("regKey = ?"), {QStringLiteral("GsCodeDate3")}), 1);
    EXPECT_EQ(row(QStringLiteral("gsSetPosVersion3")).getText(1), QStringLiteral("Ver 2021.07.07"));

    // Marks columns that the update has no business with. The value of giSetVan belongs in
    // regChar, so the second save may replace only that; regText would come back empty if the
    // update wrote the full row as the insert does.
    conn().execute(QStringLiteral("UPDATE ZevKorea SET regInt = 7, regSss2 = 4, regText = 'kept' WHERE regKey = ?"),
                   {QStringLiteral("giSetVan3")});
    std::vector<QString> second = values;
    second[18] = QStringLiteral("10");
    ASSERT_EQ(WritePcSetMainDB(conn(), 3, second), 0);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 52);
    r = row(QStringLiteral("giSetVan3"));
    EXPECT_EQ(r.getInt(0), 7);
    EXPECT_EQ(r.getText(1), QStringLiteral("10"));
    EXPECT_EQ(r.getText(2), QStringLiteral("kept"));
    EXPECT_EQ(r.getInt(4), 4);
}

TEST_P(SetupCopyTest, CharValuesAreCutToFiftyColumnsTextValuesStayWhole)
{
    std::vector<QString> values = sampleValues();
    values[17] = QString(30, u'가');          // 60 columns
    values[24] = QString(49, u'a') + u'나';   // 51 columns: the last character does not fit
    values[0] = QStringLiteral("server=s;driver={PostgreSQL};uid=u;pwd=") + QString(300, u'p') +
                QStringLiteral(";database=d");
    ASSERT_EQ(WritePcSetMainDB(conn(), 1, values), 0);
    // A Hangul syllable takes two columns and is not split: 30 of them are 60 columns, so 25
    // remain. In the next row 49 letters and one syllable make 51, and dropping the syllable
    // leaves 49, not 50.
    EXPECT_EQ(row(QStringLiteral("gsSaupNo1")).getText(1), QString(25, u'가'));
    EXPECT_EQ(row(QStringLiteral("gsSetScan1")).getText(1), QString(49, u'a'));
    // The password alone has 300 characters. A scrambled text cut at 50 columns would no longer
    // decode to the full connection text, so regText has to hold it whole.
    EXPECT_EQ(DecodeText(row(QStringLiteral("gsSetMainDB1")).getText(2)), values[0]);
}

TEST_P(SetupCopyTest, StoreToTableAndBackKeepsEveryValueScrambled)
{
    const std::vector<QString> values = sampleValues();
    {
        SettingsStore store;
        for (size_t i = 0; i < values.size(); ++i)
            store.setValue(PcCopyKeys()[i], i < kPcTextKeys ? EncodeText(values[i]) : values[i]);
        ASSERT_TRUE(store.sync());
    }
    const std::vector<QString> read = ReadPcSetRegistry();
    EXPECT_EQ(read, values);
    ASSERT_EQ(WritePcSetMainDB(conn(), 5, read), 0);

    // Another terminal's store takes terminal 5's rows; a row spelled otherwise is found.
    conn().execute(QStringLiteral("UPDATE ZevKorea SET regKey = 'GISETVAN5' WHERE regKey = 'giSetVan5'"));
    // From here on the settings belong to a second, separate store, so the copied values found in
    // it later can only have come from the table.
    IsolatedDirs other;
    SaveSetting(QStringLiteral("giSetPrint"), QStringLiteral("kept"));
    const std::vector<std::optional<QString>> rows = ReadPcSetMainDB(conn(), 5);
    ASSERT_EQ(rows.size(), values.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], std::optional<QString>(values[i])) << i;
    SavePcSetRegistry(rows);
    SettingsStore store;
    EXPECT_EQ(DecodeText(store.value(QStringLiteral("gsSetMainDB"))), values[0]);
    EXPECT_EQ(store.value(QStringLiteral("gsSetMainDB")), EncodeText(values[0]));
    EXPECT_EQ(store.value(QStringLiteral("giSetVan")), values[18]);
    EXPECT_EQ(store.value(QStringLiteral("giSetPrint")), values[8]);
    // The version row is not a setting of the store.
    EXPECT_NE(store.value(QStringLiteral("gsSetPosVersion")), QStringLiteral("Ver 2021.07.07x"));
    EXPECT_FALSE(store.keys().contains(QStringLiteral("gsSetPosVersion5")));
}

TEST_P(SetupCopyTest, MissingRowsKeepTheStoredSettings)
{
    std::vector<QString> values = sampleValues();
    ASSERT_EQ(WritePcSetMainDB(conn(), 2, values), 0);
    conn().execute(QStringLiteral("DELETE FROM ZevKorea WHERE regKey IN ('gsSetMainDB2', 'gsSetPrnPort2')"));
    SaveSetting(QStringLiteral("gsSetMainDB"), EncodeText(QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=a.db")));
    SaveSetting(QStringLiteral("gsSetPrnPort"), QStringLiteral("COM3"));
    const auto rows = ReadPcSetMainDB(conn(), 2);
    // A missing row is read as an empty optional, not as an empty text. SavePcSetRegistry skips
    // it; taken as an empty text it would wipe the stored connection and printer port.
    EXPECT_FALSE(rows[0]);
    EXPECT_FALSE(rows[9]);
    SavePcSetRegistry(rows);
    EXPECT_EQ(DecodeText(GetSetting(QStringLiteral("gsSetMainDB"))),
              QStringLiteral("server=;driver={SQLite};uid=;pwd=;database=a.db"));
    EXPECT_EQ(GetSetting(QStringLiteral("gsSetPrnPort")), QStringLiteral("COM3"));
    EXPECT_EQ(GetSetting(QStringLiteral("giSetPosNo")), values[3]);

    // A terminal without rows reads nothing at all.
    const auto none = ReadPcSetMainDB(conn(), 9);
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const auto& v) { return v.has_value(); }));
}

TEST_P(SetupCopyTest, DeleteLeavesTheVersionRowAndOtherTerminals)
{
    ASSERT_EQ(WritePcSetMainDB(conn(), 3, sampleValues()), 0);
    ASSERT_EQ(WritePcSetMainDB(conn(), 4, sampleValues()), 0);
    // The key is respelled so that the delete has to match regardless of case. Compared exactly,
    // this row would remain and the count below would be 2 instead of 1.
    conn().execute(QStringLiteral("UPDATE ZevKorea SET regKey = 'gscodedate3' WHERE regKey = 'GsCodeDate3'"));
    EXPECT_EQ(DeletePcSetMainDB(conn(), 3), 0);
    EXPECT_EQ(count(QStringLiteral("regKey LIKE '%3'")), 1);
    EXPECT_EQ(row(QStringLiteral("gsSetPosVersion3")).recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("regKey LIKE '%4'")), 52);
    EXPECT_EQ(DeletePcSetMainDB(conn(), 8), 0);   // no rows: nothing to say
}

TEST_P(SetupCopyTest, FailedRowsAreCountedAndTheOthersWritten)
{
    // The 2nd and 7th inserts fail; each row is a transaction of its own.
    int inserts = 0;
    SetStatementHook([&](const QString& sql) {
        // The left side of the || counts each insert and the right side reads the number just
        // counted. The second insert is gsSetPosDB, index 1 of the keys, and 52 rows less 2 leave
        // 50.
        if (sql.startsWith(QStringLiteral("INSERT INTO ZevKorea")) && (++inserts == 2 || inserts == 7))
            throw PosError(-1, QStringLiteral("장애"));
    });
    EXPECT_EQ(WritePcSetMainDB(conn(), 6, sampleValues()), 2);
    SetStatementHook({});
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 50);
    EXPECT_EQ(row(QStringLiteral("gsSetPosDB6")).recordCount(), 0);
    EXPECT_EQ(row(QStringLiteral("GsnZevPass6")).recordCount(), 1);

    int deletes = 0;
    SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(QStringLiteral("DELETE FROM ZevKorea")) && ++deletes == 3)
            throw PosError(-1, QStringLiteral("장애"));
    });
    EXPECT_EQ(DeletePcSetMainDB(conn(), 6), 1);
    EXPECT_EQ(PcCopyFailedMessage(2), QStringLiteral("* 설정값 2개를 복사하지 못했습니다."));
}

TEST_P(SetupCopyTest, RowRoutinesOnHostileText)
{
    // The key itself holds a quote and a DROP statement, so it works as a key only if it reaches
    // the database as a value and not as SQL. The calls below use it in original, upper and lower
    // case and have to keep landing on the same single row.
    const QString key = QStringLiteral("x'; DROP TABLE ZevKorea; --1");
    EXPECT_TRUE(PutPcRegChar(conn(), key, QStringLiteral(" O'Brien \"똠\" ")));
    EXPECT_TRUE(PutPcRegText(conn(), key.toUpper(), QStringLiteral("a\\b'c")));
    EXPECT_TRUE(PutPcRegInt(conn(), key, -7));
    EXPECT_EQ(GetPcRegChar(conn(), key), QStringLiteral("O'Brien \"똠\""));
    EXPECT_EQ(GetPcRegText(conn(), key.toLower()), QStringLiteral("a\\b'c"));
    EXPECT_EQ(GetPcRegInt(conn(), key), -7);
    EXPECT_EQ(count(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(GetPcRegChar(conn(), QStringLiteral("none1")), QString());
    EXPECT_EQ(GetPcRegInt(conn(), QStringLiteral("none1")), 0);
}

// The copy to main under the one sweep of every two-database write, each save on a link of its
// own as the settings window opens it: after each fault, and the save again where the window said
// rows were not copied, every copied setting of the terminal is in ZevKorea once with the value
// saved, the version row once, and a row's other columns as they were; a save that said nothing
// failed left every row written.
TEST_P(SetupCopyTest, TwoDatabaseSweep)
{
    const std::vector<QString> values = sampleValues();
    const auto save = [&] {
        Connection link;
        link.open(connText(), ShareMode::Separate);
        return WritePcSetMainDB(link, 3, values);
    };
    // An empty optional never equals a text, so one missing row is enough to make this false.
    const auto copied = [&] {
        const std::vector<std::optional<QString>> rows = ReadPcSetMainDB(conn(), 3);
        return std::equal(rows.begin(), rows.end(), values.begin(), values.end(),
                          [](const std::optional<QString>& got, const QString& want) { return got == want; });
    };
    int failed = 0;
    twodb::Path p;
    p.arrange = [&] {
        conn().execute(QStringLiteral("DELETE FROM ZevKorea"));
        // A row an earlier copy left, with columns of its own.
        conn().execute(QStringLiteral("INSERT INTO ZevKorea (regKey, regInt, regChar, regText, regSss1, regSss2, regSss3, "
                                      "regSss4, regSss5) VALUES ('giSetVan3', 7, '2', 'kept', 0, 4, 0, 0, 0)"));
        failed = 0;
    };
    p.act = [&] { failed = save(); };
    p.nextTry = [&](bool killed) {
        // killed is tested first because failed still reads 0 after a killed save and would pass
        // for success. After a kill or a reported failure the save is repeated and has to write
        // the rest; when nothing was reported, the rows must already be complete without a second
        // save.
        if (!killed && failed == 0) {
            EXPECT_TRUE(copied()) << "a save that said nothing failed left rows unwritten";
            return;
        }
        EXPECT_EQ(save(), 0);
    };
    p.check = [&](const std::string&) {
        EXPECT_TRUE(copied());
        EXPECT_EQ(count(QStringLiteral("1 = 1")), 52);
        // Compared in lower case, so that a repeated save that added a second row under another
        // spelling is caught as a duplicate.
        for (int i = 0; i < int(values.size()); ++i)
            EXPECT_EQ(count(QStringLiteral("lower(regKey) = lower(?)"), {PcRowKey(i, 3)}), 1) << i;
        EXPECT_EQ(row(QStringLiteral("gsSetPosVersion3")).getText(1), QStringLiteral("Ver 2021.07.07"));
        const Recordset van = row(QStringLiteral("giSetVan3"));
        EXPECT_EQ(van.getInt(0), 7);
        EXPECT_EQ(van.getText(2), QStringLiteral("kept"));
        EXPECT_EQ(van.getInt(4), 4);
    };
    twodb::Sweep("settings copy to main", p);
}

// ---- Card companies ----

TEST_P(SetupCopyTest, CardCompaniesReplaceTheCategoryInListOrder)
{
    // The expected figures follow from this clock: the first key 2107151030 is two digits each of
    // year, month, day, hour and minute, and the date and time columns read 20210715 and 103005.
    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 30, 5)));
    conn().execute(QStringLiteral("INSERT INTO ExtCode (EcdIO, EcdKey, EcdNo, EcdName) VALUES (401, 1, 1, 'old')"));
    conn().execute(QStringLiteral("INSERT INTO ExtCode (EcdIO, EcdKey, EcdNo, EcdName) VALUES (101, 5, 5, 'other')"));
    EXPECT_EQ(MakeSetupCardCom(conn(), 8), 93);
    Recordset rs = conn().query(QStringLiteral(
        "SELECT EcdKey, EcdNo, EcdName, EcdJata, EcdWrtdate, EcdWrttime FROM ExtCode WHERE EcdIO = 401 ORDER BY EcdKey"));
    ASSERT_EQ(rs.recordCount(), 93);
    // Read as 64 bits: this key still fits a signed 32-bit number, but one from 2022 on, such as
    // 2201010000, does not.
    EXPECT_EQ(rs.getInt64(0), 2107151030);
    EXPECT_EQ(rs.getInt(1), 1101);
    EXPECT_EQ(rs.getText(2).trimmed(), QStringLiteral("국민카드"));
    EXPECT_EQ(rs.getInt(3), 0);
    EXPECT_EQ(rs.getText(4), QStringLiteral("20210715"));
    EXPECT_EQ(rs.getText(5).trimmed(), QStringLiteral("103005"));
    // From the first row, 46 steps lead to the 47th and moveNext to the 48th, whose key is the
    // first key plus 47. Keys rise by one in list order, not in order of EcdNo, which drops from
    // 9001 to 2231 here.
    rs.move(46);
    EXPECT_EQ(rs.getInt(1), 9001);
    rs.moveNext();
    EXPECT_EQ(rs.getInt(1), 2231);
    EXPECT_EQ(rs.getInt64(0), 2107151030 + 47);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT count(*) FROM ExtCode WHERE EcdIO = 101")).getInt(0), 1);

    // No list: nothing touched.
    EXPECT_EQ(MakeSetupCardCom(conn(), 3), 0);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT count(*) FROM ExtCode WHERE EcdIO = 401")).getInt(0), 93);
}

TEST_P(SetupCopyTest, ACardCompanyFailureLeavesTheCategoryAsItWas)
{
    // Network 1 gives 14 rows with 6 as the lowest EcdNo; both figures must be unchanged after
    // each failed rebuild for network 10.
    ASSERT_EQ(MakeSetupCardCom(conn(), 1), 14);
    for (int nth : {1, 2, 10}) {   // the delete, the first insert, a later insert
        int seen = 0;
        SetStatementHook([&](const QString& sql) {
            if ((sql.startsWith(QStringLiteral("DELETE FROM ExtCode")) || sql.startsWith(QStringLiteral("INSERT INTO ExtCode")))
                && ++seen == nth)
                throw PosError(-1, QStringLiteral("장애"));
        });
        EXPECT_THROW(MakeSetupCardCom(conn(), 10), PosError) << nth;
        SetStatementHook({});
        Recordset rs = conn().query(QStringLiteral("SELECT count(*), min(EcdNo) FROM ExtCode WHERE EcdIO = 401"));
        EXPECT_EQ(rs.getInt(0), 14) << nth;
        EXPECT_EQ(rs.getInt(1), 6) << nth;
        EXPECT_EQ(conn().transDepth(), 0);
    }
}

TEST_P(SetupCopyTest, OlderWindowsFirstKeyMovesPastKeysOfAnyCategory)
{
    const QDateTime now(QDate(2021, 7, 15), QTime(10, 30));
    EXPECT_EQ(ConfigFirstKey(conn(), now), 2107151030);
    // Keys ending in 30, 31 and 33 are taken, in two categories. Counting up from 30, the first
    // free one is 32, so the gap is used rather than the highest key plus one.
    for (qlonglong key : {2107151030LL, 2107151031LL, 2107151033LL})
        conn().execute(QStringLiteral("INSERT INTO ExtCode (EcdIO, EcdKey, EcdNo, EcdName) VALUES (?, ?, ?, 'x')"),
                       {key == 2107151031LL ? 105 : 102, key, qlonglong(key % 1000)});
    EXPECT_EQ(ConfigFirstKey(conn(), now), 2107151032);
    EXPECT_EQ(MakeCardCom(conn(), CardComList(5, true), ConfigFirstKey(conn(), now)), 36);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT EcdName FROM ExtCode WHERE EcdIO = 401 AND EcdNo = 300")).getText(0).trimmed(),
              QStringLiteral("LG카드사"));
    // The second run within the minute starts past the first run's rows.
    EXPECT_EQ(ConfigFirstKey(conn(), now), 2107151032 + 36);
}

TEST_P(SetupCopyTest, TheCatalogueCreatesZevKoreaWithASmallintBit)
{
    conn().execute(QStringLiteral("DROP TABLE ZevKorea"));
    conn().execute(QStringLiteral("DROP TABLE ExtCode"));
    // CreateTables has no connection parameter, so the shared connections have to point at this
    // test's database before it is called.
    MainConn = conn();
    PosConn = conn();
    CreateTables();
    ClearDbState();
    EXPECT_TRUE(PutPcRegChar(conn(), QStringLiteral("giSetVan1"), QStringLiteral("5")));
    EXPECT_EQ(GetPcRegChar(conn(), QStringLiteral("GISETVAN1")), QStringLiteral("5"));
    if (isPostgres()) {
        // PostgreSQL folds unquoted names to lower case, so its catalogue lists ExtCode and
        // EcdJata as extcode and ecdjata.
        Recordset rs = conn().query(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                                   "table_name = 'extcode' AND column_name = 'ecdjata'"));
        EXPECT_EQ(rs.getText(0), QStringLiteral("smallint"));
    }
}

} // namespace

ZEVPOS_DB_TEST(SetupCopyTest);

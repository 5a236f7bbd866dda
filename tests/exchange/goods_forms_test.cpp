// The goods' forms a download keeps on the terminal's file (a digest of each goods as the main
// gave it) hold in every process: a morning's download, a new process, compares the main's goods
// with what yesterday's process kept and writes only the goods that changed. Forms an earlier build
// kept are never taken for today's: that first morning reads the terminal's goods once and ends as
// the main has them.
#include "support/child_test.h"
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/table_rows.h"
#include "support/test_values.h"
#include "support/word_index_rows.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "db/word_index.h"
#include "exchange/goods_renew.h"
#include "exchange/master_download.h"

#include <QDir>
#include <QtEndian>
#include <cstdio>

namespace {

const QString kFormsColumns = QStringLiteral("GcdKey, GcdNo, GcdName, GcdKyg, GcdLabel, GcdDanga, GcdBarcode");

QStringList GoodsRowsOf(Connection& conn)
{
    QStringList rows;
    for (Recordset rs = conn.query(QStringLiteral("Select ") + kFormsColumns + QStringLiteral(" From GdsCode Order By GcdKey")); !rs.eof();
         rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields << (rs.isNull(i) ? QStringLiteral("<null>") : rs.getText(i));
        rows << fields.join(u'|');
    }
    return rows;
}

// Runs in a child process: the days' downloads on the parent's databases, the forms kept from one
// goods on.
TEST(KeptGoodsFormsChild, Days)
{
    const QString mainText = qEnvironmentVariable("ZEVPOS_FORMS_MAIN");
    if (mainText.isEmpty())
        GTEST_SKIP() << "run by KeptGoodsFormsTest";
    IsolatedDirs dirs;
    platform::ScriptedServices services;
    const QString local = qEnvironmentVariable("ZEVPOS_FORMS_LOCAL");
    MainConn.open(mainText, ShareMode::Separate);
    PosConn.open(local, ShareMode::Separate);
    PosOnLineMode = 1;
    PosSettings.gsSetMainDB = mainText;
    PosSettings.gsSetPosDB = local;
    SetGoodsFormsFloor(1);
    for (int day = 0; day < qEnvironmentVariableIntValue("ZEVPOS_FORMS_DAYS"); ++day)
        EXPECT_EQ(DownloadMasterTables().Failed, QStringList()) << "day " << day;
    SetGoodsFormsFloor(2000);
    MainConn.close();
    PosConn.close();
}

class KeptGoodsFormsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mainText = makeDatabase();
        MainConn.open(mainText, ShareMode::Separate);
        for (const QString& t : MasterTables(2107).mid(0, 21))
            CreateCatalogueTable(MainConn, t, t);
        CreateCatalogueTable(MainConn, u"CstCode"_qs, u"CstCode"_qs);
        CreateTrsMastTable(QString(), 2107);
        // Enough goods that one changed is read by its key.
        {
            TransScope trans(MainConn);
            for (int key = 100; key < 140; ++key)
                testrows::InsertRow(MainConn, u"GdsCode"_qs,
                                    {{u"GcdKey"_qs, key}, {u"GcdNo"_qs, key}, {u"GcdName"_qs, QStringLiteral("햇살 두부 %1").arg(key)},
                                     {u"GcdLabel"_qs, u"라벨"_qs}, {u"GcdKyg"_qs, u"ea"_qs}});
            trans.commit();
        }
        // The terminal on a SQLite file of its own, whatever the main runs on.
        ConnParts l;
        l.driver = u"SQLite"_qs;
        QDir().mkpath(DataDir());
        l.database = QDir(DataDir()).filePath(u"terminal.db"_qs);
        localText = MakeConnText(l);
        PosConn.open(localText);
        CreateTables();
        CreateTrsMastLocalTable(QString(), 2107);
        PosSettings.gsSetPosDB = localText;
        PosSettings.gsSetMainDB = mainText;
        PosOnLineMode = 1;
    }
    void TearDown() override
    {
        SetStatementHook({});
        SetGoodsFormsFloor(2000);
        DbTest::TearDown();
    }

    // The day's download in this process, one goods renamed on the main: the goods the terminal's
    // own triggers saw written ("d|key", "i|key"), and whether the terminal's goods were read.
    std::pair<QStringList, bool> Today(int renamed)
    {
        MainConn.execute(u"Update GdsCode Set GcdName=? Where GcdKey=?"_qs, {QStringLiteral("묵은 두부 %1").arg(renamed), renamed});
        for (const char* sql : {"CREATE TABLE IF NOT EXISTS GdsWrites (Op TEXT, K NUMERIC)",
                                "CREATE TRIGGER IF NOT EXISTS GdsWritesIn AFTER INSERT ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('i', new.GcdKey); END",
                                "CREATE TRIGGER IF NOT EXISTS GdsWritesOut AFTER DELETE ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('d', old.GcdKey); END",
                                "CREATE TRIGGER IF NOT EXISTS GdsWritesUp AFTER UPDATE ON GdsCode BEGIN INSERT INTO GdsWrites VALUES ('u', old.GcdKey); END",
                                "DELETE FROM GdsWrites"})
            PosConn.execute(QString::fromLatin1(sql));
        bool localRead = false;
        SetStatementHook([&](const QString& sql) { localRead = localRead || sql == u"SELECT * FROM GdsCode"; });
        EXPECT_EQ(DownloadMasterTables().Failed, QStringList());
        SetStatementHook({});
        QStringList writes;
        for (Recordset rs = PosConn.query(u"SELECT Op || '|' || K FROM GdsWrites ORDER BY K, Op"_qs); !rs.eof(); rs.moveNext())
            writes << rs.getText(0);
        for (const char* t : {"GdsWritesIn", "GdsWritesOut", "GdsWritesUp"})
            PosConn.execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(t));
        EXPECT_EQ(GoodsRowsOf(PosConn), GoodsRowsOf(MainConn));
        EXPECT_TRUE(GoodsWordIndexWhole(PosConn));
        EXPECT_EQ(GoodsWordIndexRows(PosConn), FreshGoodsWordIndexRows(PosConn));
        return {writes, localRead};
    }

    QString mainText, localText;
    IsolatedDirs dirs;
};

// Yesterday's downloads run in another process (each kind of form a main's goods are kept by);
// today's here writes only the goods renamed since. A form an earlier build kept (another tag,
// digests of another algorithm) is not taken: the first morning reads the terminal's goods, the
// next does not.
TEST_P(KeptGoodsFormsTest, AMorningInANewProcessComparesWithWhatYesterdaysKept)
{
    const struct {
        const char* what;
        bool onPostgres;    // the main the case needs
        const char* mainSql;   // run on the main first
        bool earlierBuild;  // yesterday's forms kept under an earlier build's tag, in this process
    } cases[] = {
        {"the values of a SQLite main's goods", false, nullptr, false},
        {"a PostgreSQL main's row versions", true, nullptr, false},
        {"forms an earlier build kept", false, nullptr, true},
        {"forms an earlier build kept", true, nullptr, true},
        // A column of a type whose text is not the stored value's: the rows are compared by their lines.
        {"a PostgreSQL main's COPY lines", true, "Alter Table GdsCode Alter Column GcdDanga Type double precision", false},
    };
    int renamed = 100;
    for (const auto& c : cases) {
        if (c.onPostgres != isPostgres())
            continue;
        SCOPED_TRACE(c.what);
        PosConn.execute(u"DELETE FROM GdsCode"_qs);
        if (c.mainSql)
            MainConn.execute(QString::fromLatin1(c.mainSql));
        if (!c.earlierBuild) {
            // A new catalogue, then a day that compared it (a SQLite main's goods are read that day).
            PosConn.close();
            const auto child = StartChildTest(u"KeptGoodsFormsChild.Days"_qs, {{u"ZEVPOS_FORMS_MAIN"_qs, mainText},
                                                                             {u"ZEVPOS_FORMS_LOCAL"_qs, localText},
                                                                             {u"ZEVPOS_FORMS_DAYS"_qs, u"2"_qs}});
            ASSERT_TRUE(child->waitForFinished(120000));
            ASSERT_TRUE(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0) << child->readAllStandardOutput().constData();
            PosConn.open(localText);
        } else {
            SetGoodsFormsFloor(1);
            for (int day = 0; day < 2; ++day)
                ASSERT_EQ(DownloadMasterTables().Failed, QStringList());
            // The kept forms as an earlier build wrote them: its tag, digests that are not today's.
            QByteArray kept = PosConn.query(u"SELECT GcfForms FROM GdsCodeForms"_qs).value(0).toByteArray();
            ASSERT_GE(kept.size(), 32);
            kept.replace(0, 15, "GdsCodeForms/1/");
            for (qsizetype at = 24; at + 8 <= kept.size(); at += 16)
                qToLittleEndian<quint64>(qFromLittleEndian<quint64>(kept.constData() + at) ^ 0x10, kept.data() + at);
            PosConn.execute(u"UPDATE GdsCodeForms SET GcfForms = ?"_qs, {SqlValue::ofRead(kept)});
        }
        SetGoodsFormsFloor(1);
        const auto [writes, localRead] = Today(++renamed);
        EXPECT_EQ(writes, (QStringList{QStringLiteral("d|%1").arg(renamed), QStringLiteral("i|%1").arg(renamed)}));
        EXPECT_EQ(localRead, c.earlierBuild);
        if (c.earlierBuild) {
            const auto [next, readAgain] = Today(++renamed);
            EXPECT_EQ(next, (QStringList{QStringLiteral("d|%1").arg(renamed), QStringLiteral("i|%1").arg(renamed)}));
            EXPECT_FALSE(readAgain) << "the terminal's goods read again";
        }
        SetGoodsFormsFloor(2000);
    }
}

ZEVPOS_DB_TEST(KeptGoodsFormsTest);

} // namespace

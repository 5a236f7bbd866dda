// The master download into a terminal whose disk fills up for real: each table keeps its old
// rows, and the cashier reads that the disk is full (its folder and the room left), at this login
// and at the next one, which meets the same.
#include "support/db_fixture.h"
#include "support/failure_box.h"
#include "support/full_disk.h"
#include "support/isolated_dirs.h"

#include "core/paths.h"
#include "core/settings.h"
#include "db/conn_text.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "db/table_catalogue.h"
#include "exchange/master_download.h"

#include <QDir>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// Fills a small disk under a terminal's database and runs the master download against it twice.
// The main database is given 4000 goods, the terminal one goods of its own, and the disk is filled
// only once both are set up. Each pass then checks the result's failures, the goods left on the
// terminal and the one box the cashier sees. The downloads work through the global links and
// settings, so these must be in place before the first pass.
class DownloadFullDiskTest : public DbTest {
protected:
    // The links are globals that outlive the fixture, so they are closed before the base tears
    // down.
    void TearDown() override
    {
        PosConn.close();
        MainConn.close();
        DbTest::TearDown();
    }
    IsolatedDirs dirs;
};

TEST_P(DownloadFullDiskTest, AFullDiskIsNamedAtEveryLoginThatMeetsIt)
{
    FullDisk disk(false);
    if (!disk.real()) {
        std::cout << "no disk of its own can be mounted here (not root): the full disk is not met" << std::endl;
        GTEST_SKIP();
    }
    const QString mainText = makeDatabase();
    MainConn.open(mainText, ShareMode::Separate);
    // The first 21 names leave out the month's TrsMast, which is made by its own call below.
    for (const QString& t : MasterTables(2107).mid(0, 21))
        CreateCatalogueTable(MainConn, t, t);
    CreateCatalogueTable(MainConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
    CreateTrsMastTable(QString(), 2107);
    // More goods than the disk has room for.
    MainConn.execute(QStringLiteral("INSERT INTO GdsCode(GcdKey, GcdNo, GcdName) WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL "
                                    "SELECT k + 1 FROM n WHERE k < 4000) SELECT k, k, 'goods name long enough to fill pages ' || k FROM n"));

    ConnParts terminal;
    terminal.driver = QStringLiteral("SQLite");
    // Only the terminal's file is put on this disk, as SQLite whichever engine the main runs on.
    terminal.database = QDir(disk.path()).filePath(QStringLiteral("pos.db"));
    PosConn.open(MakeConnText(terminal));
    CreateTables();
    CreateTrsMastLocalTable(QString(), 2107);
    PosConn.execute(QStringLiteral("INSERT INTO GdsCode(GcdKey, GcdNo, GcdName) VALUES (1, 1, '어제 상품')"));
    PosSettings.gsSetPosDB = MakeConnText(terminal);
    PosSettings.gsSetMainDB = mainText;
    PosOnLineMode = 1;
    // Filled last: the tables and yesterday's goods above need room to be written.
    disk.fill();

    for (int login = 1; login <= 2; ++login) {
        SCOPED_TRACE(login);
        const MasterDownloadResult r = DownloadMasterTables();
        ASSERT_FALSE(r.Failed.isEmpty());
        // With one old row, the first name read tells old from new: the main's names start with
        // "goods name".
        EXPECT_EQ(PosConn.query(QStringLiteral("SELECT GcdName FROM GdsCode")).getText(0), QStringLiteral("어제 상품"));
        // Without this the second pass would count two boxes.
        services.msg.boxes.clear();
        ShowMasterDownloadNotice(r);
        ASSERT_EQ(services.msg.boxes.size(), 1u);
        const QString text = services.msg.boxes[0].text;
        EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("전송오류!!"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("코드 수신 실패: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(disk.causeWords())) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(disk.path()))) << text.toStdString();
        EXPECT_EQ(CashierTextFault(text), QString()) << text.toStdString();
    }
}

} // namespace

ZEVPOS_DB_TEST(DownloadFullDiskTest);

// The demo store: what the login, the goods lookups and the walk-in sale need, on each engine.
#include "core/cp949.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "demo_store.h"
#include "devices/printer_port.h"
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

TEST(DemoStore, Ean13CheckDigits)
{
    const std::pair<const char16_t*, int> cases[] = {
        {u"400638133393", 1}, {u"590123412345", 7}, {u"880000000000", 8}, {u"880123456789", 3}};
    for (const auto& [digits, check] : cases)
        EXPECT_EQ(Ean13CheckDigit(QString::fromUtf16(digits)), check) << QString::fromUtf16(digits).toStdString();
}

class DemoStoreTest : public DbTest {};

TEST_P(DemoStoreTest, StoreHasACashierGoodsTheWalkInAccountAndSettings)
{
    const QString local = makeDatabase();
    EXPECT_FALSE(DemoStoreExists(connText()));
    CreateDemoStore({connText(), local, 250});
    EXPECT_TRUE(DemoStoreExists(connText()));

    // The login's user check, in the common subset.
    Recordset user = conn().query(
        u"SELECT A.*, B.PcdNo, B.PcdName, B.PcdMbTele FROM LogOn A LEFT JOIN PsnCode B ON A.LogPsnKey = B.PcdKey"
        " WHERE A.LogID = ? AND A.LogPwd = ?"_s,
        {QString::fromUtf16(kDemoCashierId), QString::fromUtf16(kDemoCashierPassword)});
    ASSERT_EQ(user.recordCount(), 1);
    EXPECT_FALSE(user.getText(u"PcdName"_s).isEmpty());
    EXPECT_EQ(user.getInt(u"PcdNo"_s), 1);

    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM TrsCode WHERE TcdNo = 88000"_s).getInt(0), 1);
    EXPECT_EQ(conn().query(u"SELECT RegInt FROM ZevRegistry WHERE RegKey = 'zevmultitable'"_s).getInt(0), 1);
    EXPECT_GE(conn().query(u"SELECT RegInt FROM ZevRegistry WHERE RegKey = 'ZevMainVersion'"_s).getInt(0), 200);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM ComCode"_s).getInt(0), 1);
    // A member with a card, a partner on credit with a limit, the receipt's heading.
    Recordset member = conn().query(u"SELECT CcdNo, CcdBarcode FROM CstCode WHERE CcdBarcode <> ''"_s);
    ASSERT_EQ(member.recordCount(), 1);
    EXPECT_EQ(member.getInt(0), kDemoMemberNo);
    EXPECT_EQ(member.getText(1), QString::fromUtf16(kDemoMemberCard));
    EXPECT_EQ(Ean13CheckDigit(member.getText(1).left(12)), member.getText(1).right(1).toInt());
    Recordset partner = conn().query(u"SELECT TcdVelda, TcdSss5 FROM TrsCode WHERE TcdNo = ?"_s, {kDemoPartnerNo});
    ASSERT_EQ(partner.recordCount(), 1);
    EXPECT_EQ(partner.getMoney(0), Currency::fromInt(kDemoPartnerLimit));
    EXPECT_EQ(partner.getInt(1), 1);
    // Every customer has a mobile number whose last four digits find him alone; the partner's
    // ledger of the month has his carried-forward balance and one day.
    Recordset phones = conn().query(u"SELECT CcdHp FROM CstCode"_s);
    QSet<QString> endings;
    for (; !phones.eof(); phones.moveNext())
        endings.insert(phones.getText(0).trimmed().right(4));
    EXPECT_EQ(phones.recordCount(), 3);
    EXPECT_EQ(endings.size(), 3);
    const QString ledger = u"TrsMast"_s + platform::Today().toString(u"yyMM"_s);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM "_s + ledger + u" WHERE TmsTrsKey = 2"_s).getInt(0), 2);
    // The heading line under the store's name is not the name again (the receipt prints that).
    const QString printedName = conn().query(u"SELECT ComPrtName FROM ComCode"_s).getText(0);
    EXPECT_EQ(printedName, u"제브 데모마트"_s);
    EXPECT_EQ(conn().query(u"SELECT RegChar FROM ZevRegistry WHERE RegKey = 'PosPrnHead1'"_s).getText(0), u"신선한 동네 마트"_s);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM ZevRegistry WHERE RegChar = ?"_s, {printedName}).getInt(0), 0);
    // The members earn points: the receipt shows the points account.
    EXPECT_EQ(conn().query(u"SELECT RegInt FROM ZevRegistry WHERE RegKey = 'PosCstPanPrt'"_s).getInt(0), 1);
    // A member's card purchase earns points (the card rate), as a cash one does.
    EXPECT_EQ(conn().query(u"SELECT RegInt FROM ZevRegistry WHERE RegKey = 'PosCstJumsu2'"_s).getInt(0), 1000);

    Recordset goods = conn().query(u"SELECT GcdKey, GcdName, GcdBarcode, GcdMech, GcdTax FROM GdsCode ORDER BY GcdKey"_s);
    ASSERT_EQ(goods.recordCount(), 250);
    QSet<QString> barcodes;
    for (; !goods.eof(); goods.moveNext()) {
        const QString bar = goods.getText(u"GcdBarcode"_s);
        ASSERT_EQ(bar.size(), 13);
        EXPECT_EQ(bar.right(1).toInt(), Ean13CheckDigit(bar.left(12))) << bar.toStdString();
        barcodes.insert(bar);
        const QString name = goods.getText(u"GcdName"_s);
        EXPECT_TRUE(name.contains(QRegularExpression(u"[가-힣]"_s))) << name.toStdString();
        EXPECT_LE(Cp949Width(name), 50);
        EXPECT_GT(goods.getMoney(u"GcdMech"_s), Currency());
    }
    EXPECT_EQ(barcodes.size(), 250);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM GdsName"_s).getInt(0), 250);

    // The month's tables are there on the main database, and the local one has the masters too.
    const QDate today = platform::Today();
    const QString month = QStringLiteral("PanChit%1").arg((today.year() % 100) * 100 + today.month(), 4, 10, QLatin1Char('0'));
    EXPECT_TRUE(TableExists(conn(), month));
    Connection pos;
    pos.open(local);
    EXPECT_EQ(pos.query(u"SELECT COUNT(*) FROM LogOn"_s).getInt(0), 1);
    EXPECT_EQ(pos.query(u"SELECT COUNT(*) FROM GdsCode"_s).getInt(0), 250);
    EXPECT_EQ(pos.query(u"SELECT COUNT(*) FROM CstCode"_s).getInt(0), 3);
    EXPECT_EQ(pos.query(u"SELECT GcdBarcode FROM GdsCode WHERE GcdKey = 3"_s).getText(0), DemoGoodsBarcode(3));
    EXPECT_TRUE(TableExists(pos, u"PanChitT"_s + month.mid(7)));

    // A second run adds nothing.
    CreateDemoStore({connText(), local, 250});
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM GdsCode"_s).getInt(0), 250);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM CstCode"_s).getInt(0), 3);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM "_s + ledger).getInt(0), 2);
    EXPECT_EQ(conn().query(u"SELECT COUNT(*) FROM ZevRegistry"_s).getInt(0), 9);
    // The membership service is on, with its stand-in's client code.
    EXPECT_EQ(conn().query(u"SELECT RegChar FROM ZevRegistry WHERE RegKey='OneMoaClientCode'"_s).getText(0).trimmed(),
              u"DEMO01"_s);
    EXPECT_FALSE(MainConn.isOpen());
    EXPECT_FALSE(PosConn.isOpen());
}

TEST_P(DemoStoreTest, MissingStoreIsMadeAndNotMistakenForAnExistingOne)
{
    QString mainText, localText, dropName;
    if (isSqlite()) {
        ConnParts p = ParseConnText(connText());
        const QString dir = QFileInfo(p.database).absolutePath() + u"/new/store"_s;
        p.database = dir + u"/main.db"_s;
        mainText = MakeConnText(p);
        p.database = dir + u"/pos.db"_s;
        localText = MakeConnText(p);
        EXPECT_FALSE(DemoStoreExists(mainText));
        EXPECT_FALSE(QFileInfo::exists(dir + u"/main.db"_s));
    } else {
        ConnParts p = ParseConnText(qEnvironmentVariable("ZEVPOS_TEST_PG"));
        // Letter case kept: the store is opened by the name as written.
        dropName = u"zt_Demo_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        p.database = dropName;
        mainText = MakeConnText(p);
        localText = makeDatabase();
        EXPECT_FALSE(DemoStoreExists(mainText));
    }
    CreateDemoStore({mainText, localText, 20});
    EXPECT_TRUE(DemoStoreExists(mainText));
    {
        Connection c;
        c.open(mainText, ShareMode::Separate);
        EXPECT_EQ(c.query(u"SELECT COUNT(*) FROM GdsCode"_s).getInt(0), 20);
    }
    if (!dropName.isEmpty()) {
        Connection admin;
        admin.open(qEnvironmentVariable("ZEVPOS_TEST_PG"), ShareMode::Separate);
        admin.execute(admin.dialect().dropDatabaseSql(dropName));
    }
}

ZEVPOS_DB_TEST(DemoStoreTest);

TEST(DemoStoreSettings, ConnectionTextsReachTheSettingsTheLoginReads)
{
    IsolatedDirs dirs;
    const QString main = u"server=;driver={SQLite};uid=;pwd=;database=main.db"_s;
    const QString local = u"server=;driver={SQLite};uid=;pwd=;database=pos.db"_s;
    WriteDemoConnSettings(main, local, false);

    // The login's first-run check finds a stored date and loads the texts.
    EXPECT_FALSE(PrepareLoginSettings());
    EXPECT_EQ(PosSettings.gsSetMainDB, main);
    EXPECT_EQ(PosSettings.gsSetPosDB, local);
    EXPECT_EQ(PosSettings.giSetPosNo, 1);
    // Scrambled in the store, not plain.
    EXPECT_FALSE(GetSetting(u"gsSetMainDB"_s).contains(u"SQLite"_s));

    // A terminal set up for another store keeps it unless told otherwise.
    WriteDemoConnSettings(u"other"_s, u"other"_s, false);
    EXPECT_EQ(StoredMainConnText(), main);
    WriteDemoConnSettings(u"server=x;driver={PostgreSQL};uid=u;pwd=;database=s"_s, local, true);
    EXPECT_EQ(StoredMainConnText(), u"server=x;driver={PostgreSQL};uid=u;pwd=;database=s"_s);
    EXPECT_EQ(StoredLocalConnText(), local);
}

// The terminal's devices: the receipt printer is a file in the data folder that every job is
// appended to, the card network the KIS simulator, and no serial scanner port to fail at start.
TEST(DemoStoreSettings, DevicesAreTheVirtualOnes)
{
    IsolatedDirs dirs;
    WriteDemoConnSettings(u"server=;driver={SQLite};uid=;pwd=;database=main.db"_s,
                          u"server=;driver={SQLite};uid=;pwd=;database=pos.db"_s, false);
    WriteDemoDeviceSettings();
    EXPECT_FALSE(PrepareLoginSettings());
    EXPECT_EQ(PosSettings.giSetPrint, 2);
    EXPECT_EQ(PosSettings.giSetVan, 10);
    EXPECT_TRUE(PosSettings.gsSetScan.isEmpty());
    EXPECT_EQ(GetSetting(u"giSetVanSim"_s), u"1"_s);
    EXPECT_EQ(DemoPrinterPath(), QDir(DataDir()).filePath(u"receipts.prn"_s));
    for (const char* job : {"first\r\n", "second\r\n"}) {
        PortPrinterSink sink(PosSettings.gsSetPrnPort, PortMapFromSettings());
        PrinterJob print(sink);
        print.command(QByteArray(job));
    }
    QFile printed(DemoPrinterPath());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), QByteArray("first\r\nsecond\r\n"));
}

// The tool says where the store is, never with the database password.
TEST(DemoTool, NeverPrintsTheDatabasePassword)
{
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(u"../zevpos_demo"_s);
    ASSERT_TRUE(QFileInfo::exists(tool)) << tool.toStdString();
    QTemporaryDir dir;
    const QString main = MakeConnText({"", "SQLite", "", "s3cr;et", dir.filePath(u"main.db"_s)});
    const QString local = MakeConnText({"", "SQLite", "", "l0calpw", dir.filePath(u"pos.db"_s)});
    QProcess p;
    p.start(tool, {u"--main"_s, main, u"--local"_s, local, u"--goods"_s, u"3"_s, u"--data-dir"_s,
                   dir.filePath(u"data"_s), u"--config-dir"_s, dir.filePath(u"config"_s)});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"Demo store ready"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"pwd=****"_s)) << out.toStdString();
    EXPECT_FALSE(out.contains(u"s3cr"_s)) << out.toStdString();
    EXPECT_FALSE(out.contains(u"l0calpw"_s)) << out.toStdString();
}

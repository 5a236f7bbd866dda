// The switches and the customer-server link through a real network failure: a relay between the
// terminal and a PostgreSQL cluster resets, refuses or black-holes the links. PostgreSQL only
// (the local database needs no network).
#include "support/db_fixture.h"
#include "support/isolated_dirs.h"
#include "support/tcp_relay.h"

#include "core/session.h"
#include "db/conn_text.h"
#include "db/cst_server.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "exchange/online_switch.h"
#include "exchange/screen_exchange.h"
#include "exchange/server_tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class RelaySwitchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "the local database has no network to fail";
        const auto [host, port] = ConnServer(connText());
        relay = std::make_unique<TcpRelay>(host, port);
        ASSERT_TRUE(relay->started()) << relay->error().toStdString();
        conn().execute(u"CREATE TABLE ComCode (CcdKey INT)"_s);
        localText = u"server=;driver={SQLite};uid=;pwd=;database="_s + dirs.filePath(u"local.db"_s);
        SetConnTextSource([this](int16_t flag) { return flag == 0 ? RelayedConnText(connText(), *relay) : localText; });
        ASSERT_EQ(DBConnect(MainConn, 0), 0);
        ASSERT_EQ(DBConnect(PosConn, 1), 0);
        PosOnLineMode = 1;
        WorkDate = {2021, 7, 15};
    }
    void TearDown() override
    {
        SetStatementHook({});
        SetConnTextSource({});
        CstServerConn.close();
        CstServerState = 0;
        CstServerSettings = {};
        ClearDbState();
        relay.reset();
        DbTest::TearDown();
    }

    // The customer server is this test's database, reached through the relay.
    void ConfigureCustomerServer()
    {
        const ConnParts p = ParseConnText(connText());
        CstServerSettings.SupTrsNo = 7;
        CstServerSettings.ServerName = u"127.0.0.1"_s;
        CstServerSettings.Port = QString::number(relay->port());
        CstServerSettings.UserID = p.uid;
        CstServerSettings.Password = p.pwd;
        CstServerSettings.Database = p.database;
        CstServerState = 1;
    }
    bool ServerTableThere(const QString& name) { return SchemaTableExists(conn(), name) != 0; }

    IsolatedDirs dirs;
    std::unique_ptr<TcpRelay> relay;
    QString localText;
};

TEST_P(RelaySwitchTest, ResetLinkSwitchesOnceAndTheSaleGoesOnLocally)
{
    EXPECT_FALSE(CheckOnline());
    ASSERT_TRUE(relay->resetAll());
    EXPECT_TRUE(CheckOnline());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, u"오프라인으로 전환합니다 !"_s);
    EXPECT_EQ(PosOnLineMode, 2);
    ASSERT_TRUE(MainConn.sharesWith(PosConn));
    EXPECT_EQ(ExistsPanChitTable(QString(), 2107, 0), 1);

    // The sale's two transactions on one link: no "database is locked".
    MainConn.execute(u"CREATE TABLE SaleProbe (n INT)"_s);
    MainConn.beginTrans();
    PosConn.beginTrans();
    MainConn.execute(u"INSERT INTO SaleProbe VALUES (1)"_s);
    PosConn.execute(u"INSERT INTO SaleProbe VALUES (2)"_s);
    PosConn.commitTrans();
    MainConn.commitTrans();
    EXPECT_EQ(PosConn.query(u"SELECT COUNT(*) FROM SaleProbe"_s).getInt(0), 2);

    EXPECT_FALSE(CheckOnline());
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

// A statement that met the dropped link first (a step of the idle sales screen) leaves the driver
// calling the link closed: the statements after it must still read a lost link, or the next scan
// takes "not found" for its goods instead of switching offline.
TEST_P(RelaySwitchTest, LinkSeenDroppedStaysLostForTheStatementsAfter)
{
    ASSERT_TRUE(relay->resetAll());
    ASSERT_TRUE(relay->refuse());
    for (int i = 0; i < 2; ++i) {
        try {
            MainConn.query(u"SELECT count(*) FROM ComCode"_s);
            ADD_FAILURE() << "statement " << i << " ran on a dropped link";
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::ConnectionLost) << "statement " << i << ": " << e.description().toStdString();
        }
    }
    EXPECT_TRUE(CheckOnline());
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
}

TEST_P(RelaySwitchTest, BlackHoledServerSwitchesWithinTheProbeBound)
{
    ASSERT_TRUE(relay->blackHole());
    // Returns: the probe gives up after its bound instead of waiting on the network for ever.
    EXPECT_TRUE(CheckOnline());
    EXPECT_EQ(PosOnLineMode, 2);
    EXPECT_TRUE(MainConn.sharesWith(PosConn));
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

TEST_P(RelaySwitchTest, ServerGoneAndLocalGoneEndsTheProgram)
{
    ASSERT_TRUE(relay->resetAll());
    ASSERT_TRUE(relay->refuse());
    localText = u"server=;driver={SQLite};uid=;pwd=;database=/nonexistent/dir/local.db"_s;
    EXPECT_THROW(CheckOnline(), platform::ProgramEnded);
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_EQ(services.msg.boxes[1].title, u"DB연결실패"_s);
}

TEST_P(RelaySwitchTest, CustomerServerCutThenLinkedAgain)
{
    ConfigureCustomerServer();
    screenExchange().OpenServerConnection();
    ASSERT_EQ(CstServerState, 2);
    screenExchange().EnsureServerTables(2107);
    for (const char* t : {"PanChitT2107", "PanListT2107", "CstWnjgT2107", "PosLogs2107"})
        EXPECT_TRUE(ServerTableThere(QString::fromLatin1(t))) << t;
    // A second connect in the month only tests.
    QStringList sent;
    SetStatementHook([&](const QString& sql) { sent << sql; });
    screenExchange().EnsureServerTables(2107);
    EXPECT_TRUE(sent.filter(u"CREATE"_s).isEmpty()) << sent.join(u'\n').toStdString();

    ASSERT_TRUE(relay->resetAll());
    EXPECT_TRUE(CheckCustomerServerOnline());
    EXPECT_EQ(CstServerState, 1);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, u"통합고객 오프라인으로 전환합니다 !"_s);
    EXPECT_EQ(PosOnLineMode, 1);   // the main connection is not probed here
    sent.clear();
    EXPECT_FALSE(CheckCustomerServerOnline());
    EXPECT_TRUE(sent.isEmpty());

    // Refused: the state stays 1 and nothing is said.
    ASSERT_TRUE(relay->refuse());
    screenExchange().OpenServerConnection();
    EXPECT_EQ(CstServerState, 1);
    EXPECT_EQ(services.msg.boxes.size(), 1u);

    // Back: a new link, and the month's missing table made again.
    conn().execute(u"DROP TABLE PanListT2107"_s);
    ASSERT_TRUE(relay->pass());
    screenExchange().OpenServerConnection();
    ASSERT_EQ(CstServerState, 2);
    screenExchange().EnsureServerTables(2107);
    EXPECT_TRUE(ServerTableThere(u"PanListT2107"_s));
    EXPECT_GE(ProbeCstServerConn(), 0);
    SetStatementHook({});
}

// A customer server without the store table the probe reads would be linked, then dropped at the
// first customer's sale, every time: it is not linked, and the cashier is told why.
TEST_P(RelaySwitchTest, CustomerServerWithoutTheProbesTableIsNotLinkedAndSaysWhy)
{
    conn().execute(u"DROP TABLE ComCode"_s);
    ConfigureCustomerServer();
    screenExchange().OpenServerConnection();
    EXPECT_EQ(CstServerState, 1);
    EXPECT_FALSE(CstServerConn.isOpen());
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].text, QString::fromUtf16(kCstServerNoProbeTable));
    EXPECT_EQ(services.msg.boxes[0].title, u"통신오류"_s);
    // Nothing for the switch to say: the link was never made.
    EXPECT_FALSE(CheckCustomerServerOnline());
    EXPECT_EQ(services.msg.boxes.size(), 1u);

    // The table made on the server: the next click links it, silently, and it stays linked.
    conn().execute(u"CREATE TABLE ComCode (CcdKey INT)"_s);
    screenExchange().OpenServerConnection();
    ASSERT_EQ(CstServerState, 2);
    EXPECT_FALSE(CheckCustomerServerOnline());
    EXPECT_EQ(CstServerState, 2);
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

TEST_P(RelaySwitchTest, StoresConnectingAtOneMomentAllSucceed)
{
    const QString peer = QCoreApplication::applicationDirPath() + u"/../zevpos_schema_peer"_s;
    ASSERT_TRUE(QFile::exists(peer)) << peer.toStdString();
    const QString server = makeDatabase();
    constexpr int kStores = 4;
    std::vector<std::unique_ptr<QProcess>> peers;
    for (int s = 0; s < kStores; ++s) {
        auto& p = peers.emplace_back(std::make_unique<QProcess>());
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(peer, {u"--customer"_s, server, u"--month"_s, u"2107"_s});
    }
    for (auto& p : peers) {
        QByteArray out;
        while (!out.contains("ready\n") && p->waitForReadyRead(60000))
            out += p->readAll();
        ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
    }
    for (auto& p : peers) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
    }
    for (auto& p : peers) {
        ASSERT_TRUE(p->waitForFinished(180000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(u"OK"_s)) << out.toStdString();
    }
    Connection check;
    check.open(server, ShareMode::Separate);
    for (const char* t : {"PanChitT2107", "PanListT2107", "CstWnjgT2107", "PosLogs2107"})
        EXPECT_EQ(SchemaTableExists(check, QString::fromLatin1(t)), 1) << t;
}

ZEVPOS_DB_TEST(RelaySwitchTest);

} // namespace

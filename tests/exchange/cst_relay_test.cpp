// The queued customer sales sent to a PostgreSQL customer server behind a relay that cuts every
// link in the middle of the sending: the rest stay queued, and once the link is made again each
// sale is on the server once and each customer raised once. PostgreSQL only.
#include "cst_exchange_fixture.h"
#include "support/tcp_relay.h"

#include "db/conn_text.h"
#include "exchange/cst_queue_send.h"
#include "exchange/cst_server_post.h"
#include "db/server_answer.h"
#include "exchange/screen_exchange.h"

#include <memory>

namespace {

class CstRelayTest : public CstExchangeTest {
protected:
    void SetUp() override
    {
        CstExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "the customer server is a PostgreSQL server";
        const auto [host, port] = ConnServer(serverText);
        relay = std::make_unique<TcpRelay>(host, port);
        ASSERT_TRUE(relay->started()) << relay->error().toStdString();
        const ConnParts p = ParseConnText(serverText);
        CstServerSettings = {12, u"127.0.0.1"_qs, p.database, p.uid, u"trusted"_qs, QString::number(relay->port())};
        direct.open(serverText, ShareMode::Separate);
        // The store table the link's probe reads: without it the server is not linked.
        CreateCatalogueTable(direct, u"ComCode"_qs, u"ComCode"_qs);
        CstServerConn.close();
        CstServerState = 1;
        screenExchange().OpenServerConnection();
        ASSERT_EQ(CstServerState, 2);
    }
    void TearDown() override
    {
        SetStatementHook({});
        CstServerConn.close();
        relay.reset();
        CstExchangeTest::TearDown();
    }
    std::unique_ptr<TcpRelay> relay;
    Connection direct;   // the server seen past the relay
};

TEST_P(CstRelayTest, LinkCutInTheMiddleOfTheSendingLosesAndDoublesNothing)
{
    AddServerCustomer(5, 12, 2, 1000, 10);
    for (int no = 1; no <= 3; ++no) {
        LiveSale(QStringLiteral("20210630"), no, 5, C(100), C(1));
        WriteSaleStagingOn(0);
    }
    // Every link reset as the second sale's server COMMIT is about to go.
    int commits = 0;
    SetStatementHook([&](const QString& sql) {
        if (sql.startsWith(u"COMMIT", Qt::CaseInsensitive) && ++commits == 3)
            relay->resetAll();
    });
    const QueueSendResult cut = SendQueuedSales();
    SetStatementHook({});
    EXPECT_FALSE(cut.Error.isEmpty());
    EXPECT_EQ(cut.Sent, 1);
    EXPECT_EQ(PosConn.transDepth(), 0);
    EXPECT_EQ(Count(PosConn, u"Select count(*) From PanChitOn"_qs), 2);

    // The cashier clicks the points label again: a new link, and the queue goes.
    CstServerState = 1;
    screenExchange().OpenServerConnection();
    ASSERT_EQ(CstServerState, 2);
    EXPECT_EQ(SendQueuedSales().Error, QString());
    EXPECT_EQ(Count(PosConn, u"Select count(*) From PanChitOn"_qs), 0);
    EXPECT_EQ(Count(direct, u"Select count(*) From PanChitT2106"_qs), 3);
    EXPECT_EQ(Count(direct, u"Select CcdTcnt From CstCode Where CcdKey=5"_qs), 5);
}

// The link black-holed in the middle of the sending (a statement, not the COMMIT, waits on it):
// the sending ends within the bound of a round trip, the rest stay queued, and the next link sends
// each once.
TEST_P(CstRelayTest, LinkBlackHoledInTheMiddleOfTheSendingEndsWithinTheBoundAndLosesNothing)
{
    struct Bound {
        Bound() { SetServerAnswerWait(1000); }
        ~Bound() { SetServerAnswerWait(0); }
    } bound;
    AddServerCustomer(5, 12, 2, 1000, 10);
    for (int no = 1; no <= 3; ++no) {
        LiveSale(QStringLiteral("20210630"), no, 5, C(100), C(1));
        WriteSaleStagingOn(0);
    }
    // Swallowed as the second sale's first statement on the server goes.
    int inserts = 0;
    SetStatementHook([&](const QString& sql) {
        if (sql.trimmed().startsWith(u"Insert", Qt::CaseInsensitive) && sql.contains(u"PanChitT"_qs, Qt::CaseInsensitive)
            && ++inserts == 2)
            relay->blackHole();
    });
    QueueSendResult cut;
    {
        const RelayDeadline forEver(*relay, 30000);
        cut = SendQueuedSales();
        SetStatementHook({});
        ASSERT_FALSE(forEver.fired()) << "the sending waited until the relay was ended";
    }
    EXPECT_FALSE(cut.Error.isEmpty());
    EXPECT_EQ(cut.Sent, 1);
    EXPECT_EQ(PosConn.transDepth(), 0);
    EXPECT_EQ(Count(PosConn, u"Select count(*) From PanChitOn"_qs), 2);

    // The server drops the swallowed link's transaction once it hears of its end; a new link.
    ASSERT_TRUE(relay->resetAll());
    ASSERT_TRUE(relay->pass());
    CstServerState = 1;
    screenExchange().OpenServerConnection();
    ASSERT_EQ(CstServerState, 2);
    EXPECT_EQ(SendQueuedSales().Error, QString());
    EXPECT_EQ(Count(PosConn, u"Select count(*) From PanChitOn"_qs), 0);
    EXPECT_EQ(Count(direct, u"Select count(*) From PanChitT2106"_qs), 3);
    EXPECT_EQ(Count(direct, u"Select CcdTcnt From CstCode Where CcdKey=5"_qs), 5);
}

ZEVPOS_DB_TEST(CstRelayTest);

} // namespace

// Every round trip to a PostgreSQL server has a bounded wait for its answer: a relay black-holes the
// link under each kind of round trip (a read, a kept read, a read row by row, a write inside a
// transaction and the savepoint beside it, the opening of a link), and each ends within the bound
// as a lost link, the transaction's writes never on the server. PostgreSQL only (the terminal's
// SQLite file has no network to lose).
#include "support/db_fixture.h"
#include "support/tcp_relay.h"

#include "db/server_answer.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Far beyond the bound the tests set: a round trip still waiting then waits for ever.
constexpr int kForEverMs = 30000;

class ServerAnswerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPostgres())
            GTEST_SKIP() << "the terminal's file has no network to lose";
        const auto [host, port] = ConnServer(connText());
        relay = std::make_unique<TcpRelay>(host, port);
        ASSERT_TRUE(relay->started()) << relay->error().toStdString();
        SetServerAnswerWait(1000);
        conn().execute(u"CREATE TABLE Trip (n INT PRIMARY KEY)"_s);
        conn().execute(u"INSERT INTO Trip VALUES (1), (2), (3)"_s);
    }
    void TearDown() override
    {
        SetServerAnswerWait(0);
        relay.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TcpRelay> relay;
};

TEST_P(ServerAnswerTest, EveryKindOfRoundTripOnABlackHoledLinkEndsAsALostLink)
{
    struct Case {
        const char* name;
        std::function<void(Connection&)> before;   // on the link while it still passes
        std::function<void(Connection&)> trip;     // the round trip the link swallows
    };
    const auto none = [](Connection&) {};
    // Each case its own row: a swallowed link's session goes on holding what it wrote.
    const auto writing = [](int n) {
        return [n](Connection& c) {
            c.beginTrans();
            c.execute(u"INSERT INTO Trip VALUES (?)"_s, {n});
        };
    };
    const Case cases[] = {
        {"a read", none, [](Connection& c) { c.query(u"SELECT count(*) FROM Trip"_s); }},
        {"a kept read", [](Connection& c) { c.queryKept(u"SELECT n FROM Trip WHERE n=?"_s, {1}); },
         [](Connection& c) { c.queryKept(u"SELECT n FROM Trip WHERE n=?"_s, {2}); }},
        {"a read row by row", none,
         [](Connection& c) { c.queryEach(u"SELECT n FROM Trip"_s, {}, [](const QStringList&) {}, [](const SqlArgs&, QByteArrayView) {}); }},
        {"a write in a transaction", writing(7), [](Connection& c) { c.executeKept(u"INSERT INTO Trip VALUES (?)"_s, {8}); }},
        {"a savepoint in a transaction", writing(17), [](Connection& c) { Savepoint step(c); }},
        {"the opening of a link", none,
         [this](Connection&) {
             Connection fresh;
             fresh.open(RelayedConnText(connText(), *relay), ShareMode::Separate, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(relay->pass());
        Connection link;
        link.open(RelayedConnText(connText(), *relay), ShareMode::Separate);
        c.before(link);
        ASSERT_TRUE(relay->blackHole());
        {
            const RelayDeadline forEver(*relay, kForEverMs);
            try {
                c.trip(link);
                ADD_FAILURE() << "the round trip answered on a black-holed link";
            } catch (const PosError& e) {
                EXPECT_EQ(e.kind(), PosError::ConnectionLost) << e.description().toStdString();
            }
            ASSERT_FALSE(forEver.fired()) << "the round trip waited until the relay was ended";
            // The transaction ends at once on the lost link, and the next statement fails at once.
            if (link.transDepth() > 0) {
                EXPECT_THROW(link.rollbackTrans(), PosError);
            }
            EXPECT_THROW(link.query(u"SELECT 1"_s), PosError);
            ASSERT_FALSE(forEver.fired()) << "a statement after the lost one waited";
        }
    }
    // Nothing the swallowed transactions wrote is on the server.
    EXPECT_EQ(conn().query(u"SELECT count(*) FROM Trip"_s).getInt(0), 3);
}

// The server ends a statement that runs past the bound itself: the terminal takes it as a lost link,
// its transaction rolled back, and the server is free of it.
TEST_P(ServerAnswerTest, AStatementRunningPastTheBoundIsEndedByTheServerAsALostLink)
{
    Connection link;
    link.open(connText(), ShareMode::Separate);
    link.beginTrans();
    link.execute(u"INSERT INTO Trip VALUES (9)"_s);
    try {
        link.query(u"SELECT pg_sleep(30)"_s);
        ADD_FAILURE() << "a statement past the bound was answered";
    } catch (const PosError& e) {
        EXPECT_EQ(e.kind(), PosError::ConnectionLost) << e.description().toStdString();
    }
    EXPECT_THROW(link.commitTrans(), PosError);
    EXPECT_EQ(conn().query(u"SELECT count(*) FROM Trip"_s).getInt(0), 3);
    EXPECT_EQ(conn().query(u"SELECT count(*) FROM pg_stat_activity WHERE query LIKE 'SELECT pg_sleep%' AND state='active'"_s).getInt(0), 0);
}

ZEVPOS_DB_TEST(ServerAnswerTest);

} // namespace

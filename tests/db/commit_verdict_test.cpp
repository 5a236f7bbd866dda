// unity: alone
// The bounded COMMIT and the verdict on a COMMIT in doubt: a COMMIT whose answer never comes ends
// within its bound in doubt, and the verdict is read from the server it ran on, never guessed: a
// process idle in the transaction is ended first, a COMMIT still running is waited for within its
// bound, and another server answers nothing.
#include "support/db_fixture.h"

#include "db/dialect.h"
#include "support/main_identity.h"
#include "support/standby.h"
#include "support/tcp_relay.h"
#include "support/wait_for.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <memory>
#include <optional>

namespace {

class CommitVerdictTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE Sale (SleKey %1 PRIMARY KEY)").arg(dialect().columnType(ColType::Int32)));
    }
    void TearDown() override
    {
        SetControlHook({});
        SetStatementHook({});
        SetCommitWait(0);
        SetDoubtWait(kDoubtNoticeMs, kDoubtLimitMs);
        DbTest::TearDown();
    }
    int count(const QString& sql, const SqlArgs& args = {}) { return conn().query(sql, args).getInt(0); }
    static bool sold(Connection& c) { return c.query(QStringLiteral("SELECT count(*) FROM Sale")).getInt(0) > 0; }
    bool standbyNamed()
    {
        QSqlQuery q(conn().database());
        return q.exec(QStringLiteral("SHOW synchronous_standby_names")) && q.next()
               && !q.value(0).toString().trimmed().isEmpty();
    }
    // Writes one sale on writer and commits it; the COMMIT must end in doubt.
    void commitInDoubt(Connection& writer)
    {
        writer.beginTrans();
        writer.execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)"));
        try {
            writer.commitTrans();
            ADD_FAILURE() << "the COMMIT was answered";
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::CommitInDoubt) << e.description().toStdString();
        }
        SetControlHook({});
    }
};

// The COMMIT goes into a link that takes it and never answers (nor closes): without a bound the
// till would wait for ever. Past it the link is given up; the server never got the COMMIT and its
// process sits idle in the transaction: it is ended, and the verdict read after it is gone.
TEST_P(CommitVerdictTest, ACommitSwallowedByTheNetworkEndsWithinItsBoundAndIsJudgedUnstored)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite's COMMIT is the terminal's own";
    const auto [host, port] = ConnServer(connText());
    TcpRelay relay(host, port);
    ASSERT_TRUE(relay.started()) << relay.error().toStdString();
    Connection writer;
    writer.open(RelayedConnText(connText(), relay), ShareMode::Separate);
    const qint64 pid = writer.query(QStringLiteral("SELECT pg_backend_pid()")).getInt64(0);
    SetCommitWait(1000);
    SetControlHook([&](const QString& sql, const QSqlDatabase&) {
        if (sql == u"COMMIT") {
            relay.blackHole();
            relay.pass();   // new links reach the server; this one stays swallowed
        }
    });
    QElapsedTimer waited;
    waited.start();
    commitInDoubt(writer);
    // Bounded: the answer never comes on that link (the whole test would wait for ever without).
    EXPECT_LT(waited.elapsed(), 60000);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=? AND state='idle in transaction'"),
                    {pid}),
              1);
    EXPECT_EQ(LookAfterDoubt(writer, sold), std::optional<bool>(false));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sale")), 0);
}

// The COMMIT waits for a synchronous standby that never answers: past the bound the link is given up
// and the commit is in doubt; while the server still runs it the verdict is unknown (its rows are
// not visible yet), and once its process is ended the COMMIT stands and the verdict says so.
TEST_P(CommitVerdictTest, ACommitWaitingForItsStandbyEndsWithinItsBoundAndStandsOnceItsProcessEnds)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server that names a standby";
    ZEVPOS_NEED_STANDBY(conn().database());
    Connection writer;
    writer.open(connText(), ShareMode::Separate);
    const qint64 pid = writer.query(QStringLiteral("SELECT pg_backend_pid()")).getInt64(0);
    SetCommitWait(500);
    SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
        if (sql == u"COMMIT")
            QSqlQuery(db).exec(QStringLiteral("SET LOCAL synchronous_commit = on"));
    });
    commitInDoubt(writer);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=? AND wait_event='SyncRep'"), {pid}), 1);
    SetDoubtWait(50, 300);
    EXPECT_EQ(LookAfterDoubt(writer, sold), std::nullopt);
    count(QStringLiteral("SELECT count(*) FROM (SELECT pg_terminate_backend(?)) t"), {pid});
    ASSERT_TRUE(WaitFor([&] { return count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?"), {pid}) == 0; },
                        30000));
    EXPECT_EQ(LookAfterDoubt(writer, sold), std::optional<bool>(true));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sale")), 1);
}

// The verdict kept from a COMMIT in doubt is asked later: of a link to the same database it is the
// COMMIT's own end; of another database with the same table (a text that now names another
// database, a copy restored elsewhere) it is unknown, never "not stored".
TEST_P(CommitVerdictTest, AVerdictAskedOfAnotherDatabaseIsUnknown)
{
    const QString otherText = makeDatabase();
    Connection other;
    other.open(otherText, ShareMode::Separate);
    other.execute(QStringLiteral("CREATE TABLE Sale (SleKey %1 PRIMARY KEY)").arg(dialect().columnType(ColType::Int32)));
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "the COMMIT was made" : "the COMMIT never went");
        conn().execute(QStringLiteral("DELETE FROM Sale"));
        Connection writer;
        writer.open(connText(), ShareMode::Separate);
        SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
            if (sql != u"COMMIT")
                return;
            if (made)
                QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
        });
        commitInDoubt(writer);
        const Connection::Doubt doubt = writer.commitDoubt();
        EXPECT_FALSE(doubt.server.isEmpty());
        EXPECT_NE(other.serverIdentity(), doubt.server);
        EXPECT_EQ(LookAfterDoubt(other, doubt, sold), std::nullopt);
        Connection same;
        same.open(connText(), ShareMode::Separate);
        EXPECT_EQ(same.serverIdentity(), doubt.server);
        EXPECT_EQ(LookAfterDoubt(same, doubt, sold), std::optional<bool>(made));
    }
}

ZEVPOS_DB_TEST(CommitVerdictTest);

// The verdict asked of a main that only looks like the one the COMMIT went to (the same system
// identifier and database): a copy restored from before the COMMIT, a standby promoted that missed
// it. Each has given the transaction's id since to another transaction, which committed. The
// verdict is read from the rows: a COMMIT whose rows the server lacks did not store them there,
// and one whose rows reached it (the copy taken after it) did.
class CommitVerdictOnReplacedMain : public CommitVerdictTest {
protected:
    void SetUp() override
    {
        if (GetParam() == DbEngine::PostgreSQL && !qEnvironmentVariable("ZEVPOS_TEST_PG").isEmpty()) {
            if (!cluster_)
                cluster_ = std::make_unique<mainid::Cluster>();
            ASSERT_TRUE(cluster_->started()) << cluster_->error().toStdString();
            pgOn_.emplace(*cluster_);
        }
        CommitVerdictTest::SetUp();
    }
    void TearDown() override
    {
        CommitVerdictTest::TearDown();
        pgOn_.reset();
    }
    static void TearDownTestSuite() { cluster_.reset(); }

    static std::unique_ptr<mainid::Cluster> cluster_;
    std::optional<mainid::TestPgOn> pgOn_;
};

std::unique_ptr<mainid::Cluster> CommitVerdictOnReplacedMain::cluster_;

TEST_P(CommitVerdictOnReplacedMain, IsReadFromTheRowsTheServerHolds)
{
    if (!isPostgres())
        GTEST_SKIP() << "a server's life and its transaction ids are PostgreSQL's";
    struct Case {
        mainid::Fault fault;
        bool reached;
    };
    for (const Case c : {Case{mainid::Fault::RestoredCopy, false}, Case{mainid::Fault::PromotedStandby, false},
                         Case{mainid::Fault::RestoredCopy, true}}) {
        const mainid::Fault fault = c.fault;
        const bool reached = c.reached;
        {
            SCOPED_TRACE(std::string(mainid::FaultName(fault)) + (reached ? ", the COMMIT reached it" : ", the COMMIT missed it"));
            conn().execute(QStringLiteral("DELETE FROM Sale"));
            if (!reached) {
                ASSERT_TRUE(cluster_->before(fault)) << cluster_->error().toStdString();
            }
            Connection writer;
            writer.open(connText(), ShareMode::Separate);
            SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
                if (sql != u"COMMIT")
                    return;
                QSqlQuery(db).exec(QStringLiteral("COMMIT"));
                throw PosError(-1, QStringLiteral("응답 끊김"), PosError::ConnectionLost);
            });
            commitInDoubt(writer);
            const Connection::Doubt doubt = writer.commitDoubt();
            ASSERT_NE(doubt.xid, 0);
            if (reached) {
                ASSERT_TRUE(cluster_->before(fault)) << cluster_->error().toStdString();
            }
            ASSERT_TRUE(cluster_->after(fault)) << cluster_->error().toStdString();
            conn() = Connection();
            conn().open(connText(), ShareMode::Separate);
            // It looks like the same server, and the transaction's id names a committed one there.
            EXPECT_EQ(conn().serverIdentity(), doubt.server);
            EXPECT_EQ(conn().query(QStringLiteral("SELECT txid_status(?)"), {doubt.xid}).getText(0), QStringLiteral("committed"));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sale")), reached ? 1 : 0);
            // Asked on the COMMIT's own link (lost with the server it reached) and on a new one.
            EXPECT_EQ(LookAfterDoubt(writer, sold), std::optional<bool>(reached));
            EXPECT_EQ(LookAfterDoubt(conn(), doubt, sold), std::optional<bool>(reached));
        }
    }
}

ZEVPOS_DB_TEST(CommitVerdictOnReplacedMain);

} // namespace

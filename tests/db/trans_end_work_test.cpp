// Work that waits for the end of the outermost transaction, and writes that must outlive it, on
// every engine: however the transaction ends, such a write is stored exactly once.
#include "support/db_fixture.h"

#include "db/dialect.h"
#include "support/running_commit.h"

#include <QSqlQuery>

namespace {

class TransEndWorkTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString key = dialect().columnType(ColType::Int32);
        conn().execute(QStringLiteral("CREATE TABLE Sale (SleKey %1 PRIMARY KEY)").arg(key));
        conn().execute(QStringLiteral("CREATE TABLE Trace (TrcKey %1 PRIMARY KEY)").arg(key));
    }
    int count(const QString& table)
    {
        return conn().query(QStringLiteral("SELECT COUNT(*) FROM ") + table).getInt(0);
    }
    static void trace(Connection& c, int key)
    {
        c.executeLasting([key](Connection& on) {
            on.execute(QStringLiteral("INSERT INTO Trace (TrcKey) VALUES (?)"), {key});
        });
    }
};

TEST_P(TransEndWorkTest, LastingWriteIsStoredOnceHoweverTheTransactionEnds)
{
    enum Ending { Commit, Rollback, CommitAfterInnerRollback };
    struct Case {
        const char* what;
        bool otherHandle;   // written through a second handle on the same link (offline roles)
        bool failBefore;    // a failed statement before the write (PostgreSQL then fails the transaction)
        Ending end;
    };
    const Case cases[] = {
        {"commit", false, false, Commit},
        {"rollback", false, false, Rollback},
        {"rollback through the other role", true, false, Rollback},
        {"inner rollback dooms the commit", true, false, CommitAfterInnerRollback},
        {"failed statement, then commit", false, true, Commit},
        {"failed statement, then rollback", true, true, Rollback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().execute(QStringLiteral("DELETE FROM Sale"));
        conn().execute(QStringLiteral("DELETE FROM Trace"));
        Connection other;
        other.open(connText());
        ASSERT_TRUE(other.sharesWith(conn()));
        Connection& writer = c.otherHandle ? other : conn();
        std::vector<bool> ends;

        conn().beginTrans();
        writer.beginTrans();
        conn().execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)"));
        conn().atTransEnd([&](Connection&, bool committed) { ends.push_back(committed); });
        if (c.failBefore) {
            EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)")), PosError);
        }
        trace(writer, 7);
        const bool aborted = c.failBefore && isPostgres();
        if (!aborted) {
            EXPECT_EQ(count(QStringLiteral("Trace")), 1);   // visible at once
        }
        EXPECT_TRUE(ends.empty());

        if (c.end == CommitAfterInnerRollback)
            writer.rollbackTrans();
        else
            writer.commitTrans();
        const bool commits = c.end != Rollback && c.end != CommitAfterInnerRollback && !aborted;
        if (c.end == Rollback) {
            conn().rollbackTrans();
        } else if (commits) {
            conn().commitTrans();
        } else {
            EXPECT_THROW(conn().commitTrans(), PosError);
        }

        EXPECT_EQ(conn().transDepth(), 0);
        EXPECT_EQ(ends, std::vector<bool>{commits});
        EXPECT_EQ(count(QStringLiteral("Sale")), commits ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("Trace")), 1);
    }
}

// A write refused the first time reaches its caller, leaves the transaction usable and is not
// tried again after the rollback. Outside a transaction both kinds of work simply run.
TEST_P(TransEndWorkTest, RefusedWriteIsReportedAndNotRepeated)
{
    conn().execute(QStringLiteral("INSERT INTO Trace (TrcKey) VALUES (7)"));
    conn().beginTrans();
    EXPECT_THROW(trace(conn(), 7), PosError);
    conn().execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)"));
    trace(conn(), 8);
    conn().rollbackTrans();
    EXPECT_EQ(count(QStringLiteral("Trace")), 2);
    EXPECT_EQ(count(QStringLiteral("Sale")), 0);

    // A repeat that fails reaches whoever rolled back, after the rollback: here the row is back
    // before the repeat comes.
    conn().beginTrans();
    conn().atTransEnd([](Connection& c, bool) { c.execute(QStringLiteral("INSERT INTO Trace (TrcKey) VALUES (9)")); });
    trace(conn(), 9);
    try {
        conn().rollbackTrans();
        ADD_FAILURE() << "the failed repeat was not reported";
    } catch (const PosError& e) {
        EXPECT_EQ(e.kind(), PosError::UniqueViolation);
    }
    EXPECT_EQ(conn().transDepth(), 0);
    EXPECT_EQ(count(QStringLiteral("Trace")), 3);

    bool ran = false;
    conn().atTransEnd([&](Connection&, bool committed) { ran = committed; });
    EXPECT_TRUE(ran);
    trace(conn(), 10);
    EXPECT_EQ(count(QStringLiteral("Trace")), 4);
}

// A COMMIT whose link went down is in doubt: the work waits until the writer has looked and says
// how it ended, and then runs as after a COMMIT or as after a rollback (the lasting write once
// more). A verdict never given drops the work at the link's next transaction.
TEST_P(TransEndWorkTest, WorkOfACommitInDoubtWaitsForTheWritersVerdict)
{
    enum Verdict { Written, NotWritten, None };
    struct Case {
        const char* what;
        bool reachesServer;   // the COMMIT went through before the link went down
        Verdict verdict;
    };
    const Case cases[] = {
        {"not written, found so", false, NotWritten},
        {"written, found so", true, Written},
        {"never settled", false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().execute(QStringLiteral("DELETE FROM Sale"));
        conn().execute(QStringLiteral("DELETE FROM Trace"));
        std::vector<bool> ends;
        conn().beginTrans();
        conn().execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)"));
        conn().atTransEnd([&](Connection&, bool committed) { ends.push_back(committed); });
        trace(conn(), 7);
        SetStatementHook([&](const QString& sql) {
            if (sql.trimmed().compare(u"COMMIT", Qt::CaseInsensitive) != 0)
                return;
            if (c.reachesServer)
                QSqlQuery(conn().database()).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        try {
            conn().commitTrans();
            ADD_FAILURE() << "the lost COMMIT was not reported";
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::CommitInDoubt);
        }
        SetStatementHook({});
        EXPECT_TRUE(ends.empty());   // nothing is known yet
        EXPECT_EQ(count(QStringLiteral("Sale")), c.reachesServer ? 1 : 0);
        if (c.verdict == None) {
            conn().beginTrans();
            conn().rollbackTrans();
            EXPECT_EQ(conn().settleDoubt(false), std::nullopt);
            EXPECT_TRUE(ends.empty());
            continue;
        }
        EXPECT_EQ(conn().settleDoubt(c.verdict == Written), std::nullopt);
        EXPECT_EQ(ends, std::vector<bool>{c.verdict == Written});
        EXPECT_EQ(count(QStringLiteral("Trace")), 1);   // a trace whatever became of the sale
        EXPECT_EQ(conn().settleDoubt(true), std::nullopt);   // once
        EXPECT_EQ(ends.size(), 1u);
    }
}

// A COMMIT whose answer was lost while the server still runs it (here a deferred trigger waits for
// a lock the test holds): the look waits for the server's verdict, tells the cashier it waits,
// and takes the end the server gives, never the rows it cannot see yet. Past its bound it answers
// unknown, and a later look has the verdict. SQLite never runs a COMMIT on after its answer: there
// the rows tell (the tests above).
TEST_P(TransEndWorkTest, ACommitStillRunningIsJudgedByTheServersVerdictOnceItEnds)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite cannot leave a COMMIT running after its answer";
    QSqlQuery ddl(conn().database());
    ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TABLE Refuse (RfsKey int)")));
    ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE FUNCTION sale_end() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                        "PERFORM set_config('lock_timeout', '0', true); "
                                        "PERFORM pg_advisory_xact_lock(4242); "
                                        "IF EXISTS (SELECT 1 FROM Refuse) THEN RAISE EXCEPTION 'refused at the end'; END IF; "
                                        "RETURN NULL; END $$")));
    ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER sale_end AFTER INSERT ON Sale DEFERRABLE INITIALLY "
                                        "DEFERRED FOR EACH ROW EXECUTE FUNCTION sale_end()")));
    enum Ending { Commits, Refused, PastTheBound };
    struct Case {
        const char* what;
        Ending end;
        std::optional<bool> verdict;
    };
    const Case cases[] = {
        {"commits while waited for", Commits, true},
        {"refused while waited for", Refused, false},
        {"still running past the bound", PastTheBound, std::nullopt},
    };
    const auto look = [](Connection& c) { return c.query(QStringLiteral("SELECT count(*) FROM Sale")).getInt(0) > 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().execute(QStringLiteral("DELETE FROM Sale"));
        conn().execute(QStringLiteral("DELETE FROM Refuse"));
        if (c.end == Refused)
            conn().execute(QStringLiteral("INSERT INTO Refuse (RfsKey) VALUES (1)"));
        Connection holder;
        holder.open(connText(), ShareMode::Separate);
        holder.query(QStringLiteral("SELECT pg_advisory_lock(4242)"));
        Connection writer;
        writer.open(connText(), ShareMode::Separate);
        RunningCommit commit(writer, QStringLiteral("advisory"));
        writer.beginTrans();
        writer.execute(QStringLiteral("INSERT INTO Sale (SleKey) VALUES (1)"));
        try {
            writer.commitTrans();
            ADD_FAILURE() << "the lost COMMIT was not reported";
        } catch (const PosError& e) {
            EXPECT_EQ(e.kind(), PosError::CommitInDoubt);
        }
        ASSERT_TRUE(commit.real());
        EXPECT_TRUE(commit.waiting());
        QStringList told;
        SetDoubtWait(50, c.end == PastTheBound ? 500 : kDoubtLimitMs);
        SetDoubtNotice([&](const QString& text) {
            told << text;
            if (!text.isEmpty() && c.end != PastTheBound) {
                EXPECT_EQ(count(QStringLiteral("Sale")), 0);   // not visible while it runs
                holder.query(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
            }
        });
        EXPECT_EQ(LookAfterDoubt(writer, look), c.verdict);
        SetDoubtNotice({});
        SetDoubtWait(kDoubtNoticeMs, kDoubtLimitMs);
        EXPECT_EQ(told, (QStringList{QStringLiteral("* 서버 저장 확인중 *"), QString()}));
        if (c.end == PastTheBound) {
            // Ended later: the next look has its verdict.
            holder.query(QStringLiteral("SELECT pg_advisory_unlock(4242)"));
            EXPECT_EQ(LookAfterDoubt(writer, look), std::optional<bool>(true));
        }
        EXPECT_EQ(count(QStringLiteral("Sale")), c.end == Refused ? 0 : 1);
    }
}

ZEVPOS_DB_TEST(TransEndWorkTest);

} // namespace

// The audit writer beside the sales screen, on every engine: rows handed over arrive in order with
// their numbers, a direct audit write after them takes the next number, a row inside a
// transaction belongs to it, and a row that cannot be written is dropped alone.
#include "slips/audit_queue.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "slips/audit_records.h"
#include "support/db_fixture.h"

namespace {

class AuditQueue : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        MainConn = conn();
        CreateCatalogueTable(MainConn, QStringLiteral("PosLogs"), QStringLiteral("PosLogs2107"));
        PosSettings.giSetPosNo = 3;
        LoginUser.LogPsnKey = Currency::fromInt(7);
        WorkDate = {2021, 7, 15};
    }
    void TearDown() override
    {
        LoginUser = {};
        DbTest::TearDown();
    }
    // "row:kind:seq:text" of every stored row, by row and number (the clock stands still, so
    // rows of one grid row share their time and are told apart by their numbers).
    QStringList stored()
    {
        QStringList out;
        for (Recordset r = conn().query(QStringLiteral("SELECT PlgNo, PlgSel, PlgSeq, PlgText1 FROM PosLogs2107 "
                                                       "ORDER BY PlgNo, PlgSeq"));
             !r.eof(); r.moveNext())
            out << QStringLiteral("%1:%2:%3:%4").arg(r.getInt(0)).arg(r.getInt(1)).arg(r.getInt(2)).arg(r.getText(3));
        return out;
    }
};

TEST_P(AuditQueue, RowsArriveInOrderAndDirectWritesNumberAfterThem)
{
    for (int i = 1; i <= 20; ++i)
        QueuePosLog(1 + i % 2, kLogLineEntered, QString::number(i));
    // The commit's own row (numbered from 0) right after the scans: it waits for them and
    // numbers after them.
    WritePosLog(1, kLogSaleCommitted, QStringLiteral("sale"), QString(), QString(), 0);
    EXPECT_EQ(PosLogsRec.PlgSeq, 11);
    QueuePosLog(3, kLogLineEntered, QStringLiteral("last"));
    WaitForQueuedPosLogs();
    QStringList expected;
    for (int seq = 1; seq <= 10; ++seq)
        expected << QStringLiteral("1:1:%1:%2").arg(seq).arg(2 * seq);
    expected << QStringLiteral("1:9:11:sale");
    for (int seq = 1; seq <= 10; ++seq)
        expected << QStringLiteral("2:1:%1:%2").arg(seq).arg(2 * seq - 1);
    expected << QStringLiteral("3:1:1:last");
    EXPECT_EQ(stored(), expected);
}

TEST_P(AuditQueue, ARowInsideATransactionBelongsToIt)
{
    MainConn.beginTrans();
    QueuePosLog(1, kLogLineEntered, QStringLiteral("gone"));
    MainConn.rollbackTrans();
    MainConn.beginTrans();
    QueuePosLog(2, kLogLineEntered, QStringLiteral("kept"));
    MainConn.commitTrans();
    WaitForQueuedPosLogs();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("2:1:1:kept")});
}

TEST_P(AuditQueue, ARowThatCannotBeWrittenIsDroppedAlone)
{
    const int failedBefore = QueuedPosLogFailures();
    QueuePosLog(1, kLogLineEntered, QStringLiteral("a"));
    // A row of another month, whose table cannot take it, between two good ones.
    MainConn.execute(QStringLiteral("CREATE TABLE PosLogs2108 (PlgBroken INTEGER NOT NULL)"));
    services.clock.set(QDateTime(QDate(2021, 8, 1), QTime(9, 0)));
    QueuePosLog(2, kLogLineEntered, QStringLiteral("lost"));
    services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 30)));
    QueuePosLog(3, kLogLineEntered, QStringLiteral("c"));
    WaitForQueuedPosLogs();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:1:1:a"), QStringLiteral("3:1:1:c")}));
    EXPECT_EQ(QueuedPosLogFailures(), failedBefore + 1);
}

TEST_P(AuditQueue, ASwitchOfConnectionsWritesTheRowsWhereTheyWereHandedOver)
{
    const QString other = makeDatabase();
    QueuePosLog(1, kLogLineEntered, QStringLiteral("here"));
    // What DBConnect does: the rows handed over go first, then MainConn names the other database.
    ASSERT_EQ(DBConnect(MainConn, 1, other), 0);
    CreateCatalogueTable(MainConn, QStringLiteral("PosLogs"), QStringLiteral("PosLogs2107"));
    QueuePosLog(2, kLogLineEntered, QStringLiteral("there"));
    WaitForQueuedPosLogs();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("1:1:1:here")});
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT PlgNo, PlgText1 FROM PosLogs2107")).getText(1), QStringLiteral("there"));
}

ZEVPOS_DB_TEST(AuditQueue);

} // namespace

// The queued customer sales sent to the customer server: oldest first, each into its own month's
// tables, the customer's totals raised once however often a sale is sent, and nothing lost when
// a statement fails or the process dies at any step.
#include "cst_exchange_fixture.h"
#include "support/kill_child.h"
#include "support/isolated_dirs.h"
#include "support/sweep_slice.h"
#include "support/two_db_sweep.h"

#include "exchange/cst_queue_send.h"
#include "exchange/cst_server_post.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <cstdio>

namespace {

class CstQueueSendTest : public CstExchangeTest {
protected:
    // A sale queued as the posting stages it while the server is away.
    void Queue(const QString& date, int32_t chtNo, int customer, Currency amount, Currency points)
    {
        LiveSale(date, chtNo, customer, amount, points);
        WriteSaleStagingOn(0);
    }
    // Three sales over a change of month: 31 May (customer 5), 1 June (5 and 6).
    void QueueThree()
    {
        AddServerCustomer(5, 12, 2, 1000, 10);
        AddServerCustomer(6, 12, 0, 0, 0);
        Queue(QStringLiteral("20210601"), 2, 5, C(300), C(3));
        Queue(QStringLiteral("20210531"), 9, 5, C("100.25"), C(1));
        Queue(QStringLiteral("20210601"), 1, 6, C(50), C(0));
    }
    // Each of the three once on the server and each customer raised once.
    void ExpectThreeSentOnce()
    {
        EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2105 Where PctChtNo=9")), 1);
        EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanListT2105 Where PclChtNo=9")), 1);
        EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2106")), 2);
        EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanListT2106")), 2);
        EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(4), C("1400.25"), C(14), C(4), C("1400.25"), C(14)}));
        EXPECT_EQ(ServerTotals(6), (std::vector<Currency>{C(1), C(50), C(0), C(1), C(50), C(0)}));
        EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From PanChitOn")), 0);
    }
};

TEST_P(CstQueueSendTest, SalesGoOldestFirstIntoTheirOwnMonthAndLeaveTheQueue)
{
    QueueThree();
    // An orphan tender row has no header to be read by: it stays.
    testrows::InsertRow(PosConn, QStringLiteral("PanListOn"),
                        {{QStringLiteral("PclYear"), 2021}, {QStringLiteral("PclMon"), 6}, {QStringLiteral("PclDay"), 2},
                         {QStringLiteral("PclDate"), QStringLiteral("20210602")}, {QStringLiteral("PclChtNo"), 44}});
    std::vector<int> bar;
    QStringList order;
    SetStatementHook([&](const QString& sql) {
        if (sql.contains(QStringLiteral("INSERT INTO PanChitT"), Qt::CaseInsensitive))
            order << sql.section(u'(', 0, 0).simplified().section(u' ', 2);
    });
    const QueueSendResult r = SendQueuedSales([&](int percent) { bar.push_back(percent); });
    SetStatementHook({});
    EXPECT_EQ(r.Error, QString());
    EXPECT_EQ(r.Queued, 3);
    EXPECT_EQ(r.Sent, 3);
    EXPECT_EQ(bar, (std::vector<int>{0, 33, 66, 100, 100}));
    EXPECT_EQ(order, (QStringList{u"PanChitT2105"_qs, u"PanChitT2106"_qs, u"PanChitT2106"_qs}));
    EXPECT_TRUE(ExistsServerPosLogsTable(2105));   // the May tables were made for the May sale
    ExpectThreeSentOnce();
    EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From PanListOn")), 1);
}

TEST_P(CstQueueSendTest, OtherStoresRowsUnderTheSameNumberStay)
{
    AddServerCustomer(5, 12, 0, 0, 0);
    CstServerSettings.SupTrsNo = 13;
    LiveSale(QStringLiteral("20210630"), 1, 5, C(999), C(9));
    WriteSaleToServer(0);
    CstServerSettings.SupTrsNo = 12;
    Queue(QStringLiteral("20210630"), 1, 5, C(100), C(1));
    EXPECT_EQ(SendQueuedSales().Sent, 1);
    const Recordset rs =
        CstServerConn.query(QStringLiteral("Select PctComNo, PctHab From PanChitT2106 Order By PctComNo"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.getMoney(1), C(100));
    Recordset other = rs;
    other.moveNext();
    EXPECT_EQ(other.getMoney(1), C(999));
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(2), C(1099), C(10), C(2), C(1099), C(10)}));
}

TEST_P(CstQueueSendTest, SaleWithoutTenderRowOrCustomerChangesNoTotals)
{
    AddServerCustomer(5, 12, 2, 1000, 10);
    Queue(QStringLiteral("20210630"), 1, 5, C(100), C(1));
    PosConn.execute(QStringLiteral("Delete From PanListOn"));
    Queue(QStringLiteral("20210630"), 2, 0, C(200), C(2));
    EXPECT_EQ(SendQueuedSales().Sent, 2);
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanChitT2106")), 2);
    EXPECT_EQ(Count(CstServerConn, QStringLiteral("Select count(*) From PanListT2106")), 1);
    EXPECT_EQ(ServerTotals(5), (std::vector<Currency>{C(2), C(1000), C(10), C(2), C(1000), C(10)}));
}

// Every statement and COMMIT of a sending fails in turn (the link cut after the server's commit
// and before the queue's delete among them): the sending stops with both transactions ended, and
// the next one leaves each sale on the server once and each customer raised once.
TEST_P(CstQueueSendTest, EachStatementFailingInTurnSendsEverySaleOnce)
{
    EnsureServerTables(2105);
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Back to three queued sales and an empty server.
        for (const char* t : {"PanChitT2105", "PanListT2105", "PanChitT2106", "PanListT2106", "CstCode"})
            CstServerConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
        PosConn.execute(QStringLiteral("Delete From PanChitOn"));
        PosConn.execute(QStringLiteral("Delete From PanListOn"));
        QueueThree();

        int seen = 0;
        SetStatementHook([&](const QString&) {
            if (++seen == n)
                throw PosError(-1, QStringLiteral("link cut"), PosError::ConnectionLost);
        });
        const QueueSendResult first = SendQueuedSales();
        SetStatementHook({});
        if (seen < n) {   // past the last statement: an undisturbed sending
            EXPECT_EQ(first.Error, QString());
            ExpectThreeSentOnce();
            EXPECT_GT(n, 20);
            return;
        }
        EXPECT_FALSE(first.Error.isEmpty());   // the cut itself, or a COMMIT in doubt
        EXPECT_EQ(CstServerConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
        const QueueSendResult again = SendQueuedSales();
        EXPECT_EQ(again.Error, QString());
        EXPECT_EQ(first.Sent + again.Sent, 3);
        ExpectThreeSentOnce();
        if (HasFailure())
            return;
    }
}

// ---- A sender killed at each statement ----

// Runs in a child process (the parent starts this program filtered to it): sends the queue of the
// parent's databases, SIGKILLed when the statement numbered ZEVPOS_QUEUE_KILL_AT is about to go
// out; with 0 it counts its statements and lists each as "STMT n sql". ZEVPOS_QUEUE_MAIN names
// the main database where it is not the local one.
TEST(CstQueueKillChild, Send)
{
    const QString local = qEnvironmentVariable("ZEVPOS_QUEUE_LOCAL");
    if (local.isEmpty())
        GTEST_SKIP() << "run by CstQueueSendTest.KilledAtEachStatement";
    const QString main = qEnvironmentVariable("ZEVPOS_QUEUE_MAIN");
    IsolatedDirs dirs;
    MainConn.open(main.isEmpty() ? local : main);
    PosConn.open(local);
    CstServerConn.open(qEnvironmentVariable("ZEVPOS_QUEUE_SERVER"), ShareMode::Separate);
    CstServerSettings.SupTrsNo = 12;
    CstServerState = 2;
    const int killAt = ServeKillRuns(QStringLiteral("ZEVPOS_QUEUE"));
    int seen = 0;
    SetStatementHook([&](const QString& sql) {
        if (++seen == killAt)
            std::raise(SIGKILL);
        if (killAt == 0)
            std::printf("STMT %d %s\n", seen, sql.simplified().toUtf8().constData());
    });
    const QueueSendResult r = SendQueuedSales();
    SetStatementHook({});
    std::printf("STATEMENTS %d\n", seen);
    std::fflush(stdout);
    EXPECT_EQ(r.Error, QString());
}

TEST_P(CstQueueSendTest, KilledAtEachStatementSendsEverySaleOnceAfterRestart)
{
    KillRuns runs(QStringLiteral("CstQueueKillChild.Send"), QStringLiteral("ZEVPOS_QUEUE"), [&] {
        return ChildVars{{QStringLiteral("ZEVPOS_QUEUE_LOCAL"), connText()},
                         {QStringLiteral("ZEVPOS_QUEUE_SERVER"), serverText}};
    });
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };
    EnsureServerTables(2105);
    auto reset = [&] {
        for (const char* t : {"PanChitT2105", "PanListT2105", "PanChitT2106", "PanListT2106", "CstCode"})
            CstServerConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
        PosConn.execute(QStringLiteral("Delete From PanChitOn"));
        PosConn.execute(QStringLiteral("Delete From PanListOn"));
        QueueThree();
    };
    // The parent's links must not hold the SQLite file's lock while the child writes.
    reset();
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    const int statements = listing.section(QStringLiteral("STATEMENTS "), 1, 1).section(u'\n', 0, 0).toInt();
    ASSERT_GT(statements, 10) << listing.toStdString();
    ExpectThreeSentOnce();

    const SweepSlice slice;
    for (int n = 1; n <= statements; ++n) {
        if (!slice.takes(n))
            continue;
        SCOPED_TRACE(n);
        reset();
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        EXPECT_EQ(SendQueuedSales().Error, QString());
        ExpectThreeSentOnce();
        if (HasFailure())
            return;
    }
}

// The sending under the one sweep of every write across two databases (the queue here, the
// customer server there): after whatever stopped it and the next sending, each queued sale is on
// the server once, each customer counted once, and the queue is empty.
TEST_P(CstQueueSendTest, TwoDatabaseSweep)
{
    EnsureServerTables(2105);
    PosSettings.gsSetPosDB = connText();   // the child's local database
    twodb::Path p;
    p.arrange = [&] {
        for (const char* t : {"PanChitT2105", "PanListT2105", "PanChitT2106", "PanListT2106", "CstCode"})
            CstServerConn.execute(QStringLiteral("Delete From ") + QLatin1String(t));
        PosConn.execute(QStringLiteral("Delete From PanChitOn"));
        PosConn.execute(QStringLiteral("Delete From PanListOn"));
        QueueThree();
    };
    p.act = [&] { SendQueuedSales(); };
    p.nextTry = [&](bool) {
        EXPECT_EQ(CstServerConn.transDepth(), 0);
        EXPECT_EQ(PosConn.transDepth(), 0);
        EXPECT_EQ(SendQueuedSales().Error, QString());
    };
    p.check = [&](const std::string&) {
        ExpectThreeSentOnce();
        EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From PanListOn")), 0);
    };
    p.killChild = QStringLiteral("CstQueueKillChild.Send");
    p.killPrefix = QStringLiteral("ZEVPOS_QUEUE");
    p.killVars = {{QStringLiteral("ZEVPOS_QUEUE_SERVER"), serverText}};
    twodb::Sweep("customer queue send", p);
}

ZEVPOS_DB_TEST(CstQueueSendTest);

} // namespace

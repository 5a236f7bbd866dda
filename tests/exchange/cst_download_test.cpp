// The shared customers and the server's settings copied into the local database: the store
// filter, the totals left on the server, both tables replaced together or not at all, and the
// window with its daily mark.
#include "cst_exchange_fixture.h"
#include "support/failure_box.h"
#include "support/isolated_dirs.h"
#include "support/paint_gaps.h"
#include "support/wait_for.h"

#include "core/settings.h"
#include "db/table_copy.h"
#include "exchange/cst_download.h"
#include "sale/frm_msg_cst.h"
#include "sale/screen_commands.h"
#include "screen/modal_windows.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace {

// Fixture with three customers on the server and one stale row in each local table. The stale
// rows, key 99 and "Old", let a test tell a replaced table from one left alone.
class CstDownloadTest : public CstExchangeTest {
protected:
    void SetUp() override
    {
        CstExchangeTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it is checked
        // here along with the skip.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The second argument is the store: customers 1 and 3 belong to 12, customer 2 to 13. The
        // figures after it are not zero, so a copy that carried them along would show.
        AddServerCustomer(1, 12, 3, 1000, 10);
        AddServerCustomer(2, 13, 4, 2000, 20);
        AddServerCustomer(3, 12, 5, 3000, 30);
        // The name mixes both kinds of quote, a semicolon, an SQL comment mark and a syllable
        // outside the basic KS X 1001 set. It survives only if the copy neither splices it into
        // SQL nor narrows its characters.
        CstServerConn.execute(QStringLiteral("Update CstCode Set CcdName=? Where CcdKey=3"),
                              {QStringLiteral("O'Neil \"똠\" ; --")});
        testrows::InsertRow(CstServerConn, QStringLiteral("ZevRegistry"),
                            {{QStringLiteral("RegKey"), QStringLiteral("PosCstPointUpSelt00")},
                             {QStringLiteral("RegInt"), 7}});
        // What an earlier download left.
        testrows::InsertRow(PosConn, QStringLiteral("CstCodeTs"),
                            {{QStringLiteral("CcdKey"), 99}, {QStringLiteral("CcdNo"), 99}});
        testrows::InsertRow(PosConn, QStringLiteral("ZevRegistryTs"), {{QStringLiteral("RegKey"), QStringLiteral("Old")}});
    }
    QList<int> LocalKeys()
    {
        QList<int> keys;
        Recordset rs = PosConn.query(QStringLiteral("Select CcdKey From CstCodeTs Order By CcdKey"));
        for (; !rs.eof(); rs.moveNext())
            keys << rs.getInt(0);
        return keys;
    }
    // Joined into one text, so that comparing with a single key also proves there is no second
    // row.
    QString LocalRegistryKeys()
    {
        QStringList keys;
        Recordset rs = PosConn.query(QStringLiteral("Select RegKey From ZevRegistryTs Order By RegKey"));
        for (; !rs.eof(); rs.moveNext())
            keys << rs.getText(0);
        return keys.join(u',');
    }
    IsolatedDirs dirs;
};

// The second case runs on the result of the first. Ending with 1, 2, 3 shows that the earlier 1
// and 3 were replaced, not added to.
TEST_P(CstDownloadTest, StoreFilterAndTotalsLeftOnTheServer)
{
    struct Case {
        int16_t all;
        QList<int> keys;
    };
    for (const Case& c : {Case{0, {1, 3}}, Case{1, {1, 2, 3}}}) {
        SCOPED_TRACE(c.all);
        PosSettings.giSetCstAll = c.all;
        QStringList shown;
        // ReceiveCustomers returns an empty text on success and the reason on failure; the
        // callback gets the table being copied and the percentage overall.
        EXPECT_EQ(ReceiveCustomers([&](const QString& table, int percent) {
                      shown << table + QStringLiteral(" %1").arg(percent);
                  }),
                  QString());
        // Three customers are too few for a progress step by rows, so the customer table reports
        // just its start. The settings take the bar from 90 to 100.
        EXPECT_EQ(shown, (QStringList{u"CstCodeTs 0"_qs, u"ZevRegistryTs 90"_qs, u"ZevRegistryTs 100"_qs}));
        EXPECT_EQ(LocalKeys(), c.keys);
        EXPECT_EQ(Count(PosConn, QStringLiteral("Select count(*) From CstCodeTs Where CcdTcnt<>0 Or CcdTvelda<>0 Or "
                                                "CcdTjumsu<>0 Or CcdCnt<>0 Or CcdVelda<>0 Or CcdJumsu<>0")),
                  0);
        EXPECT_EQ(PosConn.query(QStringLiteral("Select CcdName From CstCodeTs Where CcdKey=3")).getText(0),
                  QStringLiteral("O'Neil \"똠\" ; --"));
        EXPECT_EQ(LocalRegistryKeys(), QStringLiteral("PosCstPointUpSelt00"));
        EXPECT_EQ(PosConn.query(QStringLiteral("Select RegInt From ZevRegistryTs")).getInt(0), 7);
    }
}

TEST_P(CstDownloadTest, NoStatementCarriesTheServersLogin)
{
    CstServerSettings.UserID = QStringLiteral("cstadmin");
    CstServerSettings.Password = QStringLiteral("pw'4711");
    // The password contains a quote, which SQL text may double. Searching for 4711 alone finds it
    // in either form.
    QStringList sent;
    SetStatementHook([&](const QString& sql) { sent << sql; });
    EXPECT_EQ(ReceiveCustomers(), QString());
    SetStatementHook({});
    // Without any statement the loop below would pass having checked nothing.
    ASSERT_FALSE(sent.isEmpty());
    for (const QString& sql : sent) {
        EXPECT_FALSE(sql.contains(QStringLiteral("4711"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("cstadmin"))) << sql.toStdString();
    }
}

// Each pass cuts the download at another statement and expects both tables as they were. The
// customers' rows are already replaced inside the transaction when a later statement fails, so
// keeping row 99 depends on the rollback.
TEST_P(CstDownloadTest, FailureOnEitherTableKeepsBothOldCopies)
{
    // The server's read of either table fails, or its settings table has a column more than ours.
    for (const char* failing : {"Select CcdKey", "Select * From ZevRegistry", "Insert Into ZevRegistryTs", "COMMIT", ""}) {
        SCOPED_TRACE(failing);
        const QString needle = QString::fromLatin1(failing);
        // The empty needle stands for the extra column and has to stay last: the altered table
        // remains, and any pass after it would fail for that reason instead of its own.
        if (needle.isEmpty())
            CstServerConn.execute(QStringLiteral("Alter Table ZevRegistry Add Column RegExtra INT"));
        SetStatementHook([needle](const QString& sql) {
            if (!needle.isEmpty() && sql.simplified().startsWith(needle, Qt::CaseInsensitive))
                throw PosError(-1, QStringLiteral("copy cut"));
        });
        const QString why = ReceiveCustomers();
        // The hook must go before LocalKeys(), whose own query also begins with "Select CcdKey"
        // and would be cut in the first pass.
        SetStatementHook({});
        EXPECT_FALSE(why.isEmpty());
        // A failed download has to close its transaction; one left open would swallow the
        // statements that follow.
        EXPECT_EQ(PosConn.transDepth(), 0);
        EXPECT_EQ(LocalKeys(), QList<int>{99});
        EXPECT_EQ(LocalRegistryKeys(), QStringLiteral("Old"));
    }
}

// Two selected columns do not fit the table. The copier has to compare the shapes before it
// deletes anything, which the surviving row 99 shows.
TEST_P(CstDownloadTest, CopierRefusesAnotherShapeBeforeTouchingTheTable)
{
    EXPECT_EQ(ErrorNumber([] {
                  CopyTableStreamed(CstServerConn, QStringLiteral("Select CcdKey, CcdNo From CstCode"), {}, PosConn,
                                    QStringLiteral("CstCodeTs"));
              }),
              kErrCopyColumns);
    EXPECT_EQ(LocalKeys(), QList<int>{99});
}

TEST_P(CstDownloadTest, DailyDownloadOnceADayAndTheButtonAgain)
{
    RegisterCustomerServerWindows();
    PosSettings.giSetCcNot = 0;
    PosSettings.giSetCcBcp = 1;
    // The mark is set to the day before, so the first link finds a download due and moves it to
    // 20210715.
    PosSettings.gsCstTsDate = QStringLiteral("20210714");
    EXPECT_TRUE(AfterCustomerServerLinked(nullptr));
    EXPECT_EQ(PosSettings.gsCstTsDate, QStringLiteral("20210715"));
    EXPECT_EQ(LocalKeys(), (QList<int>{1, 3}));

    // A later link the same day downloads nothing, even after the first one failed.
    PosConn.execute(QStringLiteral("Delete From CstCodeTs"));
    EXPECT_FALSE(AfterCustomerServerLinked(nullptr));
    EXPECT_EQ(LocalKeys(), QList<int>{});

    // The button asks, then downloads whatever the day; a failure says so and keeps the old rows.
    ASSERT_TRUE(CustomerDownload(nullptr));
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("* 통합고객(12) 수신작업을 할까요 ?"));
    EXPECT_EQ(LocalKeys(), (QList<int>{1, 3}));
    SetStatementHook([](const QString& sql) {
        // The space after the name matters: "From ZevRegistry " matches the read on the server but
        // not statements on ZevRegistryTs, so the local work goes on until that read fails.
        if (sql.contains(QStringLiteral("From ZevRegistry "), Qt::CaseInsensitive))
            throw PosError(-1, QStringLiteral("server gone"));
    });
    ASSERT_TRUE(CustomerDownload(nullptr));
    SetStatementHook({});
    EXPECT_EQ(services.msg.boxes.back().text, QStringLiteral("고객/코드 수신 실패"));
    EXPECT_EQ(LocalKeys(), (QList<int>{1, 3}));
    // Takes out the two windows registered at the start, so they do not stay for later tests.
    RegisterModalWindow(QStringLiteral("frmMsgRecvCst"), {});
    RegisterModalWindow(QStringLiteral("frmMsgSendCst"), {});
}

// The customers' window paints within a few thousand rows while a large store's customers come,
// the bar moving by their rows, and ends full with the settings.
TEST_P(CstDownloadTest, CustomerWindowPaintsWithinAFewThousandRows)
{
    const int n = 5000;
    {
        // One transaction for all the rows, as 5000 separate commits would be slow.
        TransScope t(CstServerConn);
        for (int i = 0; i < n; ++i)
            AddServerCustomer(100 + i, 12, 0, 0, 0);
        t.commit();
    }
    // Declared before the window and so destroyed after it: the window's bar uses the counter as
    // its event filter until the end.
    PaintGaps gaps;
    PaintCounter counter(gaps);
    frmMsgRecvCst w;
    w.ProgressBar1->installEventFilter(&counter);
    QList<int> bar;
    QObject::connect(w.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { bar << v; });
    gaps.start();
    // A long statement inside the download (the copy's commit, the customer server's count) lets
    // the window paint too: the terminal's link is watched through every statement on its copies,
    // and no statement to a server holds the thread until its answer.
    int unwatched = 0;
    // The count is not reset for this test, so only the difference from here on is checked.
    const int unpainted = PaintsThroughStatements::UnpaintedStatements();
    SetStatementHook([&](const QString& sql) {
        // Counts the statements since the last paint; the longest run of them is the gap checked
        // below.
        ++gaps.since;
        if (sql.contains(u"CstCodeTs"_qs, Qt::CaseInsensitive))
            unwatched += !PaintsThroughStatements::On(PosConn);
    });
    // Showing the window starts the download through the event loop, so the test waits for the
    // dialog's result.
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.result() == QDialog::Accepted; }, 120000));
    gaps.stop();
    RecordProperty("longest_statements", gaps.longest);
    RecordProperty("longest_ms", int(gaps.longestMs));
    EXPECT_EQ(unwatched, 0);
    EXPECT_EQ(PaintsThroughStatements::UnpaintedStatements() - unpainted, 0);
    // The copy paints at least every kCopyProgressRows rows; the 20 leaves room for the statements
    // around it.
    EXPECT_LE(gaps.longest, int(kCopyProgressRows) + 20);
    EXPECT_GE(gaps.paints, n / int(kCopyProgressRows));
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    // valueChanged comes only when the value differs, so these are real steps of the bar, not
    // repeated percentages.
    EXPECT_GE(bar.size(), 4);
    EXPECT_EQ(w.ProgressBar1->value(), 100);
    // The 5000 new customers and the fixture's 1 and 3; customer 2 belongs to another store.
    EXPECT_EQ(LocalKeys().size(), n + 2);
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(CstDownloadTest, WindowsShowTheirTitlesAndClose)
{
    frmMsgRecvCst recv;
    EXPECT_EQ(recv.DspTitleLbl->text(), QStringLiteral("* 고객 데이타 불러 오는 중 *"));
    EXPECT_EQ(recv.Label1->text(), QStringLiteral("= 잠시 대기 ="));
    // Called directly, Form_Activate runs the whole download before it returns, so the label
    // already names the last table.
    recv.Form_Activate();
    EXPECT_EQ(recv.MsgTextLbl->text(), QStringLiteral("ZevRegistryTs"));
    EXPECT_EQ(recv.ProgressBar1->value(), 100);
    EXPECT_EQ(recv.result(), QDialog::Accepted);
    frmMsgSendCst send;
    EXPECT_EQ(send.DspTitleLbl->text(), QStringLiteral("* 고객통합 포인트 전송 중 *"));
    send.Form_Activate();
    EXPECT_EQ(send.ProgressBar1->value(), 100);
    EXPECT_EQ(send.result(), QDialog::Accepted);
}

// That a stop has been told is remembered beyond a single window. Two failing sends in a row give
// one box, and a send that goes through arms the message again.
TEST_P(CstDownloadTest, StoppedSendingOfQueuedSalesIsToldOnceUntilASendingGoesThrough)
{
    FailureLog log;
    const auto send = [] {
        frmMsgSendCst w;
        w.Form_Activate();
        // The window ends accepted even when the sending fails, so a stopped server does not hold
        // up the caller.
        EXPECT_EQ(w.result(), QDialog::Accepted);
    };
    const auto failing = [] {
        SetStatementHook([](const QString& sql) {
            if (sql.contains(QStringLiteral("PanChitOn"), Qt::CaseInsensitive))
                throw PosError(-1, QStringLiteral("ERROR:  relation \"panchiton\" does not exist"));
        });
    };
    failing();
    send();
    send();
    SetStatementHook({});
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(
        QStringLiteral("통합고객 판매를 서버에 보내지 못했습니다. 보관해 두었다가 다음에 다시 보냅니다.")));
    ExpectFailureBox(services.msg.boxes[0], log.text(), QStringLiteral("relation \"panchiton\" does not exist"),
                     QStringLiteral("통합고객 전송"));
    // Once a sending goes through, the next stop is worth telling again.
    send();
    failing();
    send();
    SetStatementHook({});
    // One box from the first two failures and one from the failure after the good send.
    EXPECT_EQ(services.msg.boxes.size(), 2u);
    // A last good send clears the remembered failure, so it does not carry over into other tests.
    send();
}

ZEVPOS_DB_TEST(CstDownloadTest);

} // namespace

// unity: alone
// A sale whose place on main is in doubt is judged by its own rows on the main the terminal reaches:
// a main restored from a copy taken before the sale's COMMIT, or a standby promoted in its place,
// looks like the one the sale went to and has given the sale's transaction id to another
// transaction since; it lacks the sale, and the next start sends the sale up with the card
// approval it carries, once. A sale whose verdict stays unknown is told at every start, at the
// closing and when a new link leaves it unknown. A terminal killed while its sale's COMMIT waits
// for a synchronous standby leaves its card approval to the start after that COMMIT has ended.
#include "payment/commit_faults_fixture.h"

#include "closing/frm_terminate.h"
#include "core/settings_store.h"
#include "db/conn_text.h"
#include "db/schema.h"
#include "exchange/local_copies.h"
#include "exchange/online_switch.h"
#include "exchange/sales_in_doubt.h"
#include "journal/journal_notes.h"
#include "payment/approval_cancel.h"
#include "payment/frm_card_chk.h"
#include "platform/keys.h"
#include "sale/login_links.h"
#include "sale/login_run.h"
#include "screen/modal_windows.h"
#include "support/daily_log_file.h"
#include "support/kill_child.h"
#include "support/main_identity.h"
#include "support/wait_for.h"
#include "ui/grid_routines.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace committest;

namespace replacedtest {
namespace {

class Links : public LoginLinks {
public:
    void SyncClockFromWeb() override {}
    void UploadOfflineSales() override {}
    bool DownloadMasterData() override { return true; }
    bool ShowMsgReceive() override { return true; }
    void ShowDbSettings(QWidget*) override {}
    void ShowSetup(QWidget*) override {}
    void ShowRemoteSupport(QWidget*) override {}
    void ShowSalesScreen() override {}
};

class Progress : public LoginProgress {
public:
    std::optional<QString> AskAccessCode() override { return std::nullopt; }
    void WarnOldMainVersion() override {}
    void ReportAuditError(const QString&) override {}
    void ReportLocalCopyError(const QString&) override {}
};

class MainReplaced : public CommitFaults {
protected:
    void SetUp() override
    {
        if (GetParam() == DbEngine::PostgreSQL && !qEnvironmentVariable("ZEVPOS_TEST_PG").isEmpty() && wantsOwnCluster()) {
            if (!cluster_)
                cluster_ = std::make_unique<mainid::Cluster>();
            ASSERT_TRUE(cluster_->started()) << cluster_->error().toStdString();
            pgOn_.emplace(*cluster_);
        }
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useCardSimulator();
        van::sim::ResetScript();
        mainText = MainConn.connText();
    }
    void TearDown() override
    {
        SetStatementHook({});
        SetControlHook({});
        SetConnTextSource({});
        SetDoubtWait(kDoubtNoticeMs, kDoubtLimitMs);
        for (const char* name : {"frmCardChk", "frmDisCard"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        ClearPendingApprovals();
        CommitFaults::TearDown();
        pgOn_.reset();
    }
    static void TearDownTestSuite() { cluster_.reset(); }
    // Only the tests that replace main need a cluster they may stop.
    static bool wantsOwnCluster()
    {
        return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).startsWith(u"ASaleInDoubt");
    }

    int notes() { return count(PosConn, QStringLiteral("SELECT count(*) FROM SaleDoubt")); }
    int copySent() { return count(PosConn, QStringLiteral("SELECT min(PctJunsong) FROM PanChitT2107")); }
    // Approvals and cancellations the network was asked for in this process.
    std::pair<int, int> requests()
    {
        int approvals = 0;
        int cancels = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            (r.at(van::kKisTranCode) == u"D2" ? cancels : approvals)++;
        return {approvals, cancels};
    }
    // The journal's notes of approvals not yet carried, cancelled or told.
    int approvalsOpen() { return count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")); }
    // Main's link as the terminal's next start opens it.
    void reopenMain(const QString& text)
    {
        Connection fresh;
        fresh.open(text, ShareMode::Separate);
        MainConn = fresh;
        PosOnLineMode = 1;
    }
    // The sale paid (by card or in cash), main's COMMIT done and its answer lost, every look after
    // it failing: the sale is kept in doubt on the terminal.
    void sellInDoubt(bool card)
    {
        bool lost = false;
        const QString mainLink = MainConn.database().connectionName();
        SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
            if (lost || !IsCommit(sql.trimmed()) || db.connectionName() != mainLink)
                return;
            lost = true;
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        SetStatementHook([&](const QString& sql) {
            if (lost
                && (sql.contains(QStringLiteral("count(*) FROM PanChit"), Qt::CaseInsensitive) || sql.contains(u"txid_status")
                    || sql.contains(QStringLiteral("FROM SaleId WHERE SidId"))))
                throw PosError(-1, QStringLiteral("연결 끊김"), PosError::ConnectionLost);
        });
        FillSale(screen());
        SalePaidFlag = 0;
        if (card)
            payByCard();
        else
            commit();
        SetStatementHook({});
        SetControlHook({});
        ASSERT_TRUE(lost);
        ASSERT_EQ(SalePaidFlag, 1);
        ASSERT_EQ(notes(), 1);
        ASSERT_EQ(copySent(), 0);
        EXPECT_TRUE(boxTexts().join(u'|').contains(QStringLiteral("서버의 저장 여부를 확인하지 못했습니다")));
    }
    // The next start's settling, the cashier saying Yes to every cancellation offered.
    void nextStart()
    {
        services.msg.answers = {platform::vbYes, platform::vbYes, platform::vbYes};
        EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (settled.Asked > 0)
            TellAskedApprovals();
        if (settled.Opened > 0)
            OfferOpenApprovals();
    }
    // The cashier logs in online on main's text.
    LoginOutcome login(const QString& text)
    {
        for (const QString& t : {QStringLiteral("LogOn"), QStringLiteral("ZevRegistry")})
            if (!SchemaTableExists(MainConn, t))
                CreateCatalogueTable(MainConn, t, t);
        MainConn.execute(QStringLiteral("DELETE FROM LogOn"));
        MainConn.execute(QStringLiteral("INSERT INTO LogOn (LogID, LogPwd, LogPsnKey) VALUES (?, ?, ?)"),
                         {QStringLiteral("demo"), QStringLiteral("1234"), 7});
        saletest::SetRegInt(QStringLiteral("ZevMultiTable"), 1);
        saletest::SetRegInt(QStringLiteral("ZevMainVersion"), 200);
        PosSettings.gsSetMainDB = text;
        PosSettings.giSetCcNot = 1;
        PosOnLineMode = 1;
        Progress progress;
        Links links;
        return RunLoginSequence({QStringLiteral("demo"), QStringLiteral("1234")}, progress, links);
    }

    QString mainText;
    static std::unique_ptr<mainid::Cluster> cluster_;
    std::optional<mainid::TestPgOn> pgOn_;
};

std::unique_ptr<mainid::Cluster> MainReplaced::cluster_;

// The sale kept in doubt was committed on main; main is then replaced by a server that lacks it
// and has given the sale's transaction id to another transaction, which committed. The next start
// reads main's rows, finds no sale and sends it up from the terminal's copy with the approval it
// carries; its card is not cancelled; nothing is said to be on main that is not. A second start
// changes nothing.
TEST_P(MainReplaced, ASaleInDoubtIsSentUpOnceToAMainThatLacksIt)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a server's life and its transaction ids are PostgreSQL's";
    struct Case {
        mainid::Fault fault;
        bool card;
    };
    for (const Case c : {Case{mainid::Fault::RestoredCopy, false}, Case{mainid::Fault::RestoredCopy, true},
                         Case{mainid::Fault::PromotedStandby, true}}) {
        SCOPED_TRACE(std::string(mainid::FaultName(c.fault)) + (c.card ? ", by card" : ", in cash"));
        reopenMain(mainText);
        clearSales();
        for (const char* t : {"SaleDoubt", "CardOpen", "CardLog"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        van::sim::ResetScript();
        services.msg.boxes.clear();
        ASSERT_TRUE(cluster_->before(c.fault)) << cluster_->error().toStdString();
        sellInDoubt(c.card);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(mainGroup(), Sale());
        ASSERT_TRUE(cluster_->after(c.fault)) << cluster_->error().toStdString();
        reopenMain(mainText);
        EXPECT_EQ(mainGroup(), None());
        const DailyLogFile log;
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            nextStart();
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_EQ(notes(), 0);
            EXPECT_EQ(copySent(), 1);
            EXPECT_EQ(requests().second, 0) << "the card of a sale on main was cancelled";
            EXPECT_EQ(approvalsOpen(), 0);
        }
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM NetCarry")), c.card ? 1 : 0);
        EXPECT_TRUE(log.text().contains(QStringLiteral("확인 대기 판매 1건: 서버에 있음 0건, 전송 1건, 남음 0건"))) << log.text().toStdString();
    }
}

// A sale whose verdict stays unknown (the next link reaches another database with the same
// tables): nothing is sent there, and the cashier is told of it, by number, amount and time, at
// every start, when a new link leaves it unknown and at the closing (the printed report keeps its
// lines: the sale's copy is in the terminal's totals); once main is reached again it is sent up and
// no longer told.
TEST_P(MainReplaced, ASaleWhoseVerdictStaysUnknownIsToldUntilItIsOnMain)
{
    if (offline())
        GTEST_SKIP() << "offline the one COMMIT is the terminal's own";
    sellInDoubt(false);
    reopenMain(mainText);
    const QString told = QStringLiteral("서버에 저장되었는지 확인하지 못한 판매가 1건 있습니다. 판매는 포스에 저장되어 있습니다.\r\n"
                                        "전표 %1번, 금액 10,000원, 2021-07-15 10:30:00\r\n"
                                        "다시 계산하지 마십시오. 서버에 연결되면 서버에 없는 판매를 보냅니다. "
                                        "계속 남아 있으면 관리자에게 알리십시오.")
                             .arg(PosConn.query(QStringLiteral("SELECT SdtChtNo FROM SaleDoubt")).getInt(0));
    const QString otherText = makeDatabase();
    reopenMain(otherText);
    for (const char* table : {"PanChit", "PanList", "PanGods", "PanCard", "PanMoney"})
        CreateCatalogueTable(MainConn, QLatin1String(table), QLatin1String(table) + QStringLiteral("2107"));
    for (const char* table : {"PsnCode", "ComCode", "TrsCode", "CstCode", "GdsCode"})
        CreateCatalogueTable(MainConn, QLatin1String(table), QLatin1String(table));
    const auto toldTimes = [&] { return int(boxTexts().count(told)); };
    services.msg.boxes.clear();
    // A start: the login counts it, the login window tells it.
    const LoginOutcome started = login(otherText);
    ASSERT_EQ(started.result, LoginResult::LoggedIn) << started.error.toStdString();
    EXPECT_EQ(started.salesInDoubt, 1);
    EXPECT_EQ(TellSalesInDoubt(), 1);
    EXPECT_EQ(toldTimes(), 1) << boxTexts().join(u'\n').toStdString();
    // A new link to main leaves it unknown.
    SetConnTextSource([&](int16_t flag) { return flag == 0 ? otherText : PosSettings.gsSetPosDB; });
    MainConn.close();
    EXPECT_TRUE(ReconnectOrGoOffline());
    EXPECT_EQ(toldTimes(), 2) << boxTexts().join(u'\n').toStdString();
    // The closing names it before its totals.
    {
        frmTerminate closing;
        closing.Form_Load();
    }
    EXPECT_EQ(toldTimes(), 3) << boxTexts().join(u'\n').toStdString();
    // Offline too: the count stays with the terminal.
    EXPECT_EQ(SalesInDoubtCount(), 1);
    EXPECT_EQ(mainGroup(), None());
    // Main again: sent up, told no more.
    SetConnTextSource({});
    reopenMain(mainText);
    const LoginOutcome again = login(mainText);
    ASSERT_EQ(again.result, LoginResult::LoggedIn) << again.error.toStdString();
    EXPECT_EQ(again.salesInDoubt, 0);
    EXPECT_EQ(TellSalesInDoubt(), 0);
    {
        frmTerminate closing;
        closing.Form_Load();
    }
    EXPECT_EQ(toldTimes(), 3);
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(notes(), 0);
}

// The sale kept in doubt is not on main, but another sale alike in date, terminal, cashier, stamp
// and total is (a new file with the terminal's number sold it): the sale is looked for by its own
// id and the other is never taken for it. Sent up beside it; on PostgreSQL, whose word is that the
// sale's COMMIT committed, the rows it cannot find leave it unknown: kept and told, not sent twice.
TEST_P(MainReplaced, AnotherSaleAlikeOnMainIsNotTakenForTheSaleInDoubt)
{
    if (offline())
        GTEST_SKIP() << "offline the one COMMIT is the terminal's own";
    sellInDoubt(false);
    reopenMain(mainText);
    ASSERT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), 1);
    // Main's slip is made another sale's: its id is not the one the terminal's copy carries.
    MainConn.execute(QStringLiteral("UPDATE SaleId SET SidId=? WHERE SidCopy=0"), {QStringLiteral("0123456789abcdef0123456789abcdef")});
    const QString id = PosConn.query(QStringLiteral("SELECT SidId FROM SaleId WHERE SidCopy=1")).getText(0).trimmed();
    ASSERT_FALSE(id.isEmpty());
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        nextStart();
        const bool sent = !isPostgres();
        EXPECT_EQ(notes(), sent ? 0 : 1);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), sent ? 2 : 1);
        EXPECT_EQ(MainConn.query(QStringLiteral("SELECT count(*) FROM SaleId WHERE SidId=? AND SidCopy=0"), {id}).getInt(0), sent ? 1 : 0);
    }
}

// Runs in a child process: the sale paid by card at the tender window, the network's simulator
// approving, main's COMMIT made to wait for a synchronous standby that never answers; the parent
// kills it while the COMMIT waits.
TEST(MainReplacedChild, CardSaleWaitingForItsStandby)
{
    KillChildSession child(QStringLiteral("ZEVPOS_SYNCKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by MainReplaced.AKilledTerminalsCardWaitsForItsSalesCommitToEnd";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    UseCardSimulator();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    FillSale(screen);
    frmCash w(&screen);
    w.Form_Load();
    w.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&timer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmCardChk*>(top);
                d && d->isVisible() && !d->unloaded() && !d->txtiCard->text().isEmpty()) {
                timer.stop();
                d->cmdiCommit_Click();
                if (!d->unloaded())
                    d->Unload();
                return;
            }
    });
    timer.start(10);
    const QString mainLink = MainConn.database().connectionName();
    SetControlHook([&](const QString& sql, const QSqlDatabase& db) {
        if (IsCommit(sql.trimmed()) && db.connectionName() == mainLink)
            QSqlQuery(db).exec(QStringLiteral("SET LOCAL synchronous_commit = on"));
    });
    child.arm();
    int key = platform::vbKeyF3;
    w.Form_KeyDown(key, 0);
    ADD_FAILURE() << "the sale's COMMIT was answered";
}

// The terminal is killed while its card sale's COMMIT waits on main for a synchronous standby: it
// left no note in doubt, the approval only held, the sale not yet visible on main. The next start
// must not take that for a sale never stored: it waits for the COMMIT, and while it still runs
// leaves the approval held. Once the COMMIT has ended (its process ended: it stands), the next
// start finds the sale carrying the approval and copies it down: the card stays charged with its
// sale on main, never cancelled.
TEST_P(MainReplaced, AKilledTerminalsCardWaitsForItsSalesCommitToEnd)
{
    if (!isPostgres() || offline())
        GTEST_SKIP() << "a server that waits for a standby";
    {
        QSqlQuery q(MainConn.database());
        if (!q.exec(QStringLiteral("SHOW synchronous_standby_names")) || !q.next() || q.value(0).toString().trimmed().isEmpty())
            GTEST_SKIP() << "the cluster names no standby";
    }
    const QString dbName = ParseConnText(mainText).database;
    const auto waiting = [&] {
        return MainConn.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname=? AND wait_event='SyncRep'"), {dbName})
            .getInt(0);
    };
    std::unique_ptr<ChildProcess> child = StartChildTest(
        QStringLiteral("MainReplacedChild.CardSaleWaitingForItsStandby"),
        {{QStringLiteral("ZEVPOS_SYNCKILL_MAIN"), mainText},
         {QStringLiteral("ZEVPOS_SYNCKILL_LOCAL"), PosSettings.gsSetPosDB},
         {QStringLiteral("ZEVPOS_SYNCKILL_OFFLINE"), QStringLiteral("0")}});
    ASSERT_TRUE(WaitFor([&] { return waiting() == 1; }, 60000)) << child->readAllStandardOutput().toStdString();
    child->kill();
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(mainGroup(), None());   // not visible while it waits
    EXPECT_EQ(localGroup(), None());
    EXPECT_EQ(approvalsOpen(), 1);
    // The next start, the COMMIT still waiting: the approval stays held.
    SetDoubtWait(50, 1000);
    nextStart();
    EXPECT_EQ(requests().second, 0) << "the card of a sale whose COMMIT still runs was cancelled";
    EXPECT_EQ(approvalsOpen(), 1);
    // The COMMIT's process ended: it stands.
    MainConn.query(QStringLiteral("SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname=? "
                                  "AND wait_event='SyncRep') t"),
                   {dbName});
    ASSERT_TRUE(WaitFor([&] { return waiting() == 0; }, 30000));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        nextStart();
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(localGroup(), Sale());
        EXPECT_EQ(requests().second, 0) << "the card of a sale on main was cancelled";
        EXPECT_EQ(approvalsOpen(), 0);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=11")), 1);
    }
}

ZEVPOS_SALE_DB_TEST(MainReplaced);

} // namespace
} // namespace replacedtest

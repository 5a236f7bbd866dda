// No card charged without a stored sale, on every road and both set-ups, through the tender
// window and the real card step with the simulators (which record every request): an approval
// whose sale write fails is cancelled at once; a cancellation that fails too keeps the approval
// open in the terminal's database, across a restart, until the next card step cancels it; a trace
// row that cannot be written after the approval leaves the sale stored as approved.
#include "payment/commit_fixture.h"

#include "core/cp949.h"
#include "core/daily_log.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "van/cash_receipt_requests.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/read_all.h"
#include "van/van_steps.h"
#include "kicc_sim_server.h"
#include "van_sim.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

// Pays a sale by card through the tender window while a hook makes chosen SQL statements fail,
// then compares three things: what reached the network, what the sale tables hold and what the
// cashier was told. An approval not yet tied to a stored sale lives in PendingApprovals in memory
// and, when its cancellation fails, as an open row in CardOpen. Each pass over a network begins
// with startRoad, which empties tables and recorded requests, so the counts within a pass add up
// from zero. The last two tests leave the payment path and work on the tender window's held
// approvals and on the card dialog directly.
QString Q(const char* s) { return QString::fromUtf8(s); }
Currency N(long long v) { return Currency::fromInt(v); }

// A card network under test: the name labels failures and the number goes into giSetVan.
struct Road {
    const char* name;
    int16_t van;
};
// KIS must stay first: the test with the cash receipt takes kRoads[0] and reads the KIS requests.
const Road kRoads[] = {{"KIS", kVanKis}, {"KICC", kVanKicc}, {"SMARTRO", kVanSmartro}, {"NICE", kVanNice}};

// Fails every statement `fails` says, calling `then` once at the first it fails.
struct StatementFault {
    // Asked about every statement while the object lives, and may keep a count of its own between
    // calls.
    std::function<bool(const QString&)> fails;
    std::function<void()> then;
    int failed = 0;
    StatementFault(std::function<bool(const QString&)> f, std::function<void()> t = {})
        : fails(std::move(f)), then(std::move(t))
    {
        // The hook holds a pointer to this object, so the object must stay where it is until its
        // destructor removes the hook.
        SetStatementHook([this](const QString& sql) {
            if (!fails(sql))
                return;
            // Runs before the throw, so whatever `then` changes is already in force when the
            // program starts handling the failure.
            if (failed++ == 0 && then)
                then();
            throw PosError(-1, Q("장애"));
        });
    }
    // Ends the fault with the scope, so the checks that follow can query the database normally.
    ~StatementFault() { SetStatementHook({}); }
};

// Matches only the main database's sale header; the local table is PanChitT2107, whose extra T
// keeps it from matching.
bool IsSaleInsert(const QString& sql)
{
    return sql.contains(Q("Insert into PanChit2107"), Qt::CaseInsensitive);
}

class ApprovalCancel : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        // Neither a skip nor a fatal failure in the base SetUp stops this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The server chooses its port when it starts listening, so this has to come before the
        // port is copied into the settings.
        ASSERT_TRUE(kicc.listen());
        PosSettings.gsSetServerIp = Q("127.0.0.1");
        PosSettings.gsSetServerPort = QString::number(kicc.port());
        PosSettings.gcSetCdCount = N(57);
        PosSettings.giSetPrint = 0;
        PosSettings.giSetLog = 1;
        ReceiptPrintToggle = 0;
        van::sim::RegisterSimulators();
        // Makes the program use the simulators registered above in place of the networks'
        // installed components.
        SaveSetting(Q("giSetVanSim"), Q("1"));
        // The log switch is set both in memory and in the stored settings; one test reads the
        // daily log file.
        SaveSetting(Q("giSetLog"), Q("1"));
        RegisterCardWindows();
    }
    void TearDown() override
    {
        for (const char* name : {"frmCardChk", "frmDisCard", "frmCash"})
            RegisterModalWindow(Q(name), {});
        CommitTest::TearDown();
    }

    // A road freshly set: approving, nothing recorded, no sale, no message, the sale on screen.
    void startRoad(const Road& r)
    {
        PosSettings.giSetVan = r.van;
        // Also drops the requests recorded so far. The KICC server keeps its own list and reply,
        // hence the separate lines below.
        van::sim::ResetScript();
        kicc.answer = van::sim::KiccAnswer::Reply;
        kicc.reply = van::sim::KiccSimServer::ApprovalReply();
        kicc.requests.clear();
        // The main database's tables carry the month 2107; the terminal's own copies below have a
        // T before it.
        for (const char* t : {"PanChit2107", "PanList2107", "PanGods2107", "PosLogs2107", "NetCarry"})
            MainConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107", "PanGodsT2107", "CardOpen", "CardLog", "NetCarry"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        services.msg.boxes.clear();
        FillSale(screen());
        SalePaidFlag = 0;
    }
    // The network refuses or is unreachable from now on.
    void roadFails(int16_t road)
    {
        van::sim::Script& s = van::sim::CurrentScript();
        // Only the answers change here; requests are still recorded, so a refused cancellation
        // counts as sent.
        switch (road) {
        case kVanKis: s.kisReplyCode = Q("8001"); break;
        case kVanKicc: kicc.answer = van::sim::KiccAnswer::Http500; break;
        case kVanSmartro: s.vcatReplyCode = Q("05"); break;
        default:   // refused; a library failure is no answer, the cancellation then in doubt
            s.niceFields[2] = Q("7001");
            s.niceFields[16] = Q("취소불가");
            break;
        }
    }
    // And answers again (what it recorded stays).
    void roadWorks()
    {
        van::sim::Script& s = van::sim::CurrentScript();
        // The default answers are copied field by field from a fresh script, because ResetScript
        // would also wipe the recorded requests that the later counts build on.
        const van::sim::Script fresh;
        s.kisReplyCode = fresh.kisReplyCode;
        s.vcatReplyCode = fresh.vcatReplyCode;
        s.niceResult = fresh.niceResult;
        s.niceFields = fresh.niceFields;
        kicc.answer = van::sim::KiccAnswer::Reply;
    }
    // What reached the network: approvals and cancellations.
    std::pair<int, int> requests(int16_t road)
    {
        // Each network marks its request kind in its own place, so the kinds are collected first
        // and then counted. Kinds other than approval and cancellation fall out of both numbers.
        QStringList kinds;
        const van::sim::Script& s = van::sim::CurrentScript();
        switch (road) {
        case kVanKis:
            for (const auto& r : s.kisRequests)
                kinds << r.at(van::kKisTranCode);
            return {int(kinds.count(Q("D1"))), int(kinds.count(Q("D2")))};
        case kVanKicc:
            // A KICC request is one line of text that begins with its kind, as in D1^^7000^03.
            for (const QString& r : kicc.requests)
                kinds << r.left(2);
            return {int(kinds.count(Q("D1"))), int(kinds.count(Q("D4")))};
        case kVanSmartro:
            for (const auto& r : s.vcatRequests)
                kinds << (r.count(1) ? r.at(1) : QString());
            return {int(kinds.count(Q("0101"))), int(kinds.count(Q("2101")))};
        default:
            for (const QByteArray& r : s.niceRequests)
                kinds << QString::fromLatin1(r.left(4));
            return {int(kinds.count(Q("0200"))), int(kinds.count(Q("0420")))};
        }
    }

    // Searches the texts of all boxes shown since the list was last cleared, so a test clears it
    // before checking a new step.
    bool told(const char* text) const { return boxTexts().join(u'|').contains(Q(text)); }
    QString dailyLog() const
    {
        // The file is written in CP949 and named after the fixture's day, 15 July 2021.
        return FromCp949(ReadAll(QDir(LogFolder()).filePath(Q("Log20210715.txt"))));
    }
    void restart()
    {
        // The connection texts are read before closing, as they are needed to open the same
        // databases again.
        const QString main = MainConn.connText();
        const QString pos = PosConn.connText();
        PosConn.close();
        MainConn.close();
        MainConn.open(main);
        PosConn.open(pos);
        // Empties the memory as a new start would, so whatever is still known afterwards came from
        // CardOpen.
        ClearPendingApprovals();
    }

    van::sim::KiccSimServer kicc;
};

TEST_P(ApprovalCancel, AnApprovalWhoseSaleIsNotStoredIsCancelledAtOnce)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startRoad(road);
        {
            // The network approves first and the sale's insert fails afterwards; the inner scope
            // lifts the fault before the sale is paid again.
            const StatementFault fault(IsSaleInsert);
            payByCard();
        }
        // The first number is approvals and the second cancellations, here one of each.
        EXPECT_EQ(requests(road.van), std::make_pair(1, 1));
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(localGroup(), None());
        EXPECT_EQ(SalePaidFlag, 0);
        EXPECT_TRUE(told("카드승인이 취소되었습니다.\r\n금액 10,000원, 승인번호 30012345"))
            << boxTexts().join(u'\n').toStdString();
        // Nothing may be left in memory or in the table, or the next card step would offer to
        // cancel this approval again.
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_TRUE(LoadOpenApprovals().empty());

        // Paid again: one sale, its one approval standing.
        services.msg.boxes.clear();
        payByCard();
        // The counts run on: a second approval, and still only the one cancellation from before.
        EXPECT_EQ(requests(road.van), std::make_pair(2, 1));
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_FALSE(told("취소"));
    }
}

TEST_P(ApprovalCancel, AFailedCancellationIsKeptOpenAcrossARestartUntilTheNextCardStep)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startRoad(road);
        {
            // The network turns bad at the moment the sale's insert fails, that is after the
            // approval and before its cancellation, so the cancellation is sent and refused.
            const StatementFault fault(IsSaleInsert, [&] { roadFails(road.van); });
            payByCard();
        }
        EXPECT_EQ(requests(road.van), std::make_pair(1, 1));
        EXPECT_EQ(mainGroup(), None());
        EXPECT_TRUE(told("판매가 저장되지 않았으나 카드승인을 취소하지 못했습니다.\r\n금액 10,000원, 승인번호 30012345"))
            << boxTexts().join(u'\n').toStdString();

        restart();
        const std::vector<OpenApprovalRow> open = LoadOpenApprovals();
        // A fatal check, since the lines below index the first row.
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].Approval.ApprovalNo, Q("30012345"));
        EXPECT_EQ(open[0].Approval.Amount, N(10000));
        EXPECT_EQ(open[0].Approval.VanGbn, road.van);
        // The kept row must not hold the card number in the clear; this run of digits would show
        // that it did.
        EXPECT_FALSE(open[0].Approval.CardNo.contains(Q("1234567890")));
        // KICC is reached over HTTP at the address in the settings and not through a simulated
        // component, so its approval carries no mark.
        EXPECT_EQ(open[0].Approval.Simulated, road.van == kVanKicc ? 0 : 1);

        // The network is back: the next card step offers it, cancels it, then pays the sale.
        roadWorks();
        services.msg.boxes.clear();
        payByCard();
        EXPECT_TRUE(told("취소되지 않은 승인이 1건 있습니다.")) << boxTexts().join(u'\n').toStdString();
        EXPECT_TRUE(told("카드승인이 취소되었습니다."));
        // Two approvals, the stranded one and the new one, and two cancellations, the refused one
        // and the one that went through.
        EXPECT_EQ(requests(road.van), std::make_pair(2, 2));
        EXPECT_TRUE(LoadOpenApprovals().empty());
        // The settled row is not deleted: it stays with CopState 1, and LoadOpenApprovals no
        // longer returns it.
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=1")), 1);
        EXPECT_EQ(mainGroup(), Sale());
    }
}

TEST_P(ApprovalCancel, ATraceRowLostAfterTheApprovalLeavesTheSaleApproved)
{
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startRoad(road);
        int cardLogInserts = 0;
        {
            // The request's row goes in; every row after the network answered fails.
            const StatementFault fault([&](const QString& sql) {
                // The left side is tested first, so only CardLog inserts move the counter: the
                // first gives 1 and passes, the second gives 2 and fails, as do all later ones.
                return sql.contains(Q("INSERT INTO CardLog"), Qt::CaseInsensitive) && ++cardLogInserts > 1;
            });
            payByCard();
        }
        // A lost trace row is no reason to cancel: the one approval stands and the sale is stored
        // with its number.
        EXPECT_EQ(requests(road.van), std::make_pair(1, 0));
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(MainConn.query(Q("SELECT PctCmitNo FROM PanChit2107")).getText(0), Q("30012345"));
        EXPECT_FALSE(told("승인실패")) << boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardLog")), 1);
        // With the table refusing the row, the trace after the answer is looked for in the daily
        // log.
        EXPECT_TRUE(dailyLog().contains(Q("_OutRet"))) << dailyLog().toStdString();
        EXPECT_TRUE(PendingApprovals.empty());
    }
}

TEST_P(ApprovalCancel, ACardApprovalAndACashReceiptHeldTogetherAreBothCancelled)
{
    startRoad(kRoads[0]);
    // Held before the window opened: another window's, which this one leaves alone.
    PendingApprovalRec before;
    before.ApprovalNo = Q("20098765");
    before.Amount = N(9000);
    before.VanGbn = kVanKis;
    // Must be in the list before the window opens, since the window treats only what is added
    // afterwards as its own.
    PendingApprovals.push_back(before);
    frmCash& w = open();
    CardApprovalResult.ApprovalNo = Q("30012345");
    CardApprovalResult.ApprovalDate = Q("210715");
    CardApprovalResult.ApprovedAmount = N(6000);
    CardApprovalResult.CardNo = Q("941085******7890");
    // Takes its values from CardApprovalResult, so the fields above must be filled first.
    HoldCardApproval();
    CashReceiptInput receipt;
    receipt.idNo = Q("01012345678");
    receipt.amount = N(4000);
    HoldCashReceiptApproval(receipt, Q("40054321"), Q("210715"));
    ASSERT_EQ(PendingApprovals.size(), 3u);

    // Closing the window without a stored sale cancels what it holds, in the order it was taken.
    w.Unload();
    QStringList codes;
    for (const auto& r : van::sim::CurrentScript().kisRequests)
        codes << r.at(van::kKisTranCode) + u' ' + r.at(van::kKisCancelNo).trimmed();
    // D2 cancels the card approval and CR the cash receipt; the number field comes padded, hence
    // the trim.
    EXPECT_EQ(codes, (QStringList{Q("D2 30012345"), Q("CR 40054321")}));
    EXPECT_EQ(boxTexts(), (QStringList{Q("카드승인이 취소되었습니다.\r\n금액 6,000원, 승인번호 30012345, 카드 941085******7890"),
                                       Q("현금영수증승인이 취소되었습니다.\r\n금액 4,000원, 승인번호 40054321")}));
    ASSERT_EQ(PendingApprovals.size(), 1u);
    EXPECT_EQ(PendingApprovals[0].ApprovalNo, Q("20098765"));
    // The list is global, so the record left in it would carry over into the next test.
    ClearPendingApprovals();
    EXPECT_TRUE(LoadOpenApprovals().empty());
}

TEST_P(ApprovalCancel, SimulatedApprovalsAreMarkedAndDatedToday)
{
    // A day far from the fixture's own, so a fixed date in a simulator's answer would show.
    services.clock.set(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startRoad(road);
        const bool simulated = road.van != kVanKicc;
        frmCardChk d;
        // The dialog reads the amount while it loads, so it is set before Form_Load.
        CardApprovalResult.ApprovedAmount = N(10000);
        d.Form_Load();
        d.Form_Activate();
        // The dialog is never shown, so isVisible would be false either way; isHidden tells
        // whether the label itself was hidden.
        EXPECT_EQ(!d.lblSimulated->isHidden(), simulated);
        d.cmdiCommit_Click();
        ASSERT_EQ(CardApproved, 1);
        // The simulators answer with the clock's day; the KICC agent answers for itself.
        if (simulated) {
            // Looks for the six digits anywhere, because the networks' date formats differ: 261212
            // and 20261212 both pass.
            EXPECT_TRUE(CardApprovalResult.ApprovalDate.contains(Q("261212"))) << CardApprovalResult.ApprovalDate.toStdString();
        }
        ASSERT_EQ(PendingApprovals.size(), 1u);
        EXPECT_EQ(PendingApprovals[0].Simulated, simulated ? 1 : 0);
        EXPECT_EQ(PanListRec.PclSss5, simulated ? kSimulatedApprovalMark : 0);
        EXPECT_EQ(PosConn.query(Q("SELECT count(*) FROM CardLog WHERE ClgData=? AND ClgGbn=2"), {kSimulatedApprovalLine})
                      .getInt(0),
                  simulated ? 1 : 0);
        // startRoad clears neither the held approvals nor this mark, so without these two lines
        // the next network would find two approvals and an old mark.
        ClearPendingApprovals();
        PanListRec.PclSss5 = 0;
    }
}

ZEVPOS_SALE_DB_TEST(ApprovalCancel);

} // namespace

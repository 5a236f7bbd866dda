// The start's settling of the approvals a stop left held: a note goes only with the stored sale
// that carries its approval whole (terminal, kind, amount, number, the network's date), looked for
// in the month the sale was written to; any other is put before the cashier.
#include "payment/commit_faults_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/unique_id.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "db/schema.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "payment/cash_receipt_request.h"
#include "payment/frm_card_chk.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "slips/net_carry.h"
#include "slips/sale_totals.h"
#include "support/kill_child.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"
#include "van/cash_receipt_requests.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>

using namespace committest;

namespace heldtest {
namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }
Currency N(long long v) { return Currency::fromInt(v); }

class HeldApprovals : public CommitFaults {
protected:
    void SetUp() override
    {
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useCardSimulator();
        van::sim::ResetScript();
    }
    void TearDown() override
    {
        for (const char* name : {"frmCardChk", "frmDisCard"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        ClearPendingApprovals();
        CommitFaults::TearDown();
    }
    // Cancellations the network was asked for, by the number they cancel.
    QStringList cancelled() const
    {
        QStringList out;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            if (r.at(van::kKisTranCode) == u"D2" || r.at(van::kKisTranCode) == u"CR")
                out << r.at(van::kKisCancelNo).trimmed();
        return out;
    }
};

// One stored slip of July 2021: a sale's header, one of its card slots, or its money slip.
struct Slip {
    const char* table;   // PanChit, PanChitT, PanCard, PanCardT, PanMoney
    int posNo;
    long long amount;    // the card amount; a money slip's total
    QString no;
    QString date;        // the network's approval date as the slip keeps it
    int day = 15;
    int chtNo = 41;
};

void Store(const Slip& s)
{
    const QString base = QString::fromLatin1(s.table);
    // The terminal's copies are its own; the rest is where the sale is written (offline the same).
    Connection& conn = base.endsWith(u'T') ? PosConn : MainConn;
    const QString table = base + QStringLiteral("2107");
    const QString stem = base.left(base.endsWith(u'T') ? base.size() - 1 : base.size());
    const QString p = stem == u"PanChit" ? Q("Pct") : stem == u"PanCard" ? Q("Pcd") : Q("Pmo");
    testrows::Values v = {{p + Q("Year"), 2021}, {p + Q("Mon"), 7}, {p + Q("Day"), s.day},
                          {p + Q("Date"), QStringLiteral("202107%1").arg(s.day, 2, 10, QChar(u'0'))},
                          {p + Q("ChtNo"), s.chtNo}, {p + Q("PosNo"), s.posNo}, {p + Q("CmitNo"), s.no},
                          {p + Q("CmitDate"), s.date}};
    if (stem == u"PanChit") {
        v[Q("PctPsnKey")] = 7;
        v[Q("PctHab")] = s.amount;
        v[Q("PctCard")] = s.amount;
    } else if (stem == u"PanCard") {
        v[Q("PcdSeqNo")] = 1;
        v[Q("PcdCardGum")] = s.amount;
    } else {
        v[Q("PmoNo")] = 1;
        v[Q("PmoPsnKey")] = 7;
        v[Q("PmoHab")] = s.amount;
    }
    testrows::InsertRow(conn, table, base, v);
}

// Terminal 3 held a card approval (30012345, 10,000 won) or a cash receipt (40054321, 6,500 won,
// issued for the cash part of a 10,000 won sale), both of 15 July 2021, and stopped before its sale
// was stored. The next start finds one slip: only the slip that carries the approval's note takes it
// away; a slip with the same number and amount that does not carry it is another sale's, and the
// approval is put before the cashier. A note made before notes had keys is matched as it was: by a
// slip that carries the approval whole.
TEST_P(HeldApprovals, ANoteGoesOnlyWithTheSlipThatCarriesIt)
{
    enum class Carry { Nothing, It, Another };
    const Slip sale{"PanChit", 3, 10000, "30012345", "210715"};
    const Slip moneySlip{"PanMoney", 3, 10000, "40054321", "210715"};
    const struct {
        const char* name;
        int16_t kind;   // of the held approval: 0 card, 10 cash receipt
        Slip slip;
        Carry carry = Carry::Nothing;
        bool legacy = false;   // a note without a key
        bool carried = false;
    } cases[] = {
        {"the sale's number and amount, carrying nothing", 0, sale, Carry::Nothing, false, false},
        {"the sale's copy on the terminal, carrying nothing", 0, {"PanChitT", 3, 10000, "30012345", "210715"}},
        {"the sale carrying another note", 0, sale, Carry::Another, false, false},
        {"the sale carrying it", 0, sale, Carry::It, false, true},
        {"another amount carrying it", 0, {"PanChit", 3, 3500, "30012345", "210715"}, Carry::It, false, true},
        {"the receipt's money slip carrying nothing", 10, moneySlip, Carry::Nothing, false, false},
        {"the receipt's money slip carrying it", 10, moneySlip, Carry::It, false, true},
        {"old note: terminal 4's sale of 3,500 won with the same number", 0, {"PanChit", 4, 3500, "30012345", "210715"}, Carry::Nothing, true, false},
        {"old note: another terminal's sale", 0, {"PanChit", 4, 10000, "30012345", "210715"}, Carry::Nothing, true, false},
        {"old note: another amount", 0, {"PanChit", 3, 3500, "30012345", "210715"}, Carry::Nothing, true, false},
        {"old note: another approval date", 0, {"PanChit", 3, 10000, "30012345", "210716"}, Carry::Nothing, true, false},
        {"old note: a money slip with the card's number", 0, {"PanMoney", 3, 10000, "30012345", "210715"}, Carry::Nothing, true, false},
        {"old note: another terminal's card slot", 0, {"PanCard", 4, 10000, "30012345", "210715"}, Carry::Nothing, true, false},
        {"old note: the sale", 0, sale, Carry::Nothing, true, true},
        {"old note: the sale's copy on the terminal", 0, {"PanChitT", 3, 10000, "30012345", "210715"}, Carry::Nothing, true, true},
        {"old note: the sale keeping no approval date", 0, {"PanChit", 3, 10000, "30012345", ""}, Carry::Nothing, true, true},
        {"old note: the sale's card slot", 0, {"PanCard", 3, 10000, "30012345", "210715"}, Carry::Nothing, true, true},
        {"old note: the card slot's copy on the terminal", 0, {"PanCardT", 3, 10000, "30012345", "210715"}, Carry::Nothing, true, true},
        {"old note: a card sale with the receipt's number", 10, {"PanChit", 3, 6500, "40054321", "210715"}, Carry::Nothing, true, false},
        {"old note: another terminal's money slip", 10, {"PanMoney", 4, 10000, "40054321", "210715"}, Carry::Nothing, true, false},
        {"old note: a money slip of less than the receipt", 10, {"PanMoney", 3, 5000, "40054321", "210715"}, Carry::Nothing, true, false},
        {"old note: a money slip of another date", 10, {"PanMoney", 3, 10000, "40054321", "210716"}, Carry::Nothing, true, false},
        {"old note: the sale's money slip", 10, moneySlip, Carry::Nothing, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        for (const char* t : {"PanCard2107", "PanMoney2107", "NetCarry"})
            MainConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanCardT2107", "CardOpen", "NetCarry"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        services.msg.boxes.clear();
        if (c.kind == 0) {
            CardApprovalResult.ApprovalNo = Q("30012345");
            CardApprovalResult.ApprovalDate = Q("210715");
            CardApprovalResult.ApprovedAmount = N(10000);
            CardApprovalResult.CardNo = Q("941085******7890");
            HoldCardApproval();
        } else {
            CashReceiptInput receipt;
            receipt.idNo = Q("01012345678");
            receipt.amount = N(6500);
            HoldCashReceiptApproval(receipt, Q("40054321"), Q("210715"));
        }
        ClearPendingApprovals();   // the stop
        Recordset note = PosConn.query(Q("SELECT CopPosNo, CopDate, CopSeq, CopId, CopGum, CopCmitNo FROM CardOpen WHERE CopState IN (2, 3)"));
        ASSERT_FALSE(note.eof());
        NoteKey key{note.getInt(0), note.getText(1).trimmed(), note.getInt(2), note.getText(3).trimmed(), note.getMoney(4),
                    note.getText(5).trimmed()};
        if (c.legacy)
            PosConn.execute(Q("UPDATE CardOpen SET CopKey=NULL"));
        Store(c.slip);
        if (c.carry != Carry::Nothing) {
            if (c.carry == Carry::Another)
                key = {key.PosNo, key.Date, key.Seq + 100, NewUniqueId(), key.Amount, key.ApprovalNo};
            const bool terminal = QByteArray(c.slip.table).endsWith('T');
            CarryNotes(terminal ? PosConn : MainConn, {key},
                       CarryingSlip{QLatin1String(c.slip.table) + Q("2107"), Q("20210715"), c.slip.chtNo, Q("20210715"), Q("103000")});
        }

        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (c.carried) {
            EXPECT_EQ(settled.Opened, 0);
            EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState<>11")), 0);
            continue;
        }
        EXPECT_EQ(settled.Opened, 1);
        const std::vector<OpenApprovalRow> open = LoadOpenApprovals();
        if (open.size() != 1u) {
            ADD_FAILURE() << open.size() << " open approvals";
            continue;
        }
        EXPECT_EQ(open[0].Approval.Kind, c.kind);
        EXPECT_EQ(open[0].Approval.ApprovalNo, Q(c.kind == 0 ? "30012345" : "40054321"));
        EXPECT_EQ(open[0].Approval.Amount, N(c.kind == 0 ? 10000 : 6500));
        // Put before the cashier, who leaves it for now.
        services.msg.answers = {platform::vbNo};
        EXPECT_EQ(OfferOpenApprovals(), 1);
        EXPECT_TRUE(boxTexts().join(u'|').contains(Q("취소되지 않은 승인이 1건 있습니다.")))
            << boxTexts().join(u'\n').toStdString();
    }
}

// A shift past midnight: the card sale at 00:30 on 1 August is written to July, the work date's
// month, and the drop of its approval's note fails (kept for the next start, as after a stop).
// The next start finds the sale where it was written and cancels nothing.
TEST_P(HeldApprovals, ASalePastMidnightIsFoundInItsWorkMonthAndItsCardIsNotCancelled)
{
    services.clock.set(QDateTime(QDate(2021, 8, 1), QTime(0, 30, 0)));
    WorkDate = {2021, 7, 31};
    FillSale(screen());
    {
        const saletest::FailStatement dropFails(Q("SET CopState=? WHERE CopDate=? AND CopSeq=? AND CopState IN (2, 3, 4)"), 1, 1234, Q("장애"));
        payByCard();
    }
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(MainConn.query(Q("SELECT PctDate FROM PanChit2107")).getText(0).trimmed(), Q("20210731"));
    ASSERT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState IN (2, 3)")), 1);
    // The note names the work date its sale is written under.
    EXPECT_EQ(PosConn.query(Q("SELECT CopDate FROM CardOpen")).getText(0).trimmed(), Q("20210731"));

    // The next start, on the new month's tables; the cashier would answer Yes to cancelling.
    ClearPendingApprovals();
    EnsureMonthTables(2108);
    services.msg.boxes.clear();
    services.msg.answers = {platform::vbYes};
    const HeldApprovalsSettled settled = SettleHeldApprovals();
    EXPECT_EQ(settled.Opened, 0);
    OfferOpenApprovals();
    EXPECT_EQ(cancelled(), QStringList());
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState<>11")), 0);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(mainGroup(), Sale());
}

// Runs in a child process: the start's settling of held approvals on the parent's databases
// (terminal 3, online or offline as the parent), SIGKILLed when the statement numbered
// ZEVPOS_SETTLEKILL_KILL_AT is about to go out; with 0 it lists its statements.
TEST(HeldApprovalsKillChild, Settle)
{
    KillChildSession child(Q("ZEVPOS_SETTLEKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by HeldApprovals.TwoDatabaseSweep";
    child.openForSale();
    child.arm();
    SettleHeldApprovals();
    child.disarm();
}

// The start's settling under the one sweep of every two-database write. A stop left six approvals
// noted as held, each given by the network's simulator:
//   30010001  its sale stored on main, with the terminal's copy;
//   30010002  no sale;
//   30010003  no sale, but terminal 4's sale of 3,500 won carries the same number;
//   30010004  no sale, taken while the terminal was offline;
//   30010005  a cash receipt whose sale's money slip is stored on main;
//   30010006  a card sale at 00:30 on 1 August under the work date 31 July, stored with its copy;
// and a request whose answer was never read. The next try, after a kill or in this process: a
// start with main unreachable (the terminal offline), then two with main back, the cashier saying
// Yes to every cancellation offered. The books: the slips as they were; every approval the
// network gave is on its stored sale or cancelled, exactly once; the unanswered request is told
// once; nothing is left held; the second start in a row changes nothing.
TEST_P(HeldApprovals, TwoDatabaseSweep)
{
    const QStringList sold{Q("30010001"), Q("30010005"), Q("30010006")};
    const QStringList unsold{Q("30010002"), Q("30010003"), Q("30010004")};
    const Connection mainDb = MainConn;
    const int16_t onLineMode = PosOnLineMode;
    const auto approveCard = [&](const QString& no) {
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = no;
        CardApprovalResult = CardApprovalResultRec();
        CardApprovalResult.ApprovedAmount = N(10000);
        CardApprovalResultRec given;
        {
            frmCardChk d;
            d.Form_Load();
            d.Form_Activate();
            d.cmdiCommit_Click();
            given = CardApprovalResult;
            if (!d.unloaded())
                d.Unload();
        }
        EXPECT_EQ(given.ApprovalNo.trimmed(), no);
        return given;
    };
    // The slip written on main carries the note of the approval it holds (its sale's own); another
    // terminal's sale with the same number carries nothing of ours.
    const auto carryNote = [&](int kind, const QString& no, const QString& table, int day, int chtNo) {
        for (const PendingApprovalRec& a : PendingApprovals)
            if (a.Kind == kind && a.ApprovalNo.trimmed() == no.trimmed() && a.NoteSeq != 0)
                CarryNotes(MainConn, {NoteKeyOf(a)},
                           CarryingSlip{table, QStringLiteral("202107%1").arg(day, 2, 10, QChar(u'0')), chtNo,
                                        Q("20210715"), Q("103000")});
    };
    const auto storeSale = [&](const CardApprovalResultRec& r, int posNo, long long amount, int day, int chtNo,
                               bool copy) {
        Store({"PanChit", posNo, amount, r.ApprovalNo, r.ApprovalDate, day, chtNo});
        if (copy)
            Store({"PanChitT", posNo, amount, r.ApprovalNo, r.ApprovalDate, day, chtNo});
        if (posNo == 3)
            carryNote(0, r.ApprovalNo, Q("PanChit2107"), day, chtNo);
    };
    // What the network was asked: approvals (card and cash receipt), and cancellations by number.
    const auto approvals = [] {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"D1" || r.at(van::kKisTranCode) == u"CC";
        return n;
    };
    const auto cancels = [] {
        std::map<QString, int> out;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            if (r.at(van::kKisTranCode) == u"D2" || r.at(van::kKisTranCode) == u"CR")
                ++out[r.at(van::kKisCancelNo).trimmed()];
        return out;
    };
    const auto told = [&] {
        return int(boxTexts().filter(Q("승인되었는지 알 수 없는 요청")).size());
    };
    const auto slips = [&] {
        return QStringList{MainConn.query(Q("SELECT count(*) FROM PanChit2107")).getText(0),
                           MainConn.query(Q("SELECT count(*) FROM PanMoney2107")).getText(0),
                           PosConn.query(Q("SELECT count(*) FROM PanChitT2107")).getText(0)}
            .join(u'/');
    };
    // A start: the held approvals settled, the cashier told of the requests never answered and
    // asked to cancel what has no sale. Main unreachable: the terminal starts offline.
    const auto start = [&](bool mainReachable) {
        if (!mainReachable) {
            MainConn = PosConn;
            PosOnLineMode = 2;
        }
        services.msg.answers = {platform::vbYes, platform::vbYes, platform::vbYes};
        HeldApprovalsSettled settled;
        try {
            settled = SettleHeldApprovals();
        } catch (const PosError& e) {
            ADD_FAILURE() << "the settling failed undisturbed: " << e.description().toStdString();
        }
        if (settled.Asked > 0)
            TellAskedApprovals();
        if (settled.Opened > 0)
            OfferOpenApprovals();
        MainConn = mainDb;
        PosOnLineMode = onLineMode;
    };

    QString slipsBefore;
    int heldWhileAway = 0;      // held after the start with main unreachable
    int requestsBeforeLast = 0;
    std::size_t boxesBeforeLast = 0;
    // Over every run, what the network saw and the slips carried.
    struct Totals {
        int runs = 0, approvals = 0, cancels = 0, carried = 0, told = 0;
    } totals;

    // The cash receipt's slip: the store's name, a printer that is a file.
    const QTemporaryDir printer;
    PosSettings.gsSetPrnPort = printer.filePath(Q("printer.out"));
    if (!SchemaTableExists(MainConn, Q("ComCode")))
        CreateCatalogueTable(MainConn, Q("ComCode"), Q("ComCode"));
    testrows::InsertRow(MainConn, Q("ComCode"), {{Q("ComPrtName"), Q("제브마트")}});

    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        clearSales();
        for (const char* t : {"PanCard2107", "PanMoney2107"})
            MainConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanCardT2107", "CardOpen", "CardLog", "NetCarry"})
            PosConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        MainConn.execute(Q("DELETE FROM NetCarry"));
        van::sim::ResetScript();
        services.msg.boxes.clear();
        ClearPendingApprovals();
        storeSale(approveCard(Q("30010001")), 3, 10000, 15, 1, true);
        approveCard(Q("30010002"));
        storeSale(approveCard(Q("30010003")), 4, 3500, 15, 2, false);
        PosOnLineMode = 2;
        approveCard(Q("30010004"));
        PosOnLineMode = onLineMode;
        // The cash receipt for the cash part (6,500 won) of a 10,000 won sale.
        PaymentWindowMarks.CashReceiptOpen = 1;
        ClearPanMoneyRec();
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = Q("30010005");
        CashReceiptTyped typed;
        typed.idText = Q("01012345678");
        typed.amountText = Q("6,500");
        {
            CashReceiptRoads roads;
            EXPECT_EQ(RequestCashReceipt(typed, roads).result, kCashReceiptApproved);
        }
        PaymentWindowMarks.CashReceiptOpen = 0;
        Store({"PanMoney", 3, 10000, PanMoneyRec.PmoCmitNo, PanMoneyRec.PmoCmitDate});
        carryNote(10, PanMoneyRec.PmoCmitNo, Q("PanMoney2107"), 15, 41);
        ClearPanMoneyRec();
        services.clock.set(QDateTime(QDate(2021, 8, 1), QTime(0, 30, 0)));
        WorkDate = {2021, 7, 31};
        storeSale(approveCard(Q("30010006")), 3, 10000, 31, 3, true);
        services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(10, 30, 0)));
        WorkDate = {2021, 7, 15};
        ASSERT_TRUE(NoteApprovalRequest(0, N(7000), journal::RoadId::CardApproval));
        // The stop: nothing held in memory, the notes stay.
        ClearPendingApprovals();
        services.msg.boxes.clear();
        slipsBefore = slips();
    };
    p.act = [&] { SettleHeldApprovals(); };
    p.nextTry = [&](bool) {
        start(false);
        heldWhileAway = count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState IN (2, 3)"));
        start(true);
        requestsBeforeLast = int(van::sim::CurrentScript().kisRequests.size());
        boxesBeforeLast = services.msg.boxes.size();
        start(true);
    };
    p.check = [&](const std::string&) {
        ++totals.runs;
        EXPECT_EQ(slips(), slipsBefore);
        const int given = approvals();
        EXPECT_EQ(given, sold.size() + unsold.size());
        const std::map<QString, int> c = cancels();
        for (const QString& no : sold) {
            EXPECT_EQ(c.count(no), 0u) << no.toStdString() << ": the card of a stored sale cancelled";
        }
        int cancelled = 0;
        for (const QString& no : unsold) {
            const int n = c.count(no) ? c.at(no) : 0;
            EXPECT_EQ(n, 1) << no.toStdString() << ": an approval without its sale cancelled " << n << " times";
            cancelled += n;
        }
        int all = 0;
        for (const auto& [no, n] : c)
            all += n;
        EXPECT_EQ(all, cancelled);   // nothing else cancelled
        totals.approvals += given;
        totals.cancels += all;
        totals.carried += int(sold.size());
        totals.told += told();
        // Online, main away: only what the terminal itself can tell is settled (30010004, held
        // offline); the five held online wait for main, where their slips carry them (unless the
        // run's own verdicts went in).
        EXPECT_TRUE(heldWhileAway == 0 || (!offline() && heldWhileAway == 5)) << heldWhileAway;
        EXPECT_EQ(told(), 1);
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=1")), int(unsold.size()));
        EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen WHERE CopState=5")), 1);
        // The second start in a row asked nothing and showed nothing.
        EXPECT_EQ(int(van::sim::CurrentScript().kisRequests.size()), requestsBeforeLast);
        EXPECT_EQ(services.msg.boxes.size(), boxesBeforeLast);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    p.killChild = Q("HeldApprovalsKillChild.Settle");
    p.killPrefix = Q("ZEVPOS_SETTLEKILL");
    const std::string name = std::string("held approvals' settling") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    std::printf("SWEEP %s: network over %d runs: approvals %d: on their stored slips %d, cancelled as without their sale "
                "%d (each once); requests told in doubt %d (none reached the network)\n",
                name.c_str(), totals.runs, totals.approvals, totals.carried, totals.cancels, totals.told);
    std::fflush(stdout);
}

ZEVPOS_SALE_DB_TEST(HeldApprovals);

} // namespace
} // namespace heldtest

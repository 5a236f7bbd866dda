// A card sale for a member under faults: every statement failed in turn, the process killed at
// each statement, and the one sweep of every two-database write. No card stays charged without
// its sale: an approval is on the stored sale, or cancelled, or put before the cashier, once.
#include "payment/commit_faults_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "exchange/local_copies.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/kill_child.h"
#include "support/sweep_slice.h"
#include "support/table_rows.h"
#include "support/kis_network_faults.h"
#include "support/two_db_sweep.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace committest;

namespace {

class CardCommitFaults : public CommitFaults {
protected:
    void SetUp() override
    {
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useCardSimulator();
        MainConn.execute(QStringLiteral("DELETE FROM CstCode WHERE CcdKey=55"));
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdNo"), 55},
                             {QStringLiteral("CcdName"), QStringLiteral("홍길동")},
                             {QStringLiteral("CcdVelda"), 125000}, {QStringLiteral("CcdJumsu"), 345}});
    }
    void TearDown() override
    {
        for (const char* name : {"frmCardChk", "frmDisCard"})
            RegisterModalWindow(QString::fromLatin1(name), {});
        CommitFaults::TearDown();
    }
    // The sale on the screen again, for the member, the network approving.
    void fresh()
    {
        services.msg.boxes.clear();
        van::sim::ResetScript();
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdVelda=125000, CcdJumsu=345 WHERE CcdKey=55"));
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        FillSale(screen());
        PanChitRec.PctCstKey = Currency::fromInt(55);
        SalePaidFlag = 0;
    }
    // The member's sales and points as the main database holds them.
    QString member()
    {
        const Recordset rs = MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu FROM CstCode WHERE CcdKey=55"));
        return rs.getMoney(0).toString() + u'/' + rs.getMoney(1).toString();
    }
    // Approvals and cancellations the network saw.
    std::pair<int, int> requests()
    {
        int approvals = 0;
        int cancels = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            (r.at(van::kKisTranCode) == u"D2" ? cancels : approvals)++;
        return {approvals, cancels};
    }
};

TEST_P(CardCommitFaults, EachStatementFailedInTurnLeavesNoApprovalWithoutASaleOrACancellation)
{
    fresh();
    const QString before = member();
    QStringList clean;
    {
        StatementTrace trace;
        payByCard();
        clean = trace.statements;
    }
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(requests(), std::make_pair(1, 0));
    const QString after = member();
    ASSERT_NE(after, before);   // the sale reached the member's totals
    clearSales();
    const Connection mainDb = MainConn;
    const int16_t onLineMode = PosOnLineMode;

    const std::vector<FailedRun> runs = FailedRuns(clean);
    int stored = 0;
    int cancelled = 0;
    const SweepSlice slice;
    int step = 0;
    for (const FailedRun& r : runs) {
        if (!slice.takes(++step))
            continue;
        const std::string what = std::to_string(r.nth) + (r.kind == PosError::ConnectionLost ? " lost: " : ": ")
                                 + clean[r.nth - 1].left(80).toStdString();
        SCOPED_TRACE(what);
        fresh();
        {
            FailNth fail(r.nth, r.kind);
            payByCard();
        }
        if (!MainConn.sharesWith(mainDb)) {
            MainConn = mainDb;
            PosOnLineMode = onLineMode;
        }
        const Group m = mainGroup();
        const auto [approvals, cancels] = requests();
        ASSERT_TRUE(m == None() || m == Sale()) << m.chit << "/" << m.list << "/" << m.gods;
        EXPECT_TRUE(localGroup() == None() || localGroup() == Sale());
        if (m == Sale()) {
            // Stored once: its one approval stands.
            EXPECT_EQ(approvals - cancels, 1);
            ++stored;
            EXPECT_EQ(member(), after);
            EXPECT_NE(MainConn.query(QStringLiteral("SELECT PctCmitNo FROM PanChit2107")).getText(0), QString());
        } else {
            // Not stored: every approval given was cancelled, nothing of the sale stayed behind.
            EXPECT_EQ(localGroup(), None());
            EXPECT_EQ(approvals, cancels);
            cancelled += approvals;
            EXPECT_EQ(member(), before);
            EXPECT_EQ(saleLogRows(), 0);
            EXPECT_EQ(SalePaidFlag, 0);
        }
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_TRUE(LoadOpenApprovals().empty());
        if (HasFatalFailure())
            return;
        clearSales();
    }
    // Both endings were reached: faults in the write cancel, faults after it leave the sale.
    EXPECT_GT(stored, 0);
    EXPECT_GT(cancelled, 0);
}

// Runs in a child process: the sale paid by card at the tender window (for member 55 with
// ZEVPOS_CARDKILL_MEMBER=1), the network's simulator approving, SIGKILLed when the statement
// numbered ZEVPOS_CARDKILL_KILL_AT is about to go out (the first statement is the first after the
// card key); with 0 it lists its statements.
TEST(CommitKillChild, CardSale)
{
    KillChildSession child(QStringLiteral("ZEVPOS_CARDKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by CardCommitFaults.KilledAtEachStatementNoCardStaysChargedWithoutItsSale";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    UseCardSimulator();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    if (child.var("MEMBER") == u"1")
        CurrentCstRec.CcdKey = Currency::fromInt(55);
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
    child.arm();
    int key = platform::vbKeyF3;
    w.Form_KeyDown(key, 0);
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

// The card approved and the terminal killed at any statement after: at the next start the
// approval is found with its stored sale, or put before the cashier and cancelled, once.
TEST_P(CardCommitFaults, KilledAtEachStatementNoCardStaysChargedWithoutItsSale)
{
    KillRuns runs(QStringLiteral("CommitKillChild.CardSale"), QStringLiteral("ZEVPOS_CARDKILL"), offline());
    auto runChild = [&](int killAt, QString* out) { return runs.run(killAt, out); };
    const auto reset = [&] {
        clearSales();
        for (const char* t : {"CardOpen", "CardLog", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        van::sim::ResetScript();
        services.msg.boxes.clear();
    };
    reset();
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), Sale()) << listing.toStdString();
    // The request is on its way once the card log traces it; the sale's last COMMIT and what
    // follows it closely end the stretch. From the statement after the one that notes the approval
    // given to the COMMIT that stores the sale's header, a kill leaves an approval without its sale.
    int traced = 0;
    int last = 0;
    int total = 0;
    int held = 0;
    int header = 0;
    int stored = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        total = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (traced == 0 && sql.startsWith(u"INSERT INTO CardLog", Qt::CaseInsensitive))
            traced = total;
        if (held == 0 && sql.startsWith(u"UPDATE CardOpen SET", Qt::CaseInsensitive) && sql.contains(u"CopGbn=", Qt::CaseInsensitive))
            held = total;
        if (header == 0 && sql.contains(u"into PanChit2107", Qt::CaseInsensitive))
            header = total;
        if (IsCommit(sql)) {
            last = total;
            if (header > 0 && stored == 0)
                stored = total;
        }
    }
    ASSERT_GT(traced, 0);
    ASSERT_GT(last, traced);
    ASSERT_GT(held, traced) << listing.toStdString();
    ASSERT_GT(stored, held) << listing.toStdString();
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState<>11")), 0);   // the sale took its note

    const SweepSlice slice;
    for (int n = 1; n <= std::min(total, last + 2); ++n) {
        if (!slice.takes(n))
            continue;
        SCOPED_TRACE(n);
        reset();
        EXPECT_TRUE(runChild(n, nullptr)) << "the child was not killed";
        const bool sold = mainGroup() == Sale();
        const bool asked = count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=4")) > 0;
        // The next start: the cashier answers Yes to cancelling what has no sale.
        services.msg.answers = {platform::vbYes};
        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (settled.Asked > 0)
            TellAskedApprovals();
        if (settled.Opened > 0)
            OfferOpenApprovals();
        const auto [approvals, cancels] = requests();
        EXPECT_EQ(approvals, 0);   // the parent asks no approval of its own
        EXPECT_LE(cancels, 1);
        // Nothing is left held or asked: each is stored, cancelled or told, once.
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        const bool told = asked && boxTexts().join(u'|').contains(QStringLiteral("승인되었는지 알 수 없는 요청"));
        EXPECT_EQ(asked, told);
        EXPECT_EQ(TellAskedApprovals(), 0);
        if (sold) {
            EXPECT_EQ(cancels, 0);
            EXPECT_EQ(settled.Opened, 0);
        }
        if (cancels == 1) {
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=1")), 1);
        }
        // A card the network may have charged leaves its sale, its cancellation, or a word to the
        // cashier to ask.
        if (n > traced) {
            EXPECT_TRUE(sold || cancels == 1 || told);
        }
        // Held and not stored: the sweep's fault, reached by whichever slice takes the step.
        if (n > held && n <= stored) {
            EXPECT_FALSE(sold);
            EXPECT_EQ(cancels, 1) << "killed with its approval given and its sale not stored";
        }
    }
}

// The card sale under the one sweep of every two-database write. The next try: after a kill, the
// next start (the sale's copy restored, held approvals settled, the cashier told of requests never
// answered and asked to cancel what has no sale), then the sale rung and paid again where main
// lacks it; in this process, the sale paid again where main lacks it (it is still on the screen),
// then the next start. The books: the sale once on both databases, the member counted once, and
// every approval the network gave on the stored sale or cancelled once (one a killed terminal may
// have been given: cancelled, or put before the cashier), nothing left held.
TEST_P(CardCommitFaults, TwoDatabaseSweep)
{
    // Each attempt's approval has a number of its own: the first the simulator's, the next this.
    const QString firstNo = QStringLiteral("30012345");
    const QString againNo = QStringLiteral("30012346");
    const auto totals = [&] {
        const Recordset rs =
            MainConn.query(QStringLiteral("SELECT CcdVelda, CcdJumsu, CcdCnt, CcdTvelda FROM CstCode WHERE CcdKey=55"));
        return QStringList{rs.getMoney(0).toString(), rs.getMoney(1).toString(), rs.getMoney(2).toString(),
                           rs.getMoney(3).toString()}
            .join(u'/');
    };
    const auto cancelsOf = [&](const QString& no) {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            if (r.at(van::kKisTranCode) == u"D2" && r.count(van::kKisCancelNo) > 0 && r.at(van::kKisCancelNo).trimmed() == no)
                ++n;
        return n;
    };
    // The next start: the login's restore of lost copies and its settling of held approvals.
    const auto startAgain = [&] {
        if (!offline()) {
            EXPECT_EQ(RestoreLocalCopies(3, 2021, 7).Error, QString());
        }
        services.msg.answers = {platform::vbYes};
        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (settled.Asked > 0)
            TellAskedApprovals();
        if (settled.Opened > 0)
            OfferOpenApprovals();
    };
    // What the run left, as its next try found it.
    bool killedRun = false;
    int firstApprovals = 0;   // this process's, in the run
    bool requested = false;   // a killed terminal had its request traced
    bool paidAgain = false;
    std::string networkFault;   // the run's fault at the network; empty for the database's
    std::map<std::string, int> atNetwork;   // over the network's runs: approvals, in doubt, slips

    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        networkFault.clear();
        clearSales();
        for (const char* t : {"CardOpen", "CardLog", "SaleOpen", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        MainConn.execute(QStringLiteral("UPDATE CstCode SET CcdCnt=0, CcdTcnt=0, CcdTvelda=0, CcdTjumsu=0 WHERE CcdKey=55"));
        ClearPendingApprovals();
        ClearCurrentCstRec();
        fresh();
    };
    p.act = [&] { payByCard(); };
    p.nextTry = [&](bool killed) {
        killedRun = killed;
        firstApprovals = requests().first;
        requested = killed && count(PosConn, QStringLiteral("SELECT count(*) FROM CardLog")) > 0;
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = againNo;
        if (killed)
            startAgain();
        paidAgain = mainGroup() == None();
        if (paidAgain) {
            // After a kill the screen was gone: rung again for the member.
            if (killed) {
                ClearCurrentCstRec();
                CurrentCstRec.CcdKey = Currency::fromInt(55);
                FillSale(screen());
                SalePaidFlag = 0;
            } else {
                BuildSaleRecords(screen());
            }
            payByCard();
        }
        if (!killed)
            startAgain();
    };
    p.arrange();
    p.act();
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(requests(), std::make_pair(1, 0));
    const QString counted = totals();
    p.check = [&](const std::string&) {
        if (!networkFault.empty()) {
            // The first approval's answer never came (it may stand: told, never cancelled by the
            // terminal) or was refused (nothing stands); the sale is paid by the second, once.
            const bool told = count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=5")) == 1;
            EXPECT_TRUE(paidAgain);
            EXPECT_EQ(mainGroup(), Sale());
            EXPECT_EQ(localGroup(), Sale());
            EXPECT_EQ(MainConn.query(QStringLiteral("SELECT PctCmitNo FROM PanChit2107")).getText(0).trimmed(), againNo);
            EXPECT_EQ(requests(), std::make_pair(2, 0));
            EXPECT_EQ(told, networkFault != "refused");
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
            EXPECT_TRUE(PendingApprovals.empty());
            // Every request but the refused one is an approval the network gave.
            atNetwork["requests"] += requests().first;
            atNetwork["refused"] += networkFault == "refused" ? 1 : 0;
            atNetwork["in doubt, told"] += told ? 1 : 0;
            atNetwork["slips carrying theirs"] += count(MainConn, QStringLiteral("SELECT count(*) FROM NetCarry"));
            return;
        }
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(localGroup(), Sale());
        EXPECT_LE(saleLogRows(), 1);
        EXPECT_EQ(totals(), counted);
        const QString stored = MainConn.query(QStringLiteral("SELECT PctCmitNo FROM PanChit2107")).getText(0).trimmed();
        EXPECT_EQ(stored, paidAgain ? againNo : firstNo);
        const auto [approvals, cancels] = requests();
        EXPECT_EQ(approvals, (killedRun ? 0 : firstApprovals) + (paidAgain ? 1 : 0));
        // Nothing but the approvals given is cancelled, and the stored sale's never.
        EXPECT_EQ(cancels, cancelsOf(firstNo) + cancelsOf(againNo));
        EXPECT_EQ(cancelsOf(againNo), 0);
        // The cashier is told to ask the network only of a request whose answer no one read: never
        // of an approval this terminal saw answered, nor of one its stored sale carries.
        const bool told = count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=5")) > 0;
        if (!killedRun) {
            EXPECT_EQ(cancelsOf(firstNo), firstApprovals > 0 && paidAgain ? 1 : 0);
            EXPECT_FALSE(told);
        } else {
            EXPECT_LE(cancelsOf(firstNo), paidAgain ? 1 : 0);
            // A card the killed terminal may have had charged: cancelled, or the cashier told.
            if (requested && paidAgain) {
                EXPECT_TRUE(cancelsOf(firstNo) == 1 || told);
            }
            if (!paidAgain) {
                EXPECT_FALSE(told);
            }
        }
        // Nothing is left held or asked.
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
    };
    p.killChild = QStringLiteral("CommitKillChild.CardSale");
    p.killPrefix = QStringLiteral("ZEVPOS_CARDKILL");
    p.killVars = {{QStringLiteral("ZEVPOS_CARDKILL_MEMBER"), QStringLiteral("1")}};
    // The network's own faults on the KIS road: its answer lost, late, unreadable, its refusal.
    p.network = twodb::KisNetworkFaults(networkFault);
    p.networkBack = twodb::KisNetworkBack;
    // The identity faults: the terminal's file restored from the copy taken before the sale, or a
    // new file with the terminal's number making a second card sale of the same day (its approval
    // a number of its own). Main holds each sale once carrying its own approval's note, none
    // cancelled; the restored file gets its copies back and is left holding nothing.
    const QString secondNo = QStringLiteral("30012347");
    p.identity.writer = "sale commit";
    p.identity.again = [&] {
        services.msg.boxes.clear();
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = secondNo;
        CurrentCstRec.CcdKey = Currency::fromInt(55);
        FillSale(screen());
        PanChitRec.PctCstKey = Currency::fromInt(55);
        SalePaidFlag = 0;
        payByCard();
    };
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_FALSE(paidAgain);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), writes);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")), writes);
        EXPECT_EQ(requests(), std::make_pair(writes, 0));
        // Each approval carried once, by its own sale, under its own note's id.
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), writes);
        for (const QString& no : writes == 2 ? QStringList{firstNo, secondNo} : QStringList{firstNo})
            EXPECT_EQ(MainConn
                          .query(QStringLiteral("SELECT count(*) FROM NetCarry n JOIN PanChit2107 p ON p.PctChtNo=n.NcyChtNo "
                                                "WHERE trim(p.PctCmitNo)=? AND trim(n.NcyCmitNo)=?"),
                                 {no, no})
                          .getInt(0),
                      1)
                << no.toStdString();
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    const std::string name = std::string("card sale") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    if (!atNetwork.empty()) {
        std::printf("SWEEP %s: at the network over its faults: approval requests %d, refused %d; approvals %d: slips "
                    "carrying their approval %d, in doubt and told %d\n",
                    name.c_str(), atNetwork["requests"], atNetwork["refused"], atNetwork["requests"] - atNetwork["refused"],
                    atNetwork["slips carrying theirs"], atNetwork["in doubt, told"]);
        std::fflush(stdout);
    }
}

ZEVPOS_SALE_DB_TEST(CardCommitFaults);

} // namespace

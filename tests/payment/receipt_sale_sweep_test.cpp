// A cash sale with its cash receipt issued on the tender window (the receipt key, the receipt
// dialog, the card network's simulator) under the one sweep of every two-database write: the
// receipt is noted, sent, and carried by the sale's money slip in the sale's own transaction.
#include "payment/commit_faults_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "db/connection.h"
#include "db/schema.h"
#include "exchange/local_copies.h"
#include "payment/approval_cancel.h"
#include "payment/frm_cash.h"
#include "payment/frm_money_chk.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "journal/journal_notes.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "support/kill_child.h"
#include "support/kis_network_faults.h"
#include "support/table_rows.h"
#include "support/two_db_sweep.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>

using namespace committest;

namespace receiptsale {
namespace {

const char* const kPrefix = "ZEVPOS_RECEIPTKILL";

// The cashier at the cash receipt dialog: once it is up with the sale's cash part, the customer's
// number typed and the commit pressed; a dialog still open after it (a refusal, an answer never
// read) is left by its exit key.
void AnswerTheReceiptDialog(QTimer& timer)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmMoneyChk*>(top);
                d && d->isVisible() && !d->unloaded() && !d->txtiGum->text().isEmpty()) {
                timer.stop();
                d->txtiCard->setText(QStringLiteral("01012345678"));
                d->cmdCommit_Click();
                if (!d->unloaded())
                    d->cmdExit_Click();
                return;
            }
    });
    timer.start(10);
}

// The store's name for the receipt's slip, which goes to a file.
void ReceiptSlipToFile(const QString& file)
{
    PosSettings.gsSetPrnPort = file;
    if (!SchemaTableExists(MainConn, QStringLiteral("ComCode")))
        CreateCatalogueTable(MainConn, QStringLiteral("ComCode"), QStringLiteral("ComCode"));
    if (saletest::Count(MainConn, QStringLiteral("SELECT count(*) FROM ComCode")) == 0)
        testrows::InsertRow(MainConn, QStringLiteral("ComCode"), {{QStringLiteral("ComPrtName"), QStringLiteral("제브마트")}});
}

class ReceiptSaleFaults : public CommitFaults {
protected:
    void SetUp() override
    {
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useCardSimulator();
        RegisterCashReceiptWindow();
        ReceiptSlipToFile(printer.filePath(QStringLiteral("printer.out")));
    }
    void TearDown() override
    {
        RegisterModalWindow(QStringLiteral("frmMoneyChk"), {});
        CommitFaults::TearDown();
    }
    // A new window over the sale; the receipt key M, the dialog answered, the sale saved when the
    // receipt was issued.
    void payWithReceipt()
    {
        frmCash& w = open();
        QTimer timer;
        AnswerTheReceiptDialog(timer);
        int key = platform::vbKeyM;
        w.Form_KeyDown(key, 0);
        if (!w.unloaded())
            w.Unload();
    }
    // Receipts the network was asked to issue, and cancellations.
    std::pair<int, int> requests()
    {
        int issues = 0;
        int cancels = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            (r.at(van::kKisTranCode) == u"CR" ? cancels : issues)++;
        return {issues, cancels};
    }
    int cancelsOf(const QString& no)
    {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"CR" && r.count(van::kKisCancelNo) > 0 && r.at(van::kKisCancelNo).trimmed() == no;
        return n;
    }

    QTemporaryDir printer;
};

} // namespace

// Runs in a child process: the sale paid in cash with its receipt on the tender window, the
// network's simulator issuing it, SIGKILLed when the statement numbered ZEVPOS_RECEIPTKILL_KILL_AT
// is about to go out (the first statement is the first after the receipt key); with 0 it lists its
// statements.
TEST(ReceiptSaleKillChild, Sale)
{
    KillChildSession child(QString::fromLatin1(kPrefix));
    if (!child.started())
        GTEST_SKIP() << "run by ReceiptSaleFaults.TwoDatabaseSweep";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    UseCardSimulator();
    RegisterCashReceiptWindow();
    PosSettings.gsSetPrnPort = child.var("PRINTER");
    frmMain screen;
    screen.Form_Load();
    screen.show();
    FillSale(screen);
    frmCash w(&screen);
    w.Form_Load();
    w.show();
    QTimer timer;
    AnswerTheReceiptDialog(timer);
    child.arm();
    int key = platform::vbKeyM;
    w.Form_KeyDown(key, 0);
    child.disarm();
    EXPECT_EQ(SalePaidFlag, 1);
}

namespace {

// The cash sale with its receipt under the one sweep of every two-database write. The next try:
// after a kill, the next start (the sale's copy restored, held approvals settled, the cashier told
// of requests never answered and asked to cancel what has no sale), then the sale rung and paid
// again with its receipt where main lacks it; in this process, the sale paid again where main lacks
// it (it is still on the screen), then the next start. The books: the sale once on both databases,
// one money slip carrying the receipt that stands, and every receipt the network issued carried by
// it or cancelled once (one a killed terminal may have been issued: cancelled, or put before the
// cashier), nothing left held.
TEST_P(ReceiptSaleFaults, TwoDatabaseSweep)
{
    // Each attempt's receipt has a number of its own: the first the simulator's, the next this.
    const QString firstNo = QStringLiteral("30012345");
    const QString againNo = QStringLiteral("30012346");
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
    // The money slips on main and the receipt number of the last.
    const auto moneySlips = [&] { return count(MainConn, QStringLiteral("SELECT count(*) FROM PanMoney2107")); };
    const auto storedNo = [&] {
        return MainConn.query(QStringLiteral("SELECT PmoCmitNo FROM PanMoney2107 ORDER BY PmoNo DESC")).getText(0).trimmed();
    };
    const auto told = [&] { return count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=5")); };
    // What the run left, as its next try found it.
    bool killedRun = false;
    int firstIssues = 0;      // this process's, in the run
    bool requested = false;   // a killed terminal had its request traced
    bool paidAgain = false;
    std::string networkFault;   // the run's fault at the network; empty for the database's
    std::map<std::string, int> atNetwork;   // over the network's runs: receipts, in doubt, slips

    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        networkFault.clear();
        clearSales();
        MainConn.execute(QStringLiteral("DELETE FROM PanMoney2107"));
        for (const char* t : {"CardOpen", "CardLog", "SaleOpen", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ClearPendingApprovals();
        ClearPanMoneyRec();
        services.msg.boxes.clear();
        van::sim::ResetScript();
        FillSale(screen());
        SalePaidFlag = 0;
    };
    p.act = [&] { payWithReceipt(); };
    p.nextTry = [&](bool killed) {
        killedRun = killed;
        firstIssues = requests().first;
        requested = killed && count(PosConn, QStringLiteral("SELECT count(*) FROM CardLog")) > 0;
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = againNo;
        if (killed)
            startAgain();
        paidAgain = mainGroup() == None();
        if (paidAgain) {
            // After a kill the screen was gone: rung again.
            if (killed)
                FillSale(screen());
            else
                BuildSaleRecords(screen());
            SalePaidFlag = 0;
            payWithReceipt();
        }
        if (!killed)
            startAgain();
    };
    p.arrange();
    p.act();
    ASSERT_EQ(mainGroup(), Sale());
    ASSERT_EQ(requests(), std::make_pair(1, 0));
    ASSERT_EQ(moneySlips(), 1);
    ASSERT_EQ(storedNo(), firstNo);
    p.check = [&](const std::string&) {
        // The sale once, with one money slip carrying the receipt that stands.
        EXPECT_EQ(mainGroup(), Sale());
        EXPECT_EQ(localGroup(), Sale());
        EXPECT_LE(saleLogRows(), 1);
        EXPECT_EQ(moneySlips(), 1);
        EXPECT_EQ(storedNo(), paidAgain ? againNo : firstNo);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM NetCarry")), 1);
        const auto [issues, cancels] = requests();
        // Nothing is left held or asked.
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
        if (!networkFault.empty()) {
            // The first receipt's answer never came (it may stand: told, never cancelled by the
            // terminal) or was refused (nothing stands); the sale carries the second, once.
            EXPECT_TRUE(paidAgain);
            EXPECT_EQ(std::make_pair(issues, cancels), std::make_pair(2, 0));
            EXPECT_EQ(told(), networkFault == "refused" ? 0 : 1);
            atNetwork["requests"] += issues;
            atNetwork["refused"] += networkFault == "refused" ? 1 : 0;
            atNetwork["in doubt, told"] += told();
            atNetwork["slips carrying theirs"] += count(MainConn, QStringLiteral("SELECT count(*) FROM NetCarry"));
            return;
        }
        EXPECT_EQ(issues, (killedRun ? 0 : firstIssues) + (paidAgain ? 1 : 0));
        // Nothing but the receipts issued is cancelled, and the stored sale's never.
        EXPECT_EQ(cancels, cancelsOf(firstNo) + cancelsOf(againNo));
        EXPECT_EQ(cancelsOf(againNo), 0);
        if (!killedRun) {
            // A receipt this terminal saw issued is cancelled when its sale is not stored; the
            // cashier is never told to ask of it.
            EXPECT_EQ(cancelsOf(firstNo), firstIssues > 0 && paidAgain ? 1 : 0);
            EXPECT_EQ(told(), 0);
        } else {
            EXPECT_LE(cancelsOf(firstNo), paidAgain ? 1 : 0);
            // A receipt the killed terminal may have had issued: cancelled, or the cashier told.
            if (requested && paidAgain) {
                EXPECT_TRUE(cancelsOf(firstNo) == 1 || told() == 1);
            }
            if (!paidAgain) {
                EXPECT_EQ(told(), 0);
            }
        }
    };
    p.killChild = QStringLiteral("ReceiptSaleKillChild.Sale");
    p.killPrefix = QString::fromLatin1(kPrefix);
    // Killed also while the receipt's request is out and once it is answered, before the sale's
    // transaction: from its note on.
    p.killFrom = QStringLiteral("INSERT INTO CardOpen");
    p.killVars = {{QString::fromLatin1(kPrefix) + QStringLiteral("_PRINTER"), printer.filePath(QStringLiteral("child.out"))}};
    // The network's own faults on the KIS road: its answer lost, late, unreadable, its refusal.
    p.network = twodb::KisNetworkFaults(networkFault);
    p.networkBack = twodb::KisNetworkBack;
    // The identity faults: the terminal's file restored from the copy taken before the sale, or a
    // new file with the terminal's number making a second receipt sale of the same day (its receipt
    // a number of its own). Main holds each sale once with its own money slip carrying its own
    // receipt's note, none cancelled; the restored file gets its copies back and holds nothing open.
    const QString secondNo = QStringLiteral("30012347");
    p.identity.writer = "sale commit";
    p.identity.again = [&] {
        services.msg.boxes.clear();
        van::sim::CurrentScript().kisReply[van::kKisApprovalNo] = secondNo;
        FillSale(screen());
        SalePaidFlag = 0;
        payWithReceipt();
    };
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_FALSE(paidAgain);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), writes);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM PanChitT2107")), writes);
        EXPECT_EQ(moneySlips(), writes);
        EXPECT_EQ(requests(), std::make_pair(writes, 0));
        // Each receipt carried once, by its own sale, under its own note's id, and on that sale's
        // money slip.
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), writes);
        for (const QString& no : writes == 2 ? QStringList{firstNo, secondNo} : QStringList{firstNo})
            EXPECT_EQ(MainConn
                          .query(QStringLiteral("SELECT count(*) FROM NetCarry n JOIN PanChit2107 p ON p.PctChtNo=n.NcyChtNo "
                                                "JOIN PanMoney2107 m ON m.PmoChtNo=p.PctChtNo "
                                                "WHERE trim(m.PmoCmitNo)=? AND trim(n.NcyCmitNo)=?"),
                                 {no, no})
                          .getInt(0),
                      1)
                << no.toStdString();
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5, 11)")), 0);
        EXPECT_EQ(told(), 0);
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM SaleOpen")), 0);
    };
    const std::string name = std::string("cash sale with its receipt") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    if (!atNetwork.empty()) {
        std::printf("SWEEP %s: at the network over its faults: receipt requests %d, refused %d; receipts %d: money slips "
                    "carrying theirs %d, in doubt and told %d\n",
                    name.c_str(), atNetwork["requests"], atNetwork["refused"], atNetwork["requests"] - atNetwork["refused"],
                    atNetwork["slips carrying theirs"], atNetwork["in doubt, told"]);
        std::fflush(stdout);
    }
}

ZEVPOS_SALE_DB_TEST(ReceiptSaleFaults);

} // namespace
} // namespace receiptsale

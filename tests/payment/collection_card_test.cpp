// The credit collection's card keys: the amount each dialog is handed and the sign its result is
// collected with (F2 approval, F3 by hand, F4 cancellation), the signature flag, the dialog closed
// without a card, the reachability question, and approvals through the card network simulator that
// stand with a stored collection and are cancelled without one.
#include "payment/commit_fixture.h"

#include "core/host_lookup.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "inquiry/frm_oi_return.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_dis_card.h"
#include "payment/approval_cancel.h"
#include "journal/journal_cancels.h"
#include "support/kill_child.h"
#include "support/kis_network_faults.h"
#include "support/two_db_sweep.h"
#include "payment/frm_cash.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "slips/card_result.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/scripted_services.h"
#include "support/show_active.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace committest;

namespace {

const char* const kCollectionCardDialogs[] = {"frmCardChk", "frmCardOK", "frmDisCard"};

// F4 with the card box's amount (7,000) on a collection window of screen, held in window; the
// cancellation dialog, run modally inside the key, takes back approval 30012345 of 14 July once it
// is up. The window left with Esc should the collection not be stored.
void CancelThroughSimulator(frmMain& screen, std::unique_ptr<frmOiReturn>& window,
                            const QString& approvalNo = QStringLiteral("30012345"))
{
    ClearCardResult();
    window = std::make_unique<frmOiReturn>(&screen);
    EXPECT_TRUE(ShowActive(*window));
    frmOiReturn& w = *window;
    const auto key = [&w](Qt::Key k) {
        QWidget* to = w.focusWidget();
        QTest::keyClick(to ? to : &w, k);
    };
    w.txtOiIpCard->setText(QStringLiteral("7000"));
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&timer, &approvalNo] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmDisCard*>(top); d && d->isVisible() && !d->unloaded()) {
                timer.stop();
                d->txtiCard->setText(QStringLiteral("9410851234567890"));   // the card read again
                d->txtiNo->setText(approvalNo);
                d->txtiDate->setText(QStringLiteral("210714"));
                d->cmdiCancel_Click();
                if (!d->unloaded())
                    d->Unload();
                return;
            }
    });
    timer.start(10);
    key(Qt::Key_F4);
    timer.stop();
    if (!w.isHidden() && ShowActive(w))
        key(Qt::Key_Escape);
    window.reset();
}

// The collection's customer, and a host that answers: what the window asks before it collects.
void CollectFromTheRestaurant(const bool& reachable)
{
    SaleTrs = {Currency::fromInt(2), Currency::fromInt(88001), QStringLiteral("한빛식당")};
    SetHostResolver([&reachable](const QString&) {
        HostAnswer a;
        a.kind = reachable ? HostAnswer::Found : HostAnswer::NoEntry;
        a.address = {10, 0, 0, 1};
        return a;
    });
}

// Runs in a child process: the collection's F4 through the simulator (as CancelThroughSimulator),
// killed when the statement numbered ZEVPOS_OICKILL_KILL_AT is about to go out.
TEST(CollectionKillChild, Cancellation)
{
    KillChildSession child(QStringLiteral("ZEVPOS_OICKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by CollectionCardKeys.CancellationTwoDatabaseSweep";
    child.openForSale();
    PosSettings.giSetVan = kVanKis;
    PosSettings.giSetPrint = 0;
    static const bool reachable = true;
    CollectFromTheRestaurant(reachable);
    van::sim::RegisterSimulators();
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    RegisterCardWindows();
    frmMain screen;
    screen.Form_Load();
    screen.show();
    std::unique_ptr<frmOiReturn> window;
    child.arm();
    CancelThroughSimulator(screen, window);
    child.disarm();
}

// A card collection, its write failing or not, then closed or entered again.
struct CollectionApprovalCase {
    bool writeFails;   // the first write of the collection fails
    bool retry;        // then Enter again in the card box; otherwise Esc
    int slips;
    QStringList network;   // the approval requests (D1) and cancellations (D2) sent
};

class CollectionCardKeys : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.giSetVan = kVanKis;
        PosSettings.giSetPrint = 0;
        CollectFromTheRestaurant(reachable);
    }
    void TearDown() override
    {
        window.reset();
        for (const char* name : kCollectionCardDialogs)
            RegisterModalWindow(QString::fromLatin1(name), {});
        SetHostResolver({});
        SaleTrs = {};
        ClearCardResult();
        CommitTest::TearDown();
    }
    frmOiReturn& openWindow()
    {
        window = std::make_unique<frmOiReturn>(&screen());
        EXPECT_TRUE(ShowActive(*window));
        return *window;
    }
    void key(Qt::Key k)
    {
        QWidget* to = window->focusWidget();
        QTest::keyClick(to ? to : window.get(), k);
    }
    // Every card dialog as a stand-in that notes the amount it was handed and leaves the result.
    void standIn(bool approve, const Currency& leaves, int16_t signFlag)
    {
        for (const char* name : kCollectionCardDialogs)
            RegisterModalWindow(QString::fromLatin1(name), [this, name, approve, leaves, signFlag](QWidget*) {
                opened << QString::fromLatin1(name);
                handed = CardApprovalResult.ApprovedAmount;
                EXPECT_EQ(OiReturnMode, 1);
                if (!approve)
                    return;
                CardApprovalResult.ApprovedAmount = leaves;
                CardApprovalResult.CardNo = QStringLiteral("9410123456781234");
                CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
                CardApprovalResult.AcquirerName = QStringLiteral("한빛카드");
                PanListRec.PclSss2 = signFlag;
            });
    }
    QString slipValue(const QString& column, const QString& table = QStringLiteral("PanChit2107"))
    {
        const Recordset rs = MainConn.query(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table);
        return rs.eof() ? QStringLiteral("<none>") : rs.getText(0);
    }
    void clearSlips()
    {
        for (const char* t : {"PanChit2107", "PanList2107", "PosLogs2107", "NetCarry"})
            MainConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanChitT2107", "PanListT2107"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }

    void collectWithApproval(const CollectionApprovalCase& c);
    // The card network simulator behind the real card dialogs.
    void useSimulator()
    {
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
        RegisterCardWindows();
        van::sim::ResetScript();
    }
    // F2 with the card box's amount; the approval dialog, run modally inside the key, approves
    // once it is up.
    void approveThroughSimulator()
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmCardChk*>(top); d && d->isVisible() && !d->unloaded()) {
                    timer.stop();
                    EXPECT_TRUE(d->txtiGum->isEnabled());   // the collection's amount can be changed
                    d->cmdiCommit_Click();
                    if (!d->unloaded())
                        d->Unload();
                    return;
                }
        });
        timer.start(10);
        key(Qt::Key_F2);
        timer.stop();
    }

    void cancelThroughSimulator() { CancelThroughSimulator(screen(), window); }
    int networkCancels() const
    {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"D2" ? 1 : 0;
        return n;
    }
    int collections() { return count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")); }

    std::unique_ptr<frmOiReturn> window;
    QStringList opened;
    Currency handed;
    bool reachable = true;
};

TEST_P(CollectionCardKeys, EachKeyHandsItsAmountAndCollectsTheResultWithItsSign)
{
    struct Case {
        Qt::Key key;
        const char* dialog;
        const char* typed;
        int handed, leaves, collected;
        int16_t sign;   // what the dialog leaves; kept for F2 and F4 only
        const char* signWritten;
    };
    const Case cases[] = {
        {Qt::Key_F2, "frmCardChk", "-7000", 7000, -8000, 8000, 1, "1"},
        {Qt::Key_F3, "frmCardOK", "-7000", -7000, -8000, -8000, 1, "0"},
        {Qt::Key_F4, "frmDisCard", "7000", 7000, 8000, -8000, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        opened.clear();
        ClearCardResult();
        PanListRec.PclSss2 = 0;
        FillSale(screen());
        standIn(true, Currency::fromInt(c.leaves), c.sign);
        frmOiReturn& w = openWindow();
        key(Qt::Key_F1);
        w.txtOiIpCard->setText(QString::fromLatin1(c.typed));
        key(c.key);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(handed, Currency::fromInt(c.handed));
        EXPECT_TRUE(w.isHidden());
        EXPECT_EQ(slipValue(QStringLiteral("PctCard")), QString::number(c.collected));
        EXPECT_EQ(slipValue(QStringLiteral("PctRGum")), QString::number(c.collected));
        EXPECT_EQ(slipValue(QStringLiteral("PctCmitNo")), QStringLiteral("30012345"));
        EXPECT_EQ(slipValue(QStringLiteral("PctCdComName")), QStringLiteral("한빛카드"));
        EXPECT_EQ(slipValue(QStringLiteral("PclSss2"), QStringLiteral("PanList2107")), QLatin1String(c.signWritten));
        // The card road leaves no audit row; the card result is cleared for the next customer.
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PosLogs2107 WHERE PlgSel=107")), 0);
        EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());
        clearSlips();
        window.reset();
    }
}

TEST_P(CollectionCardKeys, ADialogClosedWithoutACardWritesNothingAndGivesTheCashBoxBack)
{
    standIn(false, Currency(), 0);
    reachable = false;
    services.msg.answers.push_back(platform::vbNo);
    frmOiReturn& w = openWindow();
    key(Qt::Key_F2);
    // No name resolution: asked, the answer ignored, the dialog opened anyway.
    ASSERT_NE(services.msg.last(), nullptr);
    EXPECT_EQ(services.msg.last()->title, QStringLiteral("인터넷연결실패!!"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmCardChk")});
    EXPECT_FALSE(w.isHidden());
    EXPECT_TRUE(w.txtOiIpgum->isEnabled());
    EXPECT_FALSE(w.txtOiIpCard->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.txtOiIpgum);
    EXPECT_EQ(mainGroup(), None());
}

TEST_P(CollectionCardKeys, AnApprovalThroughTheNetworkSimulatorIsCollected)
{
    useSimulator();
    frmOiReturn& w = openWindow();
    w.txtOiIpCard->setText(QStringLiteral("9000"));
    approveThroughSimulator();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(slipValue(QStringLiteral("PctCard")), QStringLiteral("9000"));
    EXPECT_EQ(slipValue(QStringLiteral("PctSss2")), QStringLiteral("9"));
    EXPECT_NE(slipValue(QStringLiteral("PctCmitNo")).trimmed(), QString());
    EXPECT_EQ(van::sim::CurrentScript().kisRequests.size(), 1u);
}

// The card collection's approval belongs to the collection: a stored collection keeps it whatever
// window follows, one that is not stored is cancelled when its window closes, and a retry after a
// failed write stores it with the approval standing. Each on a fresh screen.

void CollectionCardKeys::collectWithApproval(const CollectionApprovalCase& c)
{
    useSimulator();
    van::sim::ResetScript();
    services.msg.boxes.clear();
    ClearCardResult();
    FillSale(screen());
    frmOiReturn& w = openWindow();
    w.txtOiIpCard->setText(QStringLiteral("9000"));
    {
        std::optional<saletest::FailStatement> fail;
        if (c.writeFails)
            fail.emplace(QStringLiteral("PanListT2107"), 1, -1, QStringLiteral("디스크 가득"));
        approveThroughSimulator();
    }
    if (c.writeFails) {
        ASSERT_FALSE(w.isHidden());
        ASSERT_TRUE(ShowActive(w));
        key(c.retry ? Qt::Key_Return : Qt::Key_Escape);
    }
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(*) FROM PanChit2107")), c.slips);
    EXPECT_TRUE(PendingApprovals.empty());
    // A tender window opened and closed without a sale afterwards cancels nothing of it.
    FillSale(screen());
    open().Unload();
    QStringList sent;
    for (const auto& r : van::sim::CurrentScript().kisRequests)
        sent << r.at(van::kKisTranCode);
    EXPECT_EQ(sent, c.network);
    const QString told = boxTexts().join(u'|');
    EXPECT_EQ(told.contains(QStringLiteral("카드승인이 취소되었습니다.\r\n금액 9,000원")), c.slips == 0) << told.toStdString();
    EXPECT_TRUE(LoadOpenApprovals().empty());
}

TEST_P(CollectionCardKeys, AStoredCollectionKeepsItsApproval)
{
    collectWithApproval({false, false, 1, {QStringLiteral("D1")}});
}

TEST_P(CollectionCardKeys, ACollectionNotStoredIsCancelledWhenItsWindowCloses)
{
    collectWithApproval({true, false, 0, {QStringLiteral("D1"), QStringLiteral("D2")}});
}

TEST_P(CollectionCardKeys, AFailedWriteRetriedStoresTheCollectionWithItsApproval)
{
    collectWithApproval({true, true, 1, {QStringLiteral("D1")}});
}

// A collection by card cancellation (F4) whose slip is refused, left with Esc, then collected again
// with F4: the card was cancelled by the first; the second takes that cancellation from the
// journal and never asks the network again. The slip carries the cancellation's note.
TEST_P(CollectionCardKeys, ACancellationWhoseSlipIsRefusedIsNotCancelledAgainByTheNextF4)
{
    useSimulator();
    clearSlips();
    for (const char* t : {"CardOpen", "CardLog", "NetCarry"})
        PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    ClearHeldCancellation();
    {
        const saletest::FailStatement fail(QStringLiteral("PanListT2107"), 1, -1, QStringLiteral("디스크 가득"));
        cancelThroughSimulator();
    }
    EXPECT_EQ(networkCancels(), 1);
    EXPECT_EQ(collections(), 0);
    cancelThroughSimulator();
    EXPECT_EQ(networkCancels(), 1);
    EXPECT_EQ(collections(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(slipValue(QStringLiteral("PctCard")), QStringLiteral("-7000"));
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 11)")), 0);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=11")), 1);
}

// The collection's card cancellation under the one sweep (each statement failed, the link lost and
// the answer lost at each COMMIT, the terminal killed at each statement) and the network's own
// faults. The next try: F4 again (the cashier's Yes where the journal asks whether a cancellation
// whose answer was lost went through: the simulator gives every cancellation it reads), then the
// next start; after a kill, the next start first. The books: the approval is cancelled at the
// network once (the killed terminal's traced request or this process's), and one collection slip
// carries it.
TEST_P(CollectionCardKeys, CancellationTwoDatabaseSweep)
{
    useSimulator();
    std::string networkFault;
    int childSent = 0;
    int runs = 0, given = 0, slips = 0;
    twodb::Path p;
    p.offline = offline();
    p.arrange = [&] {
        networkFault.clear();
        clearSlips();
        for (const char* t : {"CardOpen", "CardLog", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        van::sim::ResetScript();
        services.msg.boxes.clear();
        services.msg.answers.clear();
        ClearHeldCancellation();
        ClearPendingApprovals();
        window.reset();
    };
    p.act = [&] { cancelThroughSimulator(); };
    const auto start = [&] {
        ClearHeldCancellation();
        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (settled.Asked > 0)
            TellAskedApprovals();
    };
    p.nextTry = [&](bool killed) {
        // The killed terminal's request went out once its trace was written: the simulator gives
        // every cancellation it is asked.
        childSent = killed && count(PosConn, QStringLiteral("SELECT count(*) FROM CardLog WHERE ClgGbn=0")) > 0 ? 1 : 0;
        services.msg.onBox = [&](const platform::MsgCall& b) {
            if (b.text.contains(QStringLiteral("취소되었는지 알 수 없습니다")))
                services.msg.answers.push_front(childSent + networkCancels() > 0 ? platform::vbYes : platform::vbNo);
        };
        // After a kill the next start comes first; in this process, F4 again, then the next start.
        if (killed)
            start();
        if (collections() == 0)
            cancelThroughSimulator();
        if (!killed)
            start();
        services.msg.onBox = {};
    };
    p.check = [&](const std::string&) {
        // A refused request cancelled nothing; the simulator gives every other it reads.
        const int atNetwork = childSent + networkCancels() - (networkFault == "refused" ? 1 : 0);
        ++runs;
        given += atNetwork;
        slips += collections();
        EXPECT_EQ(atNetwork, 1);
        EXPECT_EQ(collections(), 1) << boxTexts().join(u'|').replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    p.killChild = QStringLiteral("CollectionKillChild.Cancellation");
    p.killPrefix = QStringLiteral("ZEVPOS_OICKILL");
    p.network = twodb::KisNetworkFaults(networkFault);
    p.networkBack = twodb::KisNetworkBack;
    // The terminal's file restored from the copy taken before the collection: main's slip carries
    // its cancellation; the next start cancels nothing again and leaves no note. A new file with the
    // terminal's number collecting another approval (30012399): each carried by a slip of its own.
    p.identity.writer = "collection";
    p.identity.again = [&] { CancelThroughSimulator(screen(), window, QStringLiteral("30012399")); };
    p.identity.check = [&](const std::string&, int writes) {
        EXPECT_EQ(collections(), writes);
        EXPECT_EQ(count(MainConn, QStringLiteral("SELECT count(DISTINCT NcyNoteId) FROM NetCarry")), writes)
            << "cancellations carried";
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 11)")), 0);
        EXPECT_TRUE(PendingApprovals.empty());
    };
    // The first collections of the process read what it then keeps (the store's settings kept on
    // main): two runs before the sweep's own, so its list is the runs' list.
    for (int warm = 0; warm < 2; ++warm) {
        p.arrange();
        p.act();
    }
    const std::string name = std::string("collection's card cancellation") + (offline() ? " (offline)" : "");
    twodb::Sweep(name, p);
    std::printf("SWEEP %s: network over %d runs: cancellations %d, collections carrying them %d\n", name.c_str(),
                runs, given, slips);
    std::fflush(stdout);
}

ZEVPOS_SALE_DB_TEST(CollectionCardKeys);

} // namespace

// A card sale for a member under faults: every statement failed in turn, and the process killed
// at each statement. No card stays charged without its sale: an approval is on the stored sale,
// or cancelled, or put before the cashier, once.
#include "payment/commit_faults_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "screen/modal_windows.h"
#include "slips/goods_customer_records.h"
#include "slips/open_approvals.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/kill_child.h"
#include "support/sweep_slice.h"
#include "support/table_rows.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class CardCommitFaults : public CommitFaults {
protected:
    void SetUp() override
    {
        CommitFaults::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.giSetVan = kVanKis;
        PosSettings.giSetPrint = 0;
        ReceiptPrintToggle = 0;
        van::sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
        RegisterCardWindows();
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

    struct Run {
        int nth;
        PosError::Kind kind;
    };
    std::vector<Run> runs;
    for (int n = 1; n <= clean.size(); ++n) {
        runs.push_back({n, PosError::Other});
        if (IsCommit(clean[n - 1]))
            runs.push_back({n, PosError::ConnectionLost});
    }
    int stored = 0;
    int cancelled = 0;
    const SweepSlice slice;
    int step = 0;
    for (const Run& r : runs) {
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

// Runs in a child process: the sale paid by card at the tender window, the network's simulator
// approving, SIGKILLed when the statement numbered ZEVPOS_CARDKILL_KILL_AT is about to go out
// (the first statement is the first after the card key); with 0 it lists its statements.
TEST(CommitKillChild, CardSale)
{
    KillChildSession child(QStringLiteral("ZEVPOS_CARDKILL"));
    if (!child.started())
        GTEST_SKIP() << "run by CardCommitFaults.KilledAtEachStatementNoCardStaysChargedWithoutItsSale";
    child.openForSale();
    LoginUser.PcdName = QStringLiteral("김계산");
    PosSettings.giSetVan = kVanKis;
    PosSettings.giSetPrint = 0;
    ReceiptPrintToggle = 0;
    van::sim::RegisterSimulators();
    SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    RegisterCardWindows();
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
    auto runChild = [&](int killAt, QString* out) {
        return RunKillChild(QStringLiteral("CommitKillChild.CardSale"), QStringLiteral("ZEVPOS_CARDKILL"), offline(), killAt,
                            out);
    };
    const auto reset = [&] {
        clearSales();
        for (const char* t : {"CardOpen", "CardLog"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        van::sim::ResetScript();
        services.msg.boxes.clear();
    };
    reset();
    QString listing;
    ASSERT_FALSE(runChild(0, &listing));
    ASSERT_EQ(mainGroup(), Sale()) << listing.toStdString();
    // The request is on its way once the card log traces it; the sale's last COMMIT and what
    // follows it closely end the stretch.
    int traced = 0;
    int last = 0;
    int total = 0;
    for (const QString& line : listing.split(u'\n')) {
        if (!line.startsWith(u"STMT "))
            continue;
        total = line.section(u' ', 1, 1).toInt();
        const QString sql = line.section(u' ', 2);
        if (traced == 0 && sql.startsWith(u"INSERT INTO CardLog", Qt::CaseInsensitive))
            traced = total;
        if (IsCommit(sql))
            last = total;
    }
    ASSERT_GT(traced, 0);
    ASSERT_GT(last, traced);
    EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen")), 0);   // the sale took its note

    const SweepSlice slice;
    int cancelled = 0;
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
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (1, 5)")), 0);
        const bool told = asked && boxTexts().join(u'|').contains(QStringLiteral("승인되었는지 알 수 없는 요청"));
        EXPECT_EQ(asked, told);
        EXPECT_EQ(TellAskedApprovals(), 0);
        if (sold) {
            EXPECT_EQ(cancels, 0);
            EXPECT_EQ(settled.Opened, 0);
        }
        if (cancels == 1) {
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=1")), 1);
            ++cancelled;
        }
        // A card the network may have charged leaves its sale, its cancellation, or a word to the
        // cashier to ask.
        if (n > traced) {
            EXPECT_TRUE(sold || cancels == 1 || told);
        }
    }
    if (slice.whole()) {
        EXPECT_GT(cancelled, 0);
    }
}

ZEVPOS_SALE_DB_TEST(CardCommitFaults);

} // namespace

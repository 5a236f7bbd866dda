// The start's settling of the approvals a stop left held: a note goes only with the stored sale
// that carries its approval whole (terminal, kind, amount, number, the network's date), looked for
// in the month the sale was written to; any other is put before the cashier.
#include "payment/commit_faults_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "db/month_tables.h"
#include "payment/approval_cancel.h"
#include "payment/card_step.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/open_approvals.h"
#include "support/table_rows.h"
#include "van/cash_receipt_requests.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <gtest/gtest.h>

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
        PosSettings.giSetVan = kVanKis;
        PosSettings.giSetPrint = 0;
        ReceiptPrintToggle = 0;
        van::sim::RegisterSimulators();
        van::sim::ResetScript();
        SaveSetting(Q("giSetVanSim"), Q("1"));
        RegisterCardWindows();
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
    const char* no;
    const char* date;    // the network's approval date as the slip keeps it
};

void Store(const Slip& s)
{
    const QString base = QString::fromLatin1(s.table);
    // The terminal's copies are its own; the rest is where the sale is written (offline the same).
    Connection& conn = base.endsWith(u'T') ? PosConn : MainConn;
    const QString table = base + QStringLiteral("2107");
    const QString stem = base.left(base.endsWith(u'T') ? base.size() - 1 : base.size());
    const QString p = stem == u"PanChit" ? Q("Pct") : stem == u"PanCard" ? Q("Pcd") : Q("Pmo");
    testrows::Values v = {{p + Q("Year"), 2021}, {p + Q("Mon"), 7}, {p + Q("Day"), 15},
                          {p + Q("Date"), Q("20210715")}, {p + Q("ChtNo"), 41}, {p + Q("PosNo"), s.posNo},
                          {p + Q("CmitNo"), Q(s.no)}, {p + Q("CmitDate"), Q(s.date)}};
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
// was stored. The next start finds one slip: only one that carries the approval whole takes the
// note away; any other leaves the approval to be put before the cashier.
TEST_P(HeldApprovals, ANoteGoesOnlyWithASlipThatCarriesItsApprovalWhole)
{
    const struct {
        const char* name;
        int16_t kind;   // of the held approval: 0 card, 10 cash receipt
        Slip slip;
        bool carried;
    } cases[] = {
        {"terminal 4's sale of 3,500 won with the same number", 0, {"PanChit", 4, 3500, "30012345", "210715"}, false},
        {"another terminal's sale", 0, {"PanChit", 4, 10000, "30012345", "210715"}, false},
        {"another amount", 0, {"PanChit", 3, 3500, "30012345", "210715"}, false},
        {"another approval date", 0, {"PanChit", 3, 10000, "30012345", "210716"}, false},
        {"a money slip with the card's number", 0, {"PanMoney", 3, 10000, "30012345", "210715"}, false},
        {"another terminal's card slot", 0, {"PanCard", 4, 10000, "30012345", "210715"}, false},
        {"the sale", 0, {"PanChit", 3, 10000, "30012345", "210715"}, true},
        {"the sale's copy on the terminal", 0, {"PanChitT", 3, 10000, "30012345", "210715"}, true},
        {"the sale keeping no approval date", 0, {"PanChit", 3, 10000, "30012345", ""}, true},
        {"the sale's card slot", 0, {"PanCard", 3, 10000, "30012345", "210715"}, true},
        {"the card slot's copy on the terminal", 0, {"PanCardT", 3, 10000, "30012345", "210715"}, true},
        {"a card sale with the receipt's number", 10, {"PanChit", 3, 6500, "40054321", "210715"}, false},
        {"another terminal's money slip", 10, {"PanMoney", 4, 10000, "40054321", "210715"}, false},
        {"a money slip of less than the receipt", 10, {"PanMoney", 3, 5000, "40054321", "210715"}, false},
        {"a money slip of another date", 10, {"PanMoney", 3, 10000, "40054321", "210716"}, false},
        {"the sale's money slip", 10, {"PanMoney", 3, 10000, "40054321", "210715"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearSales();
        for (const char* t : {"PanCard2107", "PanMoney2107"})
            MainConn.execute(Q("DELETE FROM ") + QLatin1String(t));
        for (const char* t : {"PanCardT2107", "CardOpen"})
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
        Store(c.slip);

        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (c.carried) {
            EXPECT_EQ(settled.Opened, 0);
            EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen")), 0);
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
        const saletest::FailStatement dropFails(Q("DELETE FROM CardOpen"), 1, 1234, Q("장애"));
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
    EXPECT_EQ(count(PosConn, Q("SELECT count(*) FROM CardOpen")), 0);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(mainGroup(), Sale());
}

ZEVPOS_SALE_DB_TEST(HeldApprovals);

} // namespace
} // namespace heldtest

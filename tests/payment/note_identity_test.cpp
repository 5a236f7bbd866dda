// A terminal whose file is new on a work date whose notes main already carries (restored from
// last night's copy, a spare PC given the broken one's number, the file made anew by the login)
// numbers its notes from 1 again. The slips the old file stored carry those numbers; they carry
// each note's own id too, and a note is matched by its id alone: an approval held for a sale never
// stored is put before the cashier, a membership report of a sale never stored is never sent, and
// the new file's sales are stored carrying their own notes.
#include "payment/commit_faults_fixture.h"
#include "payment/onemoa_service.h"

#include "core/session.h"
#include "core/unique_id.h"
#include "journal/journal_member.h"
#include "journal/journal_notes.h"
#include "payment/approval_cancel.h"
#include "payment/frm_cash.h"
#include "payment/onemoa_report.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/net_carry.h"
#include "support/table_rows.h"
#include "van/cash_receipt_requests.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace committest {
namespace {

class NoteIdentity : public CommitFaults {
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
    // Where the slips are stored: main online, the terminal's own file offline.
    Connection& slipsDb() { return offline() ? PosConn : MainConn; }
    // The old file's sale of 15 July, slip 41, stored carrying its notes numbered 1 to 3 (by
    // number alone, as a program before note ids wrote them, or with ids of their own); the new
    // file knows none of it.
    void oldFilesSlipCarries(bool withIds)
    {
        clearSales();
        for (const char* t : {"CardOpen", "NetCarry"})
            PosConn.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        slipsDb().execute(QStringLiteral("DELETE FROM NetCarry"));
        testrows::InsertRow(slipsDb(), QStringLiteral("PanChit2107"), QStringLiteral("PanChit"),
                            {{QStringLiteral("PctYear"), 2021}, {QStringLiteral("PctMon"), 7}, {QStringLiteral("PctDay"), 15},
                             {QStringLiteral("PctDate"), QStringLiteral("20210715")}, {QStringLiteral("PctChtNo"), 41},
                             {QStringLiteral("PctPosNo"), 3}, {QStringLiteral("PctHab"), 10000}, {QStringLiteral("PctCard"), 10000},
                             {QStringLiteral("PctCmitNo"), QStringLiteral("30099999")}});
        std::vector<NoteKey> old;
        for (int32_t seq = 1; seq <= 3; ++seq)
            old.push_back({3, QStringLiteral("20210715"), seq, withIds ? NewUniqueId() : QString(), Currency::fromInt(10000),
                           QStringLiteral("30099999")});
        CarryNotes(slipsDb(), old, {QStringLiteral("PanChit2107"), QStringLiteral("20210715"), 41, QStringLiteral("20210715"),
                                    QStringLiteral("093000")});
    }
    int cancelsAtNetwork()
    {
        int n = 0;
        for (const auto& r : van::sim::CurrentScript().kisRequests)
            n += r.at(van::kKisTranCode) == u"D2" || r.at(van::kKisTranCode) == u"CR";
        return n;
    }
    void ringForOneMoa()
    {
        services.msg.boxes.clear();
        FillSale(screen());
        for (int row : {1, 2})
            saletest::SetRow(screen(), row, {{7, "O"}});
        BuildSaleRecords(screen());
        OneMoaMember.OneMoaPersonCode = QStringLiteral("1234567890123");
        OneMoaMember.OneMoaPersonNum = QStringLiteral("010-1234-5678");
        OneMoaMember.OneMoaLongNum = 1;
        OneMoaMember.OneMoaUsingPoint = Currency::fromInt(5000);
        SalePaidFlag = 0;
    }
};

// The new file holds an approval (a card's, a cash receipt's) for a sale it then never stored; its
// note is number 1, which the old file's slip carries. The next start puts it before the cashier,
// who has it cancelled once.
TEST_P(NoteIdentity, AnApprovalHeldOnANewFileIsNotTakenForTheOldFilesCarriedNote)
{
    for (const bool withIds : {false, true}) {
        for (const int16_t kind : {int16_t(0), int16_t(10)}) {
            SCOPED_TRACE(std::string(kind == 0 ? "card" : "cash receipt") + (withIds ? ", old notes with ids" : ", old notes by number"));
            oldFilesSlipCarries(withIds);
            van::sim::ResetScript();
            services.msg.boxes.clear();
            if (kind == 0) {
                CardApprovalResult = CardApprovalResultRec();
                CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
                CardApprovalResult.ApprovalDate = QStringLiteral("210715");
                CardApprovalResult.ApprovedAmount = Currency::fromInt(10000);
                CardApprovalResult.CardNo = QStringLiteral("941085******7890");
                HoldCardApproval();
            } else {
                CashReceiptInput receipt;
                receipt.idNo = QStringLiteral("01012345678");
                receipt.amount = Currency::fromInt(6500);
                HoldCashReceiptApproval(receipt, QStringLiteral("40054321"), QStringLiteral("210715"));
            }
            ClearPendingApprovals();   // the stop
            ASSERT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopSeq=1 AND CopState IN (2, 3)")), 1);

            const HeldApprovalsSettled settled = SettleHeldApprovals();
            EXPECT_EQ(settled.Opened, 1);
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=11")), 0);
            services.msg.answers = {platform::vbYes};
            OfferOpenApprovals();
            EXPECT_EQ(cancelsAtNetwork(), 1);
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=1")), 1);
        }
    }
}

// The held approval's id found on a slip that carries it for another request (as a file copied to
// another terminal would leave it): another terminal, another amount, another approval number. It
// is no match: the approval is put before the cashier, who is told of that slip once.
TEST_P(NoteIdentity, AnIdCarriedForAnotherRequestIsToldNeverAMatch)
{
    const struct {
        const char* name;
        int posNo;
        long long amount;
        const char* approvalNo;
    } cases[] = {
        {"another terminal", 4, 10000, "30012345"},
        {"another amount", 3, 9000, "30012345"},
        {"another approval", 3, 10000, "30099999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oldFilesSlipCarries(true);
        van::sim::ResetScript();
        services.msg.boxes.clear();
        CardApprovalResult = CardApprovalResultRec();
        CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
        CardApprovalResult.ApprovalDate = QStringLiteral("210715");
        CardApprovalResult.ApprovedAmount = Currency::fromInt(10000);
        HoldCardApproval();
        ASSERT_EQ(PendingApprovals.size(), 1u);
        const NoteKey own = NoteKeyOf(PendingApprovals.front());
        ClearPendingApprovals();   // the stop
        CarryNotes(slipsDb(), {{c.posNo, own.Date, 7, own.Id, Currency::fromInt(c.amount), QString::fromLatin1(c.approvalNo)}},
                   {QStringLiteral("PanChit2107"), QStringLiteral("20210715"), 41, QStringLiteral("20210715"), QStringLiteral("093000")});

        const HeldApprovalsSettled settled = SettleHeldApprovals();
        EXPECT_EQ(settled.Opened, 1);
        EXPECT_EQ(settled.Conflicts, 1);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState=0")), 1);
        const QStringList told = boxTexts().filter(QStringLiteral("다른 판매의 전표에 같은 요청 번호가 기록된 승인이 1건 있습니다."));
        ASSERT_EQ(told.size(), 1) << boxTexts().join(u'\n').toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("PanChit2107 20210715-41"))) << told.front().toStdString();
        // Told once: the next start finds it open, not held.
        services.msg.boxes.clear();
        EXPECT_EQ(SettleHeldApprovals().Conflicts, 0);
        EXPECT_TRUE(boxTexts().filter(QStringLiteral("같은 요청 번호")).isEmpty());
    }
}

// The new file noted the membership report of a member's sale (the sale and its two service
// goods: notes 1 to 3) and stopped before the sale was stored. The old file's slip carries notes
// numbered 1 to 3: the start sends nothing, and drops the notes.
TEST_P(NoteIdentity, AReportOfASaleNeverStoredIsNotSentForTheOldFilesCarriedNotes)
{
    OneMoaSweepService stand;
    ASSERT_TRUE(stand.begin());
    for (const bool withIds : {false, true}) {
        SCOPED_TRACE(withIds ? "old notes with ids" : "old notes by number");
        oldFilesSlipCarries(withIds);
        stand.service.forget();
        ringForOneMoa();
        const std::vector<NoteKey> noted = NoteOneMoaReport(0, QStringLiteral("20210715"));
        ASSERT_EQ(noted.size(), 3u);
        EXPECT_EQ(noted.front().Seq, 1);
        // The stop: the sale never stored.
        journal::SettleMemberNotes();
        EXPECT_EQ(stand.service.received("proc_pos_sells"), 0);
        EXPECT_EQ(stand.service.received("proc_pos_sellslist"), 0);
        EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopGbn=20 AND CopState=27")), 3);
    }
    SetCommitLinks(&links);
}

// The new file's sales carry their own notes numbered from 1: a card sale (the approval's note)
// and a member's sale of the membership service (its report's three). Each is stored once carrying
// them, beside the old file's slip; the card is never cancelled and the report goes once.
TEST_P(NoteIdentity, ANewFilesSalesAreStoredCarryingTheirOwnNotes)
{
    OneMoaSweepService stand;
    ASSERT_TRUE(stand.begin());
    for (const bool withIds : {false, true}) {
        for (const bool member : {false, true}) {
            SCOPED_TRACE(std::string(member ? "member's sale" : "card sale") + (withIds ? ", old notes with ids" : ", old notes by number"));
            oldFilesSlipCarries(withIds);
            van::sim::ResetScript();
            stand.service.forget();
            if (member) {
                ringForOneMoa();
                frmCash& w = open();
                w.txtJaSangPum->setText(QStringLiteral("500"));
                w.SelectTender(kTenderCash);
                w.txtPayGum->setText(QStringLiteral("10000"));
                w.CommitSaleNow();
            } else {
                services.msg.boxes.clear();
                FillSale(screen());
                SalePaidFlag = 0;
                payByCard();
            }
            EXPECT_EQ(count(slipsDb(), QStringLiteral("SELECT count(*) FROM PanChit2107 WHERE PctChtNo<>41")), 1)
                << boxTexts().join(u'\n').toStdString();
            EXPECT_EQ(count(slipsDb(), QStringLiteral("SELECT count(*) FROM NetCarry WHERE NcyChtNo<>41")), member ? 3 : 1);
            EXPECT_EQ(cancelsAtNetwork(), 0);
            EXPECT_EQ(stand.service.received("proc_pos_sells"), member ? 1 : 0);
            EXPECT_EQ(count(PosConn, QStringLiteral("SELECT count(*) FROM CardOpen WHERE CopState NOT IN (11, 23)")), 0);
            ClearPendingApprovals();
        }
    }
    SetCommitLinks(&links);
}

ZEVPOS_SALE_DB_TEST(NoteIdentity);

} // namespace
} // namespace committest

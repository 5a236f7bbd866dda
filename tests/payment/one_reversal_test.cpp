// One reversal per slip on the database that holds it: a slip returned already is not returned
// again (nor cancelled at the card network again), on this terminal or another; a return whose
// slip another terminal reversed while its tender window was open is refused by the reversal's key;
// and a cancellation given for a return main refused is told, at the next start, with the reversal
// another terminal stored meanwhile instead of "return it again".
#include "payment/card_return_fixture.h"

#include "db/schema.h"
#include "journal/journal_cancels.h"
#include "journal/journal_notes.h"
#include "payment/approval_cancel.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_dis_card.h"
#include "platform/keys.h"
#include "db/month_tables.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "sale/recall_panels.h"
#include "screen/modal_windows.h"
#include "slips/slip_reversal.h"
#include "slips/work_mode.h"
#include "support/schema_template.h"
#include "support/test_values.h"
#include "van_sim.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class OneReversal : public CardReturnTest {
protected:
    // The next start of this terminal: its notes settled, its cashier told.
    void startAgain()
    {
        ClearHeldCancellation();
        ClearPendingApprovals();
        const HeldApprovalsSettled settled = SettleHeldApprovals();
        if (settled.Asked > 0)
            TellAskedApprovals();
    }
    // Terminal 4 of the store while it lives: its own file and number, the same main.
    class OtherTerminal {
    public:
        explicit OtherTerminal(const QString& path) : pos_(PosConn), posNo_(PosSettings.giSetPosNo)
        {
            const bool copied = CopySchemaTemplate(Q("sale online"), path);
            PosConn.open(Q("server=;driver={SQLite};uid=;pwd=;database=") + path, ShareMode::Separate);
            CreateTables();
            EnsureMonthTables(2107);
            if (!copied)
                ADD_FAILURE() << "no schema template for the other terminal";
            PosSettings.giSetPosNo = 4;
        }
        ~OtherTerminal()
        {
            PosConn = pos_;
            PosSettings.giSetPosNo = posNo_;
        }

    private:
        Connection pos_;
        int16_t posNo_;
    };
    QTemporaryDir otherDir;
};

TEST_P(OneReversal, ASlipReturnedOnceIsNotReturnedAgainNorCancelledAgain)
{
    const int32_t saleNo = cardSale();
    returnSlip(saleNo);
    ASSERT_EQ(reversals(), 1);
    ASSERT_EQ(cancels(), 1);

    services.msg.boxes.clear();
    returnSlip(saleNo);
    EXPECT_EQ(reversals(), 1);
    EXPECT_EQ(cancels(), 1);
    const QString told = boxTexts().join(u'|');
    EXPECT_TRUE(told.contains(Q("이미 반품된 전표입니다"))) << told.toStdString();
    EXPECT_EQ(SaleWorkMode, 0);
}

// The slip returned already, recalled by its number in the modify panel: neither the rewrite nor
// the cancellation starts (a rewrite would take a new payment for a slip with nothing left to reverse).
TEST_P(OneReversal, ASlipReturnedOnceIsRefusedWhenTheModifyPanelTakesItUp)
{
    const int32_t saleNo = cardSale();
    returnSlip(saleNo);
    ASSERT_EQ(reversals(), 1);
    ASSERT_EQ(cancels(), 1);

    frmMain& w = screen();
    for (const bool rewrite : {true, false}) {
        SCOPED_TRACE(rewrite ? "rewrite" : "cancel");
        services.msg.boxes.clear();
        OpenModifyPanel(w);
        w.txtChtNoX->setText(Q("210715-%1").arg(saleNo));
        txtChtNoX_KeyDown(w, platform::vbKeyReturn, 0);
        (rewrite ? w.ChtWrite0Opt : w.ChtWrite1Opt)->setChecked(true);
        cmdSave_Click(w);
        EXPECT_EQ(SaleWorkMode, 0);
        EXPECT_EQ(reversals(), 1);
        EXPECT_EQ(cancels(), 1);
        const QStringList told = boxTexts();
        EXPECT_EQ(told.filter(Q("이미 반품된 전표입니다")).size(), 1) << told.join(u'|').toStdString();
    }
}

TEST_P(OneReversal, AReturnRefusedOnOneTerminalAndReturnedOnAnotherIsNotReturnedTwice)
{
    if (offline())
        GTEST_SKIP() << "another terminal reaches the store's main only online";
    const int32_t saleNo = cardSale();
    // This terminal: the card cancelled at the network, the reversal refused by main.
    {
        saletest::FailStatement refused(Q("INSERT INTO PanChit2107"), 1, 2627, Q("refused"));
        returnSlip(saleNo);
    }
    ASSERT_EQ(cancels(), 1);
    ASSERT_EQ(reversals(), 0);
    // Terminal 4 returns it: its own cancellation, its reversal stored.
    {
        OtherTerminal other(otherDir.filePath(Q("pos4.db")));
        returnSlip(saleNo);
    }
    ASSERT_EQ(reversals(), 1);
    ASSERT_EQ(cancels(), 2);

    // This terminal's start tells its given cancellation with the reversal stored meanwhile, not
    // "return it again"; the cashier's return of the slip is refused.
    services.msg.boxes.clear();
    startAgain();
    const QString told = boxTexts().join(u'|');
    EXPECT_TRUE(told.contains(Q("원래 전표는 이미 반품된 거래가"))) << told.toStdString();
    EXPECT_FALSE(told.contains(Q("원래 전표를 다시 반품하십시오"))) << told.toStdString();
    services.msg.boxes.clear();
    returnSlip(saleNo);
    EXPECT_EQ(reversals(), 1);
    EXPECT_EQ(cancels(), 2);
    EXPECT_TRUE(boxTexts().join(u'|').contains(Q("이미 반품된 전표입니다"))) << boxTexts().join(u'|').toStdString();
}

// Another terminal reverses the slip while this one's tender window is open: this one's reversal
// meets the key and is not stored; the cancellation it took is noted and told with that reversal.
TEST_P(OneReversal, AReversalWrittenMeanwhileElsewhereRefusesThisOne)
{
    const int32_t saleNo = cardSale();
    const std::optional<ReversedSlip> slip = StoredSlip(MainConn, Q("20210715"), saleNo);
    ASSERT_TRUE(slip);
    returnSlip(saleNo, false, [&] {
        MainConn.execute(Q("INSERT INTO SlipReversal (SrvDate, SrvPosNo, SrvWrtdate, SrvWrttime, SrvChtNo, SrvRevDate, "
                           "SrvRevChtNo, SrvRevPosNo, SrvRevWrtdate, SrvRevWrttime) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                         {slip->Date, int(slip->PosNo), slip->Wrtdate, slip->Wrttime, int(saleNo), Q("20210715"), 777, 4,
                          Q("20210715"), Q("103000")});
    });
    EXPECT_EQ(reversals(), 0);
    EXPECT_EQ(cancels(), 1);
    const QString told = boxTexts().join(u'|');
    EXPECT_TRUE(told.contains(Q("반품 전표: 2021.07.15 777번 (포스 4)"))) << told.toStdString();
    EXPECT_EQ(SaleWorkMode, 0);
    services.msg.boxes.clear();
    startAgain();
    EXPECT_TRUE(boxTexts().join(u'|').contains(Q("원래 전표는 이미 반품된 거래가"))) << boxTexts().join(u'|').toStdString();
}

ZEVPOS_SALE_DB_TEST(OneReversal);

} // namespace

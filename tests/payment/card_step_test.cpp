// The tender window's card step end to end on both set-ups: the card key asks the network for
// what the cash leaves, the simulator approves, and the sale is written at once with its card
// columns (the number masked) and the receipt question; a refusal, a silent network and the card
// minimums leave the sale unpaid and on the screen. The return of a card sale cancels its
// approval and writes the reversal; a refused cancellation leaves the return unpaid.
#include "payment/commit_fixture.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "db/connection.h"
#include "payment/card_step.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "payment/frm_cash_seams.h"
#include "payment/frm_dis_card.h"
#include "platform/keys.h"
#include "sale/charge_sale.h"
#include "sale/frm_main.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace committest;

namespace {

class CardStep : public CommitTest {
protected:
    void SetUp() override
    {
        CommitTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PosSettings.giSetVan = kVanKis;
        PosSettings.gsSetServerIp = Q("127.0.0.1");
        PosSettings.gsSetServerPort = Q("8090");
        PosSettings.gcSetCdCount = N(57);
        PosSettings.giSetPrint = 0;
        ReceiptPrintToggle = 0;
        van::sim::RegisterSimulators();
        SaveSetting(Q("giSetVanSim"), Q("1"));
        RegisterCardWindows();
    }
    void TearDown() override
    {
        for (const char* name : {"frmCardChk", "frmDisCard", "frmCash"})
            RegisterModalWindow(Q(name), {});
        CommitTest::TearDown();
    }

    // Runs `act` on the card dialog once it is up: it runs modally inside the card step.
    void whenDialogOpens(std::function<void(frmCardChk&)> act)
    {
        auto* timer = new QTimer(&screen());
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmCardChk*>(w);
                    d && d->isVisible() && !d->unloaded() && !d->txtiCard->text().isEmpty()) {
                    timer->stop();
                    timer->deleteLater();
                    act(*d);
                    // Never left open: the card step would wait on it for ever.
                    if (!d->unloaded())
                        d->Unload();
                    return;
                }
        });
        timer->start(10);
    }
    void cardKey(frmCash& w)
    {
        int key = platform::vbKeyF3;
        w.Form_KeyDown(key, 0);
    }
    int cardLogRows() { return count(PosConn, Q("SELECT count(*) FROM CardLog")); }
};

TEST_P(CardStep, CashThenCardIsApprovedAndWrittenAtOnce)
{
    frmCash& w = open();
    w.txtPayGum->setText(Q("3000"));
    QString asked;
    whenDialogOpens([&asked](frmCardChk& d) {
        asked = d.txtiGum->text();
        d.cmdiCommit_Click();
    });
    // The card window is closed by the time the receipt is asked about: its notice is gone.
    bool callingShown = false, callingAtQuestion = true;
    services.msg.onBox = [&](const platform::MsgCall& box) {
        if (box.text == Q("영수증을 출력하시겠습니까?"))
            callingAtQuestion = w.CardMsgLbl->isVisibleTo(&w);
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { callingShown = callingShown || w.CardMsgLbl->isVisibleTo(&w); });
    watch.start(5);
    cardKey(w);
    watch.stop();
    services.msg.onBox = {};
    EXPECT_TRUE(callingShown);   // while the card window was up
    EXPECT_FALSE(callingAtQuestion);
    EXPECT_EQ(asked, Q("7,000"));
    EXPECT_TRUE(w.unloaded());
    EXPECT_EQ(SalePaidFlag, 1);
    EXPECT_EQ(mainGroup(), Sale());
    const Recordset chit = MainConn.query(Q("SELECT PctCard, PctMoney, PctCardNo, PctCmitNo, PctCmitDate, PctCdComNo, "
                                            "PctCdGubun FROM PanChit2107"));
    EXPECT_EQ(chit.getMoney(Q("PctCard")), N(7000));
    EXPECT_EQ(chit.getMoney(Q("PctMoney")), N(3000));
    EXPECT_EQ(chit.getText(Q("PctCardNo")), Q("941085******7890"));
    EXPECT_EQ(chit.getText(Q("PctCmitNo")), Q("30012345"));
    EXPECT_EQ(chit.getText(Q("PctCmitDate")), Q("210715"));
    EXPECT_EQ(chit.getText(Q("PctCdComNo")), Q("0001"));
    EXPECT_EQ(chit.getText(Q("PctCdGubun")), Q("00"));
    // The terminal's copy holds the masked number as well.
    EXPECT_EQ(PosConn.query(Q("SELECT PctCardNo FROM PanChitT2107")).getText(0), Q("941085******7890"));
    EXPECT_TRUE(boxTexts().contains(Q("영수증을 출력하시겠습니까?"))) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(van::sim::CurrentScript().kisRequests.back().at(van::kKisAmount), Q("00007000"));
    EXPECT_EQ(PosSettings.gcSetCdCount, N(58));
    EXPECT_EQ(cardLogRows(), 4);   // the exchange's three and the simulator's mark
    EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty());   // the commit clears the result
}

TEST_P(CardStep, RefusalOrSilentNetworkLeavesTheSaleUnpaid)
{
    struct Case {
        const char* name;
        int16_t van;
        std::function<void()> script;
        const char* firstBox;
    };
    const Case cases[] = {
        {"KIS refusal", kVanKis, [] { van::sim::CurrentScript().kisReplyCode = Q("8001"); },
         "* 승인을 다시 하세요 (잔액 부족) !"},
        {"silent terminal", kVanSmartro,
         [] {
             van::sim::CurrentScript().vcat = van::sim::VcatAnswer::Silent;
             SaveSetting(Q("giSetVanWaitMs"), Q("300"));
         },
         "* 승인을 다시 하세요 !\r\nErrCode [ -9 ] - TimerOut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        van::sim::ResetScript();
        c.script();
        PosSettings.giSetVan = c.van;
        services.msg.boxes.clear();
        frmCash& w = open();
        w.txtPayGum->setText(Q("3000"));
        bool stillOpen = false;
        whenDialogOpens([&stillOpen](frmCardChk& d) {
            d.cmdiCommit_Click();
            stillOpen = !d.unloaded();
            int esc = platform::vbKeyEscape;
            d.Form_KeyDown(esc, 0);
        });
        cardKey(w);
        EXPECT_TRUE(stillOpen);
        ASSERT_FALSE(boxTexts().isEmpty());
        EXPECT_TRUE(boxTexts().first().startsWith(Q(c.firstBox))) << boxTexts().first().toStdString();
        EXPECT_TRUE(w.unloaded());
        EXPECT_EQ(SalePaidFlag, 0);
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(localGroup(), None());
        EXPECT_EQ(screen().lblHabGum->text(), Q("10,000"));   // the sale is still on the screen
        EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
        EXPECT_EQ(CardApproved, 0);
    }
}

TEST_P(CardStep, CardMinimumsRefuseBeforeAnyDialog)
{
    struct Case {
        const char* name;
        const char* cash;
        const char* card;
        long long total;
    };
    const Case cases[] = {
        {"the change would be negative", "3000", "5000", 10000},
        {"a total below 100 won", "", "", 99},
        {"less than 100 won left for the card", "9950", "", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        ClearModalWindowCalls();
        PanChitRec.PctHab = N(c.total);
        frmCash& w = open();
        w.txtPayGum->setText(Q(c.cash));
        w.txtCard->setText(Q(c.card));
        cardKey(w);
        EXPECT_EQ(boxTexts(), QStringList{Q("카드최소금액 오류입니다.")});
        EXPECT_EQ(services.msg.boxes.back().title, Q("카드금액오류"));
        EXPECT_TRUE(w.unloaded());
        EXPECT_FALSE(ModalWindowCalls().contains(Q("frmCardChk")));
        EXPECT_EQ(mainGroup(), None());
        EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
    }
}

TEST_P(CardStep, ReturnOfACardSaleCancelsItsApprovalAndWritesTheReversal)
{
    // The sale, paid by card alone and written with its approval.
    frmCash& w = open();
    whenDialogOpens([](frmCardChk& d) { d.cmdiCommit_Click(); });
    cardKey(w);
    ASSERT_EQ(mainGroup(), Sale());
    const int32_t saleNo = MainConn.query(Q("SELECT PctChtNo FROM PanChit2107")).getInt(0);
    RegisterTenderWindow();

    // The slip taken back as a whole: its return opens the tender window, which goes to the card
    // at once; the cancellation window presses F2.
    const auto returnSlip = [&](std::function<void(frmDisCard&)> inDialog) {
        services.msg.boxes.clear();
        RecalledSlip = {2021, 7, 15, saleNo};
        bool cancelWindow = false;
        whenDialogOpens([&](frmCardChk& d) {
            auto* cancel = qobject_cast<frmDisCard*>(&d);
            cancelWindow = cancel != nullptr;
            if (cancel)
                inDialog(*cancel);
        });
        FinishModifyJob(screen());
        EXPECT_TRUE(cancelWindow);
    };
    const auto pressF2 = [](frmDisCard& d) {
        EXPECT_EQ(d.txtiGum->text(), Q("10,000"));
        EXPECT_EQ(d.txtiNo->text(), Q("30012345"));
        EXPECT_EQ(d.txtiDate->text(), Q("210715"));
        int f2 = platform::vbKeyF2;
        d.Form_KeyDown(f2, 0);
    };

    // Refused: the window stays open, Esc leaves it, and nothing is written.
    van::sim::CurrentScript().kisReplyCode = Q("8001");
    returnSlip([&pressF2](frmDisCard& d) {
        pressF2(d);
        EXPECT_FALSE(d.unloaded());
        int esc = platform::vbKeyEscape;
        d.Form_KeyDown(esc, 0);
    });
    ASSERT_FALSE(boxTexts().isEmpty());
    EXPECT_TRUE(boxTexts().first().startsWith(Q("* 승인을 다시 하세요 (잔액 부족) !")));
    EXPECT_EQ(SalePaidFlag, 0);
    EXPECT_EQ(mainGroup(), Sale());
    EXPECT_EQ(SaleWorkMode, 0);

    // Approved: the reversal is written at once with the card amount negative and the
    // cancellation's approval.
    van::sim::ResetScript();
    van::sim::CurrentScript().kisReply = {{van::kKisApprovalNo, Q("40054321")}};
    returnSlip(pressF2);
    EXPECT_EQ(SalePaidFlag, 1);
    const auto& sent = van::sim::CurrentScript().kisRequests.back();
    EXPECT_EQ(sent.at(van::kKisTranCode), Q("D2"));
    EXPECT_EQ(sent.at(van::kKisAmount), Q("00010000"));
    EXPECT_EQ(sent.at(van::kKisCancelNo), Q("30012345"));
    EXPECT_EQ(sent.at(van::kKisCancelDate), Q("210715"));
    Recordset back = MainConn.query(Q("SELECT PctHab, PctCard, PctMoney, PctCardNo, PctCmitNo FROM PanChit2107 "
                                      "WHERE PctChtNo<>? ORDER BY PctChtNo"),
                                    {saleNo});
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.getMoney(Q("PctHab")), N(-10000));
    EXPECT_EQ(back.getMoney(Q("PctCard")), N(-10000));
    EXPECT_EQ(back.getMoney(Q("PctMoney")), Currency());
    EXPECT_EQ(back.getText(Q("PctCardNo")), Q("941085******7890"));
    EXPECT_EQ(back.getText(Q("PctCmitNo")), Q("40054321"));
    EXPECT_EQ(count(MainConn, Q("SELECT count(*) FROM PanChit2107")), 2);
    EXPECT_EQ(SaleWorkMode, 0);
}

ZEVPOS_DB_TEST(CardStep);

} // namespace

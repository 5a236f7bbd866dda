// The card cancellation window on both engines, each network through its simulator: the
// cancellation request exactly as the component got it, the answer read into the result with the
// amount negative and the card number masked, the trace and the sequence; refusals and errors
// putting the result back without its card number; the bounded waits; the SMARTRO working key
// with the refilled request; the checks that send nothing; loading, keys, the boxes and the
// SMARTRO events with their logs.
#include "payment/card_dialog_fixture.h"

#include "core/cp949.h"
#include "journal/journal_cancels.h"
#include "payment/frm_dis_card.h"
#include "platform/keys.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "support/failure_box.h"
#include "support/test_values.h"
#include "support/wait_for.h"
#include "van/card_mirror.h"
#include "van/card_requests.h"
#include "van/van_components.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <map>

using namespace van;
using namespace cardtest;

namespace {

// The approval being cancelled, as the tender window leaves it for a refund.
struct Approval {
    long long amount = -7000;
    int16_t instalments = 0;
    const char* number = "20000111";
    const char* date = "210714";
};

class CardCancel : public CardDialogTest {
protected:
    void SetUp() override
    {
        CardDialogTest::SetUp();
        if (IsSkipped())
            return;
        // A return: the sale's figures are negative.
        PanChitRec.PctHab = N(-7000);
        PanChitRec.PctGum = N(-7000);
        PanChitRec.PctBuga = N(-636);
        PanChitRec.PctNtx = N(-300);
    }
    void TearDown() override
    {
        d.reset();
        CardDialogTest::TearDown();
    }

    frmDisCard& open(const Approval& a = {})
    {
        d.reset();
        ClearCardResult();
        CardApprovalResult.ApprovedAmount = N(a.amount);
        CardApprovalResult.Instalments = a.instalments;
        CardApprovalResult.ApprovalNo = Q(a.number);
        CardApprovalResult.ApprovalDate = Q(a.date);
        CardApprovalResult.MerchantNo = Q("M-OLD");
        d = std::make_unique<frmDisCard>();
        d->Form_Load();
        d->Form_Activate();
        return *d;
    }
    void key(int code)
    {
        d->Form_KeyDown(code, 0);
    }
    // A refused or failed cancellation: the window open and usable, the result as the opener left
    // it but without a card number.
    void expectResultPutBack(const char* name)
    {
        expectIdle(*d, name);
        const CardApprovalResultRec& r = CardApprovalResult;
        EXPECT_EQ(r.ApprovedAmount, N(-7000)) << name;
        EXPECT_EQ(r.ApprovalNo, Q("20000111")) << name;
        EXPECT_EQ(r.ApprovalDate, Q("210714")) << name;
        EXPECT_EQ(r.MerchantNo, Q("M-OLD")) << name;
        EXPECT_TRUE(r.AcquirerCode.isEmpty()) << name;
    }

    // Another return of the same approval: the journal's notes of the earlier one are gone (a given
    // cancellation would otherwise be taken, never asked again).
    void nextReturn()
    {
        conn().execute(Q("DELETE FROM CardOpen"));
        ClearHeldCancellation();
        services.msg.boxes.clear();
    }

    std::unique_ptr<frmDisCard> d;
};

TEST_P(CardCancel, EachNetworkCancelsWithItsRequestTraceAndResult)
{
    struct Case {
        int16_t van;
        const char* date;   // as the opener left it
        const char* cardNo;
        const char* cancelDate;
    };
    const Case cases[] = {
        {kVanKis, "210714", "941085******7890", "210715"},
        {kVanKicc, "210714", "941085******7890", "210715"},
        {kVanSmartro, "20210714", "941085******7890", "20210715"},
        {kVanNice, "210714", "****", "210715"},
    };
    long long seq = 57;
    for (const Case& c : cases) {
        SCOPED_TRACE(TagOf(c.van));
        PosSettings.giSetVan = c.van;
        Approval a;
        a.date = c.date;
        frmDisCard& w = open(a);
        EXPECT_EQ(w.txtiGum->text(), Q("7,000"));
        EXPECT_EQ(w.txtiDate->text(), Q(c.date));
        key(platform::vbKeyF2);
        EXPECT_EQ(CardApproved, 1);
        EXPECT_TRUE(w.unloaded());
        EXPECT_EQ(PosSettings.gcSetCdCount, N(++seq));
        EXPECT_EQ(takeRows(), Trace(TagOf(c.van), "00007000", true));
        const CardApprovalResultRec& r = CardApprovalResult;
        EXPECT_EQ(r.ApprovedAmount, N(-7000));
        EXPECT_EQ(r.CardNo, Q(c.cardNo));
        EXPECT_EQ(r.ApprovalNo, Q("30012345"));   // the cancellation's own number
        EXPECT_EQ(r.ApprovalDate, Q(c.cancelDate));
        EXPECT_EQ(r.MerchantNo, Q("00951234"));
        EXPECT_EQ(w.txtiNo->text(), Q("30012345"));
        EXPECT_EQ(w.lblMeipCode->text(), r.AcquirerCode);
        EXPECT_EQ(CardMirror.MerchantNo, Q("00951234"));
        EXPECT_EQ(PanListRec.PclSss2, 1);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
        if (c.van == kVanSmartro) {
            EXPECT_EQ(w.VcatRequestKind, Q("210101"));
            // The reply log shows the card number masked only.
            EXPECT_TRUE(w.mnMsg->toPlainText().startsWith(Q("응답메세지\n응답코드 : 00\n카드번호 : 941085******7890\n")));
            EXPECT_FALSE(w.mnMsg->toPlainText().contains(Q("9410851234567890")));
            EXPECT_EQ(w.mnStatusEvent->toPlainText(), Q("진행이벤트\n1M\n"));
        }
    }
    // Each cancellation exactly as its component got it.
    EXPECT_EQ(script().kisRequests.back(),
              (std::map<int, QString>{{kKisServerIp, Q("127.0.0.1")}, {kKisServerPort, PosSettings.gsSetServerPort},
                                      {kKisTranCode, Q("D2")}, {kKisInstalments, Q("00")}, {kKisAmount, Q("00007000")},
                                      {kKisCancelDate, Q("210714")}, {kKisCancelNo, Q("20000111")},
                                      {kKisSignYn, Q("N")}, {kKisSignPath, QString()}}));
    EXPECT_EQ(kicc.requests, QStringList{Q("D4^^7000^00^210714^20000111^^^^^^30^^^")});
    EXPECT_EQ(script().vcatRequests.back(), (std::map<int, QString>{{1, Q("2101")}, {2, Q("01")}, {3, Q("7000")},
                                                                    {6, Q("00")}, {9, Q("1")}, {12, Q("20000111")},
                                                                    {13, Q("20210714")}}));
    // The return's VAT and tax-free amount go as positive as the amount.
    const QString fs(QChar(28));
    ASSERT_EQ(script().niceRequests.size(), 1u);
    EXPECT_EQ(script().niceRequests[0],
              ToCp949(Q("0420") + fs + Q("10") + fs + Q("C") + fs + Q("7000") + fs + Q("636") + fs + Q("0") + fs
                      + Q("00") + fs + Q("20000111") + fs + Q("210714") + fs + fs + fs + fs + fs + Q("300") + fs));
    EXPECT_EQ(SettingsStore().value(Q("gcSetCdCount")), Q("61"));
}

// A cancellation of 7,000 (approval 20000111) whose answer never came or could not be read.
const QString kCancelInDoubtBox = QStringLiteral(
    "승인취소실패|카드승인 취소의 응답을 받지 못했거나 읽을 수 없습니다.\r\n금액 7,000원, 승인번호 20000111\r\n"
    "취소되었는지 알 수 없어 다시 취소하지 않도록 기록하였으니 카드사(VAN사)에 확인하십시오.");

TEST_P(CardCancel, RefusalsPutTheResultBackWithoutItsCardNumber)
{
    // Every refusal is shown under "카드재승인요청".
    struct Case {
        int16_t van;
        bool verdictOk;       // the road's own verdict row
        const char* slip1;    // the slip line the reply left
        std::function<void()> script;
        const char* text;
        bool inDoubt = false;   // no answer from the road: kept asked, never sent again
    };
    const Case cases[] = {
        {kVanKis, false, "",
         [this] {
             script().kisReplyCode = Q("8888");
             script().kisReply = {{kKisMessage1, Q("시간초과")}, {kKisMessage2, Q("")}};
         },
         "* 승인을 다시 하세요 (IC카드 리딩 대기시간 초과) !\r\n시간초과\r\n"},
        {kVanKis, false, "", [this] { script().kisStatus = 1; }, "* 승인을 다시 하세요 !\r\n정상승인\r\n"},
        {kVanKicc, true, "똠양꿍 감사합니다",
         [this] {
             for (auto& [k, v] : kicc.reply)
                 if (k == u"RS04")
                     v = Q("0005");
                 else if (k == u"RS16")
                     v = Q("원거래없음");
         },
         "* 승인을 다시 하세요 !\r\n원거래없음"},
        {kVanKicc, false, "", [this] { kicc.reply = {{Q("SUC"), Q("01")}, {Q("MSG"), Q("거래불가")}}; },
         "* 승인을 다시 하세요 !\r\n거래불가"},
        {kVanSmartro, false, "", [this] { script().vcatReplyCode = Q("05"); },
         "* 승인을 다시 하세요 !\r\nErrCode [ 05 ] - \r\n거래거절"},
        {kVanSmartro, false, "",
         [this] {
             script().vcat = sim::VcatAnswer::ErrorEvent;
             script().vcatErrorNo = -30;
         },
         "* 승인을 다시 하세요 !\r\nErrCode [ -30 ] - 서버 연결 실패\r\n"},
        {kVanNice, true, "",
         [this] {
             script().niceFields[2] = Q("7001");
             script().niceFields[16] = Q("취소불가");
         },
         "* 승인을 다시 하세요 !\r\nErrCode [ 7001 ] - 취소불가"},
        {kVanNice, false, "", [this] { script().niceResult = 0; },
         "* 승인을 다시 하세요 !\r\nErrCode [ -1 ] - 알수없는오류(통신,전문)!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim::ResetScript();
        kicc.reply = sim::KiccSimServer::ApprovalReply();
        services.msg.boxes.clear();
        c.script();
        PosSettings.giSetVan = c.van;
        frmDisCard& w = open();
        const Currency before = PosSettings.gcSetCdCount;
        w.cmdiCancel_Click();
        QStringList expected{Q("카드재승인요청|") + Q(c.text)};
        if (c.inDoubt)
            expected << kCancelInDoubtBox;
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(takeRows(), Trace(TagOf(c.van), "00007000", c.verdictOk));
        EXPECT_EQ(PosSettings.gcSetCdCount, before + N(1));
        EXPECT_EQ(SlipMessage1, Q(c.slip1));
        expectResultPutBack(c.text);
    }
    // The SMARTRO error event was logged, and its code, in the window's logs.
    EXPECT_EQ(d->mnErrEvent->toPlainText(), Q("에러이벤트\n"));
    services.msg.boxes.clear();
    PosSettings.giSetVan = kVanSmartro;
    script().vcat = sim::VcatAnswer::ErrorEvent;
    open().cmdiCancel_Click();
    EXPECT_EQ(d->mnErrEvent->toPlainText(), Q("에러이벤트\n-3\n"));
}

TEST_P(CardCancel, WaitsAreBoundedAndEndThroughTheNetworksFailurePath)
{
    SaveSetting(Q("giSetVanWaitMs"), Q("300"));
    SaveSetting(Q("giSetSignWaitMs"), Q("300"));
    struct Case {
        const char* name;
        int16_t van;
        std::function<void()> silence;
        const char* title;
        const char* textStart;
        Rows rows;
    };
    const Case cases[] = {
        // The terminal's own time-out code.
        {"silent terminal", kVanSmartro, [this] { script().vcat = sim::VcatAnswer::Silent; }, "카드재승인요청",
         "* 승인을 다시 하세요 !\r\nErrCode [ -9 ] - TimerOut\r\n", Trace("SMT_SendToVCat", "00007000", false)},
        // The request object's time-out, in the cancellation's error box.
        {"silent agent", kVanKicc,
         [this] {
             kicc.answer = sim::KiccAnswer::TooLate;
             kicc.lateMs = -1;
         },
         "승인취소실패", "오류번호:12002\r\n오류내용:", Rows{{0, Q("WinHttpOpenPOST : 00007000")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        c.silence();
        PosSettings.giSetVan = c.van;
        frmDisCard& w = open();
        w.cmdiCancel_Click();
        // The road's own failure, then the cancellation kept in doubt: a late answer may have cancelled.
        ASSERT_EQ(services.msg.boxes.size(), 2u);
        EXPECT_EQ(Q("%1|%2").arg(services.msg.boxes[1].title, services.msg.boxes[1].text), kCancelInDoubtBox);
        EXPECT_EQ(services.msg.boxes[0].title, Q(c.title));
        EXPECT_EQ(services.msg.boxes[0].style, platform::vbCritical);
        EXPECT_TRUE(services.msg.boxes[0].text.startsWith(Q(c.textStart))) << services.msg.boxes[0].text.toStdString();
        // The numbered frame holds Korean words and a reference, the request's own text is logged.
        if (services.msg.boxes[0].text.startsWith(Q("오류번호:")))
            ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QString(), Q(c.title));
        EXPECT_EQ(takeRows(), c.rows);
        EXPECT_FALSE(w.fraSign->isVisibleTo(&w));
        EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
        EXPECT_EQ(CardApprovalResult.ApprovalNo, Q("20000111"));
        EXPECT_FALSE(w.unloaded());
        EXPECT_TRUE(w.keyPreview());
    }

}

TEST_P(CardCancel, SignatureOverTheLimitAndTheSmartroWorkingKey)
{
    SaveSetting(Q("giSetSignWaitMs"), Q("300"));
    Approval big;
    big.amount = -60000;
    const auto sentKis = [this](int prop) {
        const auto& sent = script().kisRequests.back();
        const auto it = sent.find(prop);
        return it == sent.end() ? Q("-") : it->second;
    };

    // The KIS agent's own pad: "Y" and where the agent leaves the image, beside the cancellation.
    open(big).cmdiCancel_Click();
    EXPECT_EQ(CardApprovalResult.ApprovedAmount, N(-60000));
    EXPECT_EQ(QStringList({sentKis(kKisTranCode), sentKis(kKisCancelNo), sentKis(kKisSignYn), sentKis(kKisSignPath)}),
              QStringList({Q("D2"), Q("20000111"), Q("Y"), SignImagePath()}));
    EXPECT_EQ(PanListRec.PclSss2, 1);

    // The POS's pad that the customer never signs: told to call the card company, the
    // cancellation goes without a signature.
    nextReturn();
    PosSettings.giSetVanDan = 1;
    script().pad = sim::PadAnswer::Silent;
    open(big).cmdiCancel_Click();
    EXPECT_EQ(QStringList({sentKis(kKisSignYn), sentKis(kKisSignPath)}), QStringList({Q("N"), QString()}));
    EXPECT_EQ(boxes(), QStringList{Q("카드사문의요망|* 카드사에 문의하세요 !")});
    EXPECT_EQ(CardApproved, 1);
    EXPECT_EQ(PanListRec.PclSss2, 0);

    // SMARTRO with the POS's pad: the working key first, then the cancellation filled in again
    // with the encrypted image.
    sim::ResetScript();
    nextReturn();
    PosSettings.giSetVan = kVanSmartro;
    frmDisCard& w = open(big);
    w.cmdiCancel_Click();
    EXPECT_EQ(CardApproved, 1);
    ASSERT_EQ(script().vcatRequests.size(), 2u);
    EXPECT_EQ(script().vcatRequests[0], (std::map<int, QString>{{1, Q("5201")}}));
    std::map<int, QString> cancel = script().vcatRequests[1];
    EXPECT_EQ(cancel.at(68), Q("07:A1B2:SIGN"));
    EXPECT_FALSE(cancel.at(69).isEmpty());
    cancel.erase(68);
    cancel.erase(69);
    EXPECT_EQ(cancel, (std::map<int, QString>{{1, Q("2101")}, {2, Q("01")}, {3, Q("60000")}, {6, Q("00")}, {9, Q("4")},
                                              {12, Q("20000111")}, {13, Q("210714")}}));
    EXPECT_EQ(w.VcatRequestKind, Q("210101"));

    // No working key: nothing sent but the key request, the result put back.
    sim::ResetScript();
    nextReturn();
    script().workingKeyResult = 0;
    open(big).cmdiCancel_Click();
    EXPECT_EQ(boxes(), QStringList{Q("워킹키오류|* 승인을 다시 하세요 (워킹키&인덱스받기오류) !")});
    EXPECT_EQ(script().vcatRequests.size(), 1u);
    EXPECT_EQ(CardApprovalResult.ApprovedAmount, N(-60000));
    EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
    EXPECT_EQ(SignPadState, 0);
}

TEST_P(CardCancel, ChecksThatSendNothing)
{
    // Card box, approval number and date as typed; the message box shown.
    struct Case {
        int16_t van;
        std::array<const char*, 3> typed;
        const char* box;
    };
    const Case cases[] = {
        {kVanKis, {"941085123456789", "1", "210714"}, "확인요망|* 카드번호가 잘못되었습니다 !"},
        {kVanKicc, {"9410851234567890", "", ""}, "승인번호 입력요망|* 승인번호가 입력되지 않았습니다 !"},
        {kVanNice, {"9410851234567890", "1", ""}, "승인일자 입력요망|* 승인일자가 입력되지 않았습니다 !"},
        // No card network: nothing sent, nothing said.
        {3, {"9410851234567890", "1", "210714"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box ? c.box : "no network");
        services.msg.boxes.clear();
        PosSettings.giSetVan = c.van;
        frmDisCard& w = open();
        w.txtiCard->setText(Q(c.typed[0]));
        w.txtiNo->setText(Q(c.typed[1]));
        w.txtiDate->setText(Q(c.typed[2]));
        w.cmdiCancel_Click();
        // Nothing sent, nothing counted, the window as it was.
        EXPECT_TRUE(takeRows().empty());
        EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
        EXPECT_EQ(boxes(), c.box ? QStringList{Q(c.box)} : QStringList());
        expectIdle(w, "check");
    }
    EXPECT_TRUE(script().kisRequests.empty());
    EXPECT_TRUE(kicc.requests.isEmpty());
    EXPECT_TRUE(script().niceRequests.empty());
}

TEST_P(CardCancel, LoadingFromTheApprovalToCancel)
{
    insert(Q("ZevRegistry"), {{"RegKey", Q("PosCardSignNotGum")}, {"RegInt", 30000}});
    struct Case {
        long long amount;
        int16_t instalments;
        const char* date;
        int16_t van;
        const char* gum;
        long long mirror;
        const char* halbu;
        const char* shownDate;
        int16_t signRequired;
        int16_t noSignature;
    };
    const Case cases[] = {
        {-15000, 0, "210714", kVanKis, "15,000", 15000, "00", "210714", 0, 1},
        {0, 3, "20210714", kVanKis, "", 0, "03", "210714", 0, 1},
        {-50000, 12, "20210714", kVanSmartro, "50,000", 50000, "12", "20210714", 0, 0},
        {-50001, 0, "210714", kVanNice, "50,001", 50001, "00", "210714", 1, 0},
    };
    PosSettings.giSetDisp = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        PosSettings.giSetVan = c.van;
        CardMirror = {};
        Approval a;
        a.amount = c.amount;
        a.instalments = c.instalments;
        a.date = c.date;
        frmDisCard& w = open(a);
        EXPECT_EQ(w.txtiGum->text(), Q(c.gum));
        EXPECT_EQ(CardMirror.Amount, N(c.mirror));
        EXPECT_EQ(w.txtiHalbu->text(), Q(c.halbu));
        EXPECT_EQ(w.txtiDate->text(), Q(c.shownDate));
        EXPECT_EQ(w.txtiNo->text(), Q("20000111"));
        EXPECT_EQ(w.OverSignLimit, c.signRequired);
        EXPECT_EQ(w.NoSignatureFlag, c.noSignature);
        EXPECT_EQ(w.txtiCard->text(), Q("0000000000000000"));
        EXPECT_EQ(w.txtDanNo->text(), Q("DAN1234"));
        EXPECT_FALSE(w.txtiGum->isEnabled());
        EXPECT_FALSE(w.txtiNo->isEnabled());
        EXPECT_EQ(PaymentWindowMarks.CardCancelOpen, 1);
        EXPECT_EQ(w.mnMsg->toPlainText(), Q("응답메세지\n"));
        EXPECT_TRUE(w.mnMsg->isHidden());
    }
    d->Unload();
    EXPECT_EQ(PaymentWindowMarks.CardCancelOpen, 0);
    EXPECT_EQ(PaymentWindowMarks.CardApprovalOpen, 0);

    // Opened by the credit collection, the approval's boxes are for typing.
    OiReturnMode = 1;
    frmDisCard& w = open();
    EXPECT_TRUE(w.txtiGum->isEnabled());
    EXPECT_TRUE(w.txtiNo->isEnabled());
    EXPECT_TRUE(w.txtiDate->isEnabled());
    OiReturnMode = 0;
}

TEST_P(CardCancel, KeysAndBoxes)
{
    frmDisCard& w = open();
    EXPECT_EQ(w.chkSignNotUse->text(), Q("싸인패드 사용않함 (F12)"));
    EXPECT_FALSE(w.cmdiCommit->isVisibleTo(&w));

    // F2 needs an approval number and a negative total.
    PanChitRec.PctHab = Currency();
    key(platform::vbKeyF2);
    CardApprovalResult.ApprovalNo.clear();
    PanChitRec.PctHab = N(-7000);
    key(platform::vbKeyF2);
    key(platform::vbKeyF1);
    EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
    // A request under way: the button does nothing.
    CardApprovalResult.ApprovalNo = Q("20000111");
    w.RequestBusy = 1;
    w.cmdiCancel_Click();
    EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
    w.RequestBusy = 0;

    // Enter in the instalment box: without what a cancellation needs it tells so, unless the sale
    // is a positive one.
    PanChitRec.PctHab = N(7000);
    PanChitRec.PctGum = Currency();
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyReturn));
    EXPECT_EQ(boxes(), QStringList{Q("|승인번호 또는 승인금액이 잘못되었습니다.\r\n승인번호 : 20000111\r\n"
                                     "승인금액 : -7000 , 7000")});
    PanChitRec.PctGum = N(7000);
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyDown));
    EXPECT_EQ(boxes().size(), 1);
    // The approval number box takes 00 and 000 from its keys; the card box digits and "=".
    EXPECT_TRUE(w.Box_KeyDown(w.txtiNo, platform::vbKeyOemPlus));
    EXPECT_TRUE(w.Box_KeyDown(w.txtiNo, platform::vbKeyOemPeriod));
    EXPECT_EQ(w.txtiNo->text(), Q("2000011100000"));
    w.txtiCard->setText(Q("9410-8512-3456-7890=2512"));
    EXPECT_EQ(w.txtiCard->text(), Q("9410851234567890=2512"));
    EXPECT_EQ(CardMirror.CardNo, Q("941085******7890"));
    // Typing into the amount does nothing when the tender window opened the window.
    EXPECT_TRUE(w.Box_KeyDown(w.txtiGum, platform::vbKey1));

    // Enter in the instalment box of a refund starts the cancellation.
    PanChitRec.PctHab = N(-7000);
    w.txtiNo->setText(Q("20000111"));
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyReturn));
    EXPECT_EQ(CardApproved, 1);
    EXPECT_EQ(script().kisRequests.back().at(kKisCancelNo), Q("20000111"));

    // Esc closes and leaves the latch: a second Esc before the next load does nothing.
    frmDisCard& again = open();
    key(platform::vbKeyEscape);
    EXPECT_TRUE(again.unloaded());
    EXPECT_EQ(CardEscLatch, 1);
    frmDisCard& third = open();
    EXPECT_EQ(CardEscLatch, 0);
    CardEscLatch = 1;
    key(platform::vbKeyEscape);
    EXPECT_FALSE(third.unloaded());
    // F12 flips the stored switch.
    SaveSetting(Q("giSetSignNotUse"), Q("0"));
    key(platform::vbKeyF12);
    EXPECT_EQ(SettingsStore().value(Q("giSetSignNotUse")), Q("1"));
    EXPECT_TRUE(third.chkSignNotUse->isChecked());
}

TEST_P(CardCancel, SmartroEventsAndTheirLogs)
{
    frmDisCard& w = open();
    // The status "1M" shows the swipe prompt, blanks around it or not; other statuses hide it.
    w.ShowVcatStatus(Q(" 1M "));
    EXPECT_FALSE(w.MtCardLbl->isHidden());
    w.ShowVcatStatus(Q("1m"));
    EXPECT_TRUE(w.MtCardLbl->isHidden());
    EXPECT_EQ(w.mnStatusEvent->toPlainText(), Q("진행이벤트\n1M\n1m\n"));

    // A working-key reply keeps the fields it reads and nothing else: no log, the code as it was.
    auto& vcat = *w.AxSmtSndRcvVCAT1;
    w.VcatReplyFields[VcatReplyFieldsRec::ApprovalNumber] = Q("OLD");
    w.VcatResultCode = Q("keep");
    w.VcatRequestKind = Q("5201");
    vcat.ClearRequest();
    sim::AnswerWorkingKey(vcat);
    w.ReadVcatReply();
    EXPECT_EQ(w.VcatReplyFields[VcatReplyFieldsRec::Filler1], QString());
    EXPECT_EQ(w.VcatReplyFields[VcatReplyFieldsRec::ApprovalNumber], Q("OLD"));
    EXPECT_EQ(w.VcatResultCode, Q("keep"));
    EXPECT_EQ(w.mnMsg->toPlainText(), Q("응답메세지\n"));

    // A reply code with blanks around it ends the wait trimmed; a blank one does not end it.
    script().vcatReply = {{17, Q(" 00 ")}};
    w.VcatRequestKind = Q("210101");
    sim::Answer(vcat);
    ASSERT_TRUE(WaitFor([&w] { return w.VcatResultCode != u"keep"; }, 5000));
    EXPECT_EQ(w.VcatResultCode, Q("00"));
    EXPECT_EQ(w.mnMsg->toPlainText().count(u'\n'), 41);
    script().vcatReply = {{17, Q("  ")}};
    w.VcatResultCode.clear();
    sim::Answer(vcat);
    ASSERT_TRUE(WaitFor([&w] { return w.mnMsg->toPlainText().count(u'\n') == 81; }, 5000));
    EXPECT_TRUE(w.VcatResultCode.isEmpty());
    // An error event with code 0 ends the wait with "0".
    script().vcat = sim::VcatAnswer::ErrorEvent;
    script().vcatErrorNo = 0;
    sim::Answer(vcat);
    ASSERT_TRUE(WaitFor([&w] { return !w.VcatResultCode.isEmpty(); }, 5000));
    EXPECT_EQ(w.VcatResultCode, Q("0"));
    EXPECT_EQ(w.mnErrEvent->toPlainText(), Q("에러이벤트\n0\n"));

    // The hidden "?" shows and hides the three logs together.
    w.SmtMsgCmd_Click();
    for (QPlainTextEdit* log : {w.mnMsg, w.mnErrEvent, w.mnStatusEvent})
        EXPECT_TRUE(log->isVisibleTo(&w));
    w.SmtMsgCmd_Click();
    for (QPlainTextEdit* log : {w.mnMsg, w.mnErrEvent, w.mnStatusEvent})
        EXPECT_FALSE(log->isVisibleTo(&w));
}

ZEVPOS_DB_TEST(CardCancel);

} // namespace

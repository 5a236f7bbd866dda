// The card approval dialog on both engines, each network through its simulator: the request as
// the component got it, the answer read into the result (card number masked), the trace rows
// and the sequence moved once per request; refusals with their texts; the SMARTRO working-key
// and signature errors without an exchange; the signature on the networks' components and on
// the POS's pad; the settable waits ending through each network's failure path; the checks that
// send nothing; the keys and the entry boxes.
#include "payment/card_dialog_fixture.h"

#include "payment/approval_cancel.h"

#include "core/cp949.h"
#include "payment/frm_card_chk.h"
#include "platform/colors.h"
#include "platform/keys.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "journal/journal_notes.h"
#include "journal/journal_cancels.h"
#include "slips/tender_values.h"
#include "support/amount_box_table.h"
#include "support/failure_box.h"
#include "support/test_values.h"
#include "van/card_mirror.h"
#include "van/card_requests.h"
#include "van/van_components.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

using namespace van;
using namespace cardtest;

namespace {

class CardApproval : public CardDialogTest {
protected:
    void SetUp() override
    {
        CardDialogTest::SetUp();
        if (IsSkipped())
            return;
        PanChitRec.PctHab = N(7000);
        PanChitRec.PctBuga = N(636);
    }
    void TearDown() override
    {
        d.reset();
        CardDialogTest::TearDown();
    }

    // The dialog as the tender window opens it for `amount`, loaded and activated.
    frmCardChk& open(long long amount = 7000)
    {
        d.reset();
        CardApprovalResult.ApprovedAmount = N(amount);
        d = std::make_unique<frmCardChk>();
        d->Form_Load();
        d->txtiGum->setText(QString::number(amount));
        d->Form_Activate();
        return *d;
    }
    // What a refusal or failure leaves: nothing approved, the dialog open and usable again.
    void expectBackToIdle(const char* name)
    {
        expectIdle(*d, name);
        EXPECT_TRUE(CardApprovalResult.ApprovalNo.isEmpty()) << name;
        EXPECT_TRUE(PanChitRec.PctCardNo.isEmpty()) << name;
        EXPECT_TRUE(PanChitRec.PctCmitNo.isEmpty()) << name;
    }

    std::unique_ptr<frmCardChk> d;
};

TEST_P(CardApproval, EachNetworkApprovesWithItsRequestTraceAndResult)
{
    struct Case {
        int16_t van;
        const char* tag;
        const char* cardNo;
        const char* date;
        const char* slip1;
    };
    const Case cases[] = {
        {kVanKis, "KIS_Approval", "941085******7890", "210715", "정상승인"},
        {kVanKicc, "WinHttpOpenPOST", "941085******7890", "210715", "똠양꿍 감사합니다"},
        {kVanSmartro, "SMT_SendToVCat", "941085******7890", "20210715", "감사합니다"},
        {kVanNice, "NICE_NICEVCAT", "****", "210715", ""},
    };
    long long seq = 57;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        PosSettings.giSetVan = c.van;
        PanChitRec.PctCardNo = Q("stale");
        frmCardChk& w = open();
        w.txtiHalbu->setText(Q("3"));
        w.cmdiCommit_Click();
        EXPECT_EQ(CardApproved, 1);
        EXPECT_TRUE(w.unloaded());
        EXPECT_EQ(PosSettings.gcSetCdCount, N(++seq));
        EXPECT_EQ(takeRows(), Approved(c.tag, "00007000"));
        const CardApprovalResultRec& r = CardApprovalResult;
        EXPECT_EQ(r.CardNo, Q(c.cardNo));
        EXPECT_EQ(r.ApprovalNo, Q("30012345"));
        EXPECT_EQ(r.ApprovalDate, Q(c.date));
        EXPECT_EQ(r.ApprovedAmount, N(7000));
        EXPECT_EQ(r.MerchantNo, Q("00951234"));
        EXPECT_EQ(r.AcquirerCode.size(), 4);
        EXPECT_EQ(SlipMessage1, Q(c.slip1));
        EXPECT_EQ(PanListRec.PclSss2, 1);
        EXPECT_EQ(w.txtiNo->text(), Q("30012345"));
        EXPECT_EQ(w.lblGaM->text(), Q("00951234"));
        EXPECT_EQ(CardMirror.MerchantNo, Q("00951234"));
        EXPECT_EQ(CardMirror.AcquirerCode, r.AcquirerCode);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    }
    // Each request exactly as its component got it (instalments 3, no signature below 50,000).
    EXPECT_EQ(script().kisRequests.back(),
              (std::map<int, QString>{{kKisServerIp, Q("127.0.0.1")}, {kKisServerPort, PosSettings.gsSetServerPort},
                                      {kKisTranCode, Q("D1")}, {kKisInstalments, Q("03")},
                                      {kKisAmount, Q("00007000")}, {kKisSignYn, Q("N")}, {kKisSignPath, QString()}}));
    EXPECT_EQ(kicc.requests, QStringList{Q("D1^^7000^03^^^^^^^^30^^^")});
    EXPECT_EQ(script().vcatRequests.back(),
              (std::map<int, QString>{{1, Q("0101")}, {2, Q("01")}, {3, Q("7000")}, {6, Q("03")}, {9, Q("1")}}));
    const QString fs(QChar(28));
    ASSERT_EQ(script().niceRequests.size(), 1u);
    EXPECT_EQ(script().niceRequests[0], ToCp949(Q("0200") + fs + Q("10") + fs + Q("C") + fs + Q("7000") + fs + Q("636")
                                                 + fs + Q("0") + fs + Q("03") + fs + fs + fs + fs + fs + fs + fs + Q("0")
                                                 + fs));
    EXPECT_EQ(SettingsStore().value(Q("gcSetCdCount")), Q("61"));
}

TEST_P(CardApproval, RefusalsShowTheirTextsAndLeaveNothingApproved)
{
    struct Case {
        const char* name;
        int16_t van;
        std::function<void()> script;
        const char* box;   // title|text
        bool verdictOk;    // the road's own verdict row
        bool inDoubt = false;   // no answer from the road: the approval is kept in doubt
    };
    const Case cases[] = {
        {"KIS short of funds", kVanKis,
         [this] {
             script().kisReplyCode = Q("8001");
             script().kisReply = {{kKisMessage1, Q("잔액부족")}, {kKisMessage2, Q("문의")}};
         },
         "카드재승인요청|* 승인을 다시 하세요 (잔액 부족) !\r\n잔액부족\r\n문의", false},
        {"KIS reply code with a status", kVanKis,
         [this] {
             script().kisReplyCode = Q("7777");
             script().kisStatus = 3;
             script().kisReply = {{kKisMessage1, Q("")}, {kKisMessage2, Q("")}};
         },
         "카드재승인요청|* 승인을 다시 하세요 (IC카드 리딩 오류) !\r\n\r\n", false},
        {"KICC network refusal", kVanKicc,
         [this] {
             kicc.reply = sim::KiccSimServer::ApprovalReply();
             for (auto& [k, v] : kicc.reply)
                 if (k == u"RS04")
                     v = Q("8000");
                 else if (k == u"RS16")
                     v = Q("한도초과");
         },
         "카드재승인요청|* 승인을 다시 하세요 !\r\n한도초과", true},
        {"KICC agent refusal", kVanKicc,
         [this] { kicc.reply = {{Q("SUC"), Q("01")}, {Q("MSG"), Q("거래불가")}}; },
         "카드재승인요청|* 승인을 다시 하세요 !\r\n거래불가", false},
        {"SMARTRO refusal", kVanSmartro, [this] { script().vcatReplyCode = Q("05"); },
         "카드재승인요청|* 승인을 다시 하세요 !\r\nErrCode [ 05 ] - \r\n거래거절", false},
        {"SMARTRO error event", kVanSmartro, [this] { script().vcat = sim::VcatAnswer::ErrorEvent; },
         "카드재승인요청|* 승인을 다시 하세요 !\r\nErrCode [ -3 ] - 승인 DATA 전문구성실패\r\n", false},
        {"NICE refusal", kVanNice,
         [this] {
             script().niceFields[2] = Q("8000");
             script().niceFields[16] = Q("거절");
         },
         "카드재승인요청|* 승인을 다시 하세요 !\r\nErrCode [ 8000 ] - 거절", true},
        {"NICE library failure", kVanNice, [this] { script().niceResult = 0; },
         "카드재승인요청|* 승인을 다시 하세요 !\r\nErrCode [ -1 ] - 알수없는오류(통신,전문)!", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ResetScript();
        services.msg.boxes.clear();
        c.script();
        PosSettings.giSetVan = c.van;
        frmCardChk& w = open();
        PanChitRec.PctCardNo = Q("941085******7890");
        PanChitRec.PctCmitNo = Q("1");
        PanChitRec.PctCard = N(7000);
        const Currency before = PosSettings.gcSetCdCount;
        w.cmdiCommit_Click();
        QStringList expected{Q(c.box)};
        if (c.inDoubt)
            expected << ApprovalInDoubtBox(c.van);
        EXPECT_EQ(boxes(), expected);
        EXPECT_EQ(takeRows(), Trace(TagOf(c.van), "00007000", c.verdictOk));
        EXPECT_EQ(PosSettings.gcSetCdCount, before + N(1));
        EXPECT_TRUE(PanChitRec.PctCard.isZero());
        expectBackToIdle(c.name);
    }
}

TEST_P(CardApproval, KiccRefusedByTheNetworkKeepsItsSlipLineAndShownValues)
{
    PosSettings.giSetVan = kVanKicc;
    for (auto& [k, v] : kicc.reply)
        if (k == u"RS04")
            v = Q("8000");
    frmCardChk& w = open();
    w.cmdiCommit_Click();
    EXPECT_EQ(SlipMessage1, Q("똠양꿍 감사합니다"));
    EXPECT_EQ(w.lblMeipCode->text(), Q("0026"));
    EXPECT_EQ(w.txtiNo->text(), Q("30012345"));
    expectBackToIdle("KICC");
    // The message box of the network is dropped while another topmost box is up.
    services.msg.boxes.clear();
    MsgBoxOpen = 1;
    w.cmdiCommit_Click();
    EXPECT_TRUE(boxes().isEmpty());
    MsgBoxOpen = 0;
}

// A reply that cannot be read after the request went out may hide an approval: the approval its
// keys name is cancelled with the road's cancellation at once, or kept open when the
// cancellation's reply cannot be read either; the cashier is told which, and nothing stands.
TEST_P(CardApproval, KiccReplyThatCannotBeReadIsCancelledAsAnApprovalInDoubt)
{
    createTables({"CardOpen"});
    PosSettings.giSetVan = kVanKicc;
    const struct {
        const char* name;
        int paddedReplies;
        QStringList boxStarts;   // title|start of text
        int keptAsked;   // noted as asked: the cancellation may have gone through, never sent again
    } cases[] = {
        {"cancelled", 1, {Q("승인취소|카드사의 응답을 읽을 수 없어 카드승인이 취소되었습니다.")}, 0},
        {"cancellation unreadable too", 2,
         {Q("승인취소|카드사의 응답을 읽을 수 없는데 카드승인을 취소하지 못했습니다.")},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        kicc.requests.clear();
        conn().execute(Q("DELETE FROM CardOpen"));
        kicc.paddedReplies = c.paddedReplies;
        frmCardChk& w = open();
        w.cmdiCommit_Click();
        ASSERT_EQ(kicc.requests.size(), 2);
        EXPECT_TRUE(kicc.requests[1].startsWith(Q("D4^^7000^00^210715^30012345^"))) << kicc.requests[1].toStdString();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), c.boxStarts.size()) << shown.join(u'\n').toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(c.boxStarts[i])) << shown[i].toStdString();
        EXPECT_TRUE(LoadOpenApprovals().empty());
        std::optional<NotedCancel> asked;
        for (const NotedCancel& n : LoadUntoldCancels())
            if (n.Row.Approval.Kind == 0 && n.Row.Approval.ApprovalNo == Q("30012345"))
                asked = n;
        ASSERT_EQ(asked ? 1 : 0, c.keptAsked);
        if (asked) {
            EXPECT_EQ(asked->State, journal::NoteState::CancelAsked);
        }
        EXPECT_TRUE(PendingApprovals.empty());
        expectBackToIdle(c.name);
    }
}

// An approval whose answer comes too late, never comes or says nothing may still have charged the
// card: it is never taken as refused. Its note stays (told), the cashier reads that it is in doubt,
// and a second approval in the same sale asks the cashier first: No sends nothing, Yes approves.
TEST_P(CardApproval, AnAnswerLateLostOrEmptyKeepsTheApprovalInDoubtAndAsksBeforeAnother)
{
    createTables({"CardOpen"});
    SaveSetting(Q("giSetVanWaitMs"), Q("300"));
    const struct {
        const char* name;
        int16_t van;
        std::function<void()> silence;
    } cases[] = {
        {"KICC answering too late", kVanKicc, [this] { kicc.answer = sim::KiccAnswer::TooLate; kicc.lateMs = -1; }},
        {"KICC agent closing its connection before the answer", kVanKicc, [this] { kicc.answer = sim::KiccAnswer::Hangup; }},
        {"SMARTRO terminal silent", kVanSmartro, [this] { script().vcat = sim::VcatAnswer::Silent; }},
        {"KIS agent with no reply code", kVanKis, [this] { script().kisReplyCode = QString(); }},
        {"KIS agent answering after its own wait", kVanKis, [this] { script().kisAnswer = sim::KisAnswer::Late; }},
        {"KIS agent with a reply it cannot read", kVanKis, [this] { script().kisAnswer = sim::KisAnswer::Unreadable; }},
        {"NICE library failing after the request", kVanNice, [this] { script().niceResult = 0; }},
    };
    const auto sent = [this](int16_t van) {
        switch (van) {
        case kVanKicc: return int(kicc.requests.size());
        case kVanSmartro: return int(script().vcatRequests.size());
        case kVanKis: return int(script().kisRequests.size());
        default: return int(script().niceRequests.size());
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ResetScript();
        kicc.requests.clear();
        kicc.answer = sim::KiccAnswer::Reply;
        conn().execute(Q("DELETE FROM CardOpen"));
        ForgetRequestsInDoubt();
        services.msg.boxes.clear();
        PosSettings.giSetVan = c.van;
        c.silence();
        open().cmdiCommit_Click();
        ASSERT_FALSE(boxes().isEmpty());
        EXPECT_EQ(boxes().last(), ApprovalInDoubtBox(c.van));
        EXPECT_EQ(sent(c.van), 1);
        // Nothing invites a second request while the note says it may have gone through.
        for (const QString& b : boxes())
            EXPECT_FALSE(b.contains(Q("다시 승인하십시오"))) << b.toStdString();
        EXPECT_EQ(CardApproved, 0);
        EXPECT_TRUE(PendingApprovals.empty());
        // The note stays, told: the next start does not ask again, the card log can cancel it.
        EXPECT_EQ(count(Q("SELECT count(*) FROM CardOpen WHERE CopState=5 AND CopGum=7000")), 1);

        // Pressed again: No sends nothing.
        sim::ResetScript();
        kicc.answer = sim::KiccAnswer::Reply;
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbNo};
        open().cmdiCommit_Click();
        EXPECT_EQ(sent(c.van), c.van == kVanKicc ? 1 : 0);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_TRUE(boxes()[0].contains(Q("응답을 받지 못한 승인 요청이 있습니다."))) << boxes()[0].toStdString();
        EXPECT_EQ(CardApproved, 0);

        // Yes, the network having said it gave nothing: approved once.
        services.msg.boxes.clear();
        services.msg.answers = {platform::vbYes};
        open().cmdiCommit_Click();
        EXPECT_EQ(sent(c.van), c.van == kVanKicc ? 2 : 1);
        EXPECT_EQ(CardApproved, 1);
        EXPECT_EQ(count(Q("SELECT count(*) FROM CardOpen WHERE CopState=5")), 1);
        ClearPendingApprovals();
        CardApproved = 0;
    }
}

// The next Enter reads the request's note: one the journal settled meanwhile (cancelled from the
// card log once the network named its approval) asks the cashier nothing and approves at once.
TEST_P(CardApproval, TheNextEnterFollowsTheJournalsNoteOfARequestInDoubt)
{
    createTables({"CardOpen"});
    SaveSetting(Q("giSetVanWaitMs"), Q("300"));
    PosSettings.giSetVan = kVanKicc;
    ForgetRequestsInDoubt();
    kicc.answer = sim::KiccAnswer::TooLate;
    kicc.lateMs = -1;
    open().cmdiCommit_Click();
    ASSERT_EQ(kicc.requests.size(), 1);
    const Recordset note = conn().query(Q("SELECT CopDate, CopSeq FROM CardOpen WHERE CopState=5"));
    ASSERT_EQ(note.recordCount(), 1);
    // Settled elsewhere (the card log cancels it under the approval the network named).
    ASSERT_EQ(conn().execute(Q("UPDATE CardOpen SET CopState=?, CopCmitNo=? WHERE CopDate=? AND CopSeq=?"),
                             {int(journal::NoteState::Cancelled), Q("40077777"), note.getText(0), note.getInt(1)}),
              1);

    kicc.answer = sim::KiccAnswer::Reply;
    services.msg.boxes.clear();
    open().cmdiCommit_Click();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(kicc.requests.size(), 2);
    EXPECT_EQ(CardApproved, 1);
    ClearPendingApprovals();
    CardApproved = 0;
}

TEST_P(CardApproval, WaitsAreBoundedAndEndThroughTheNetworksFailurePath)
{
    SaveSetting(Q("giSetVanWaitMs"), Q("300"));
    SaveSetting(Q("giSetSignWaitMs"), Q("300"));
    EXPECT_EQ(VanReplyWaitMs(), 300);
    EXPECT_EQ(SignPadWaitMs(), 300);

    // A silent terminal: its own time-out code.
    PosSettings.giSetVan = kVanSmartro;
    script().vcat = sim::VcatAnswer::Silent;
    open().cmdiCommit_Click();
    EXPECT_EQ(boxes(), (QStringList{Q("카드재승인요청|* 승인을 다시 하세요 !\r\nErrCode [ -9 ] - TimerOut\r\n"),
                                    ApprovalInDoubtBox(kVanSmartro)}));
    EXPECT_EQ(takeRows(), Trace("SMT_SendToVCat", "00007000", false));
    expectBackToIdle("SMARTRO");

    // A silent local agent: the request object's time-out error (another sale's).
    ForgetRequestsInDoubt();
    services.msg.boxes.clear();
    PosSettings.giSetVan = kVanKicc;
    kicc.answer = sim::KiccAnswer::TooLate;
    kicc.lateMs = -1;
    open().cmdiCommit_Click();
    ASSERT_EQ(services.msg.boxes.size(), 2u);
    EXPECT_EQ(Q("%1|%2").arg(services.msg.boxes[1].title, services.msg.boxes[1].text), ApprovalInDoubtBox(kVanKicc));
    EXPECT_EQ(services.msg.boxes[0].title, Q("승인실패"));
    EXPECT_EQ(services.msg.boxes[0].style, platform::vbCritical);
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(Q("오류번호:12002\r\n오류내용:"))) << services.msg.boxes[0].text.toStdString();
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), QString(), Q("승인실패"));
    EXPECT_EQ(takeRows(), (Rows{{0, Q("WinHttpOpenPOST : 00007000")}}));
    EXPECT_FALSE(d->fraSign->isVisibleTo(d.get()));
    expectBackToIdle("KICC");

    // A customer who never signs on the POS's pad: as a pad fault, the request goes on unsigned.
    ForgetRequestsInDoubt();
    services.msg.boxes.clear();
    PosSettings.giSetVan = kVanKis;
    PosSettings.giSetVanDan = 1;
    script().pad = sim::PadAnswer::Silent;
    open(60000).cmdiCommit_Click();
    EXPECT_EQ(boxes(), QStringList{Q("카드사문의요망|* 카드사에 문의하세요 !")});
    EXPECT_EQ(CardApproved, 1);
    EXPECT_EQ(PanListRec.PclSss2, 0);
    EXPECT_EQ(script().kisRequests.back().at(kKisSignPath), QString());
    EXPECT_EQ(SignPadState, 0);   // the dialog's unload
}

TEST_P(CardApproval, SignatureOnTheComponentsAndOnThePosPad)
{
    struct Case {
        const char* name;
        int16_t van;
        int16_t vanDan;
        int16_t sign0;
        bool off;
        sim::PadAnswer pad;
        const char* yn;          // KIS property 37 ("-" not set) or SMARTRO field 9
        const char* image;       // "sign", "sign0" or ""
        int16_t pclSss2;
        QStringList boxes;
    };
    const QStringList none;
    const QStringList padFault = {Q("싸인패드오류|싸인패드에 문제가 발생했습니다 !")};
    const Case cases[] = {
        {"KIS agent signs", kVanKis, 0, 0, false, sim::PadAnswer::Signed, "Y", "sign", 1, none},
        {"KIS switched off", kVanKis, 0, 1, true, sim::PadAnswer::Signed, "-", "", 0, none},
        {"KIS pad signed", kVanKis, 1, 0, false, sim::PadAnswer::Signed, "N", "sign", 1, none},
        {"KIS pad fault", kVanKis, 1, 0, false, sim::PadAnswer::Error, "N", "", 0,
         padFault + QStringList{Q("카드사문의요망|* 카드사에 문의하세요 !")}},
        {"KIS pad fault, blank image", kVanKis, 1, 1, false, sim::PadAnswer::Error, "N", "sign0", 1, padFault},
        {"KIS pad switched off, blank image", kVanKis, 1, 1, true, sim::PadAnswer::Signed, "-", "sign0", 1, none},
        {"KIS pad switched off", kVanKis, 1, 0, true, sim::PadAnswer::Signed, "-", "", 0, none},
        {"SMARTRO terminal signs", kVanSmartro, 0, 0, false, sim::PadAnswer::Signed, "2", "", 1, none},
        {"SMARTRO switched off", kVanSmartro, 0, 0, true, sim::PadAnswer::Signed, "1", "", 0, none},
        {"SMARTRO pad signed", kVanSmartro, 1, 0, false, sim::PadAnswer::Signed, "4", "sign", 1, none},
        {"SMARTRO pad fault", kVanSmartro, 1, 0, false, sim::PadAnswer::Error, "1", "", 0,
         padFault + QStringList{Q("카드사문의요망|* 카드사에 문의하세요 !")}},
        {"SMARTRO switched off, blank image", kVanSmartro, 1, 1, true, sim::PadAnswer::Signed, "4", "sign0", 1, none},
    };
    ASSERT_TRUE(sim::WriteSignatureImage(BlankSignImagePath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ResetScript();
        services.msg.boxes.clear();
        QFile::remove(SignImagePath());
        script().pad = c.pad;
        PosSettings.giSetVan = c.van;
        PosSettings.giSetVanDan = c.vanDan;
        PosSettings.giSetSign0 = c.sign0;
        SaveSetting(Q("giSetSignNotUse"), c.off ? Q("1") : Q("0"));
        frmCardChk& w = open(60000);
        EXPECT_EQ(w.OverSignLimit, 1);
        EXPECT_EQ(w.chkSignNotUse->isChecked(), c.off);
        w.cmdiCommit_Click();
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_EQ(CardApproved, 1);
        EXPECT_EQ(PanListRec.PclSss2, c.pclSss2);
        const QString image = *c.image == 0 ? QString() : QString::fromLatin1(c.image) == u"sign" ? SignImagePath() : BlankSignImagePath();
        if (c.van == kVanKis) {
            const auto& sent = script().kisRequests.back();
            const auto yn = sent.find(kKisSignYn);
            EXPECT_EQ(yn == sent.end() ? Q("-") : yn->second, QString::fromLatin1(c.yn));
            EXPECT_EQ(sent.at(kKisSignPath), image);
        } else {
            const auto& sent = script().vcatRequests.back();
            EXPECT_EQ(sent.at(9), QString::fromLatin1(c.yn));
            EXPECT_EQ(sent.count(68), image.isEmpty() ? 0u : 1u);
        }
        if (QString::fromLatin1(c.image) == u"sign") {
            EXPECT_TRUE(QFileInfo(SignImagePath()).isFile());
        }
        if (c.vanDan != 0 && !c.off) {
            // The pad got the card box and the information text of this request's sequence.
            ASSERT_EQ(script().padTexts.size(), 1);
            EXPECT_EQ(script().padTexts[0], QString(20, u'0') + u'|' + Q("DAN1234000000000003")
                                                + QStringLiteral("%1").arg(PosSettings.gcSetCdCount.toString(), 6, u'0')
                                                + Q("000210715000000060000"));
        }
    }
}

TEST_P(CardApproval, SmartroWorkingKeyAndEncryptionErrorsSendNothing)
{
    PosSettings.giSetVan = kVanSmartro;
    PosSettings.giSetVanDan = 1;
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* box;
    };
    const Case cases[] = {
        {"no working key", [this] { script().workingKeyResult = 0; },
         "워킹키오류|* 승인을 다시 하세요 (워킹키&인덱스받기오류) !"},
        {"no key index", [this] { script().workingKeyField25 = QString(42, u'0') + Q("A1B2C3D4E5F60718"); },
         "워킹키오류|* 승인을 다시 하세요 (워킹키&인덱스받기오류) !"},
        {"encryption failed", [this] { script().encryptResult = 0; }, "사인오류|* 승인을 다시 하세요 (사인암호화오류) !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ResetScript();
        services.msg.boxes.clear();
        c.script();
        frmCardChk& w = open(60000);
        const Currency before = PosSettings.gcSetCdCount;
        w.cmdiCommit_Click();
        EXPECT_EQ(boxes(), QStringList{Q(c.box)});
        EXPECT_TRUE(takeRows().empty());
        EXPECT_EQ(PosSettings.gcSetCdCount, before + N(1));
        // Only the working-key request reached the terminal, no approval.
        ASSERT_EQ(script().vcatRequests.size(), 1u);
        EXPECT_EQ(script().vcatRequests[0], (std::map<int, QString>{{1, Q("5201")}}));
        expectBackToIdle(c.name);
    }
    EXPECT_EQ(d->VcatKeyIndex, Q("07"));   // the last case had its key
}

TEST_P(CardApproval, ChecksThatSendNothing)
{
    struct Case {
        const char* name;
        int16_t van;
        const char* card;
        long long amount;
        const char* box;
    };
    const Case cases[] = {
        {"empty card box", kVanKis, "", 7000, "확인요망|* 카드번호가 잘못되었습니다 !"},
        {"15 digits", kVanKicc, "941085123456789", 7000, "확인요망|* 카드번호가 잘못되었습니다 !"},
        {"KIS amount of nine digits", kVanKis, "0000000000000000", 123456789,
         "확인요망|* 승인금액은 99,999,999원을 넘을 수 없습니다 !"},
        {"no card network", 3, "0000000000000000", 7000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        PosSettings.giSetVan = c.van;
        frmCardChk& w = open(c.amount);
        w.txtiCard->setText(Q(c.card));
        w.cmdiCommit_Click();
        EXPECT_EQ(boxes(), c.box ? QStringList{Q(c.box)} : QStringList());
        EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
        EXPECT_TRUE(takeRows().empty());
        EXPECT_EQ(CardApproved, 0);
        EXPECT_FALSE(w.unloaded());
        EXPECT_TRUE(w.keyPreview());
    }
    EXPECT_TRUE(script().kisRequests.empty());
    EXPECT_TRUE(kicc.requests.isEmpty());
    // Nine digits are fine on the other networks.
    PosSettings.giSetVan = kVanNice;
    open(123456789).cmdiCommit_Click();
    EXPECT_EQ(CardApproved, 1);
    EXPECT_EQ(CardApprovalResult.ApprovedAmount, N(123456789));
}

TEST_P(CardApproval, MissingComponentIsShownAsAFailedRequest)
{
    SaveSetting(Q("giSetVanSim"), Q("0"));
    PosSettings.giSetVan = kVanKis;
    frmCardChk& w = open();
    PanChitRec.PctCardNo = Q("941085******7890");
    w.cmdiCommit_Click();
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, Q("승인실패"));
    // The numbered frame stays; the component's English goes to the daily log under the reference.
    EXPECT_TRUE(services.msg.boxes[0].text.startsWith(Q("오류번호:429\r\n오류내용:카드 승인을 받지 못했습니다.")))
        << services.msg.boxes[0].text.toStdString();
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), Q("ActiveX component can't create object"), Q("승인실패"));
    EXPECT_EQ(PosSettings.gcSetCdCount, N(58));
    expectBackToIdle("KIS");
}

TEST_P(CardApproval, KeysLoadAndEsc)
{
    // The signature limit and the no-signature flag by the amount given at load.
    insert(Q("ZevRegistry"), {{"RegKey", Q("PosCardSignNotGum")}, {"RegInt", 30000}});
    const std::tuple<long long, int, int> loads[] = {{50000, 0, 0}, {50001, 1, 0}, {-60000, 1, 0}, {30000, 0, 1}};
    for (const auto& [amount, over, noSign] : loads) {
        frmCardChk& w = open(amount);
        EXPECT_EQ(w.OverSignLimit, over) << amount;
        EXPECT_EQ(w.NoSignatureFlag, noSign) << amount;
    }

    frmCardChk& w = open();
    EXPECT_EQ(w.txtiCard->text(), Q("0000000000000000"));
    EXPECT_EQ(w.txtiHalbu->text(), Q("00"));
    EXPECT_EQ(w.txtiGum->text(), Q("7,000"));
    EXPECT_EQ(w.txtDanNo->text(), Q("DAN1234"));
    // F12 flips the stored setting and saves it at once; the box's colour follows.
    SaveSetting(Q("giSetSignNotUse"), Q("0"));
    int key = platform::vbKeyF12;
    w.Form_KeyDown(key, 0);
    EXPECT_EQ(SettingsStore().value(Q("giSetSignNotUse")), Q("1"));
    EXPECT_TRUE(w.chkSignNotUse->isChecked());
    EXPECT_EQ(platform::ForeColor(w.chkSignNotUse), 0x00808080u);
    EXPECT_EQ(w.NoSignatureFlag, 1);
    w.Form_KeyDown(key, 0);
    EXPECT_FALSE(w.chkSignNotUse->isChecked());
    EXPECT_EQ(platform::ForeColor(w.chkSignNotUse), 0u);
    // F1 with nothing to charge does nothing.
    PanChitRec.PctHab = Currency();
    key = platform::vbKeyF1;
    w.Form_KeyDown(key, 0);
    EXPECT_EQ(PosSettings.gcSetCdCount, N(57));
    // Esc closes without an approval and leaves no card number behind; a second Esc is ignored.
    CardApprovalResult.CardNo = Q("9410851234567890");
    key = platform::vbKeyEscape;
    w.Form_KeyDown(key, 0);
    EXPECT_TRUE(w.unloaded());
    EXPECT_EQ(CardEscLatch, 1);
    EXPECT_EQ(CardApproved, 0);
    EXPECT_TRUE(CardApprovalResult.CardNo.isEmpty());
    frmCardChk& again = open();
    CardEscLatch = 1;
    again.Form_KeyDown(key, 0);
    EXPECT_FALSE(again.unloaded());
}

TEST_P(CardApproval, EntryBoxesAndTheMaskedMirror)
{
    frmCardChk& w = open();
    const auto type = [](QLineEdit* box, const QString& text) {
        box->clear();
        for (QChar c : text)
            box->insert(QString(c));
    };
    // A track swiped by a keyboard-wedge reader: only digits and "="; the button goes off at the
    // sixteenth digit and on again with the "=". The mirror never shows the number or the tail.
    type(w.txtiCard, Q(";9410851234567890=25121010000?"));
    EXPECT_EQ(w.txtiCard->text(), Q("9410851234567890=25121010000"));
    EXPECT_TRUE(w.cmdiCommit->isEnabled());
    EXPECT_EQ(CardMirror.CardNo, Q("941085******7890"));
    type(w.txtiCard, Q("9410851234567890"));
    EXPECT_FALSE(w.cmdiCommit->isEnabled());
    w.txtiCard->setText(Q("9410-8512-3456-7890"));
    EXPECT_EQ(w.txtiCard->text(), Q("9410851234567890"));
    EXPECT_FALSE(w.cmdiCommit->isEnabled());
    EXPECT_EQ(CardMirror.CardNo, Q("941085******7890"));

    type(w.txtiHalbu, Q("1a2"));
    EXPECT_EQ(w.txtiHalbu->text(), Q("12"));
    EXPECT_EQ(CardMirror.Instalments, Q("12"));
    type(w.txtiGum, Q("1234567"));
    EXPECT_EQ(w.txtiGum->text(), Q("1,234,567"));
    EXPECT_EQ(CardMirror.Amount, N(1234567));
    w.txtiGum->setText(Q("0"));
    EXPECT_EQ(w.txtiGum->text(), QString());
    EXPECT_EQ(CardMirror.Amount, Currency());
    // The amount box's guarded reading: a paste it cannot take whole is refused with the message,
    // the box and the mirror keeping the amount; a letter typed is dropped where it comes.
    AmountBoxTrial t;
    t.box = w.txtiGum;
    t.held = Q("7000");
    t.takesFocus = false;   // the dialog is not shown here
    // An emptied box leaves the mirror's amount as it was.
    t.after = [&](const AmountBoxCase& c) {
        if (c.typed[0] != u'\0') {
            EXPECT_EQ(CardMirror.Amount, N(c.shown ? c.value : 7000));
        }
    };
    TryAmountBoxTable(t, AmountBoxCases("", "", {{u"-5", nullptr}}), services.msg);
    services.msg.boxes.clear();
    type(w.txtiGum, Q("1a2"));
    EXPECT_EQ(w.txtiGum->text(), Q("12"));
    w.txtiGum->setText(Q("-0"));
    EXPECT_EQ(w.txtiGum->text(), QString());
    EXPECT_TRUE(services.msg.boxes.empty());
    w.txtiHalbu->clear();
    EXPECT_EQ(CardMirror.Instalments, Q("12"));   // an emptied box leaves its slot

    // Enter in the instalment box commits; without a positive total it says so.
    PanChitRec.PctHab = Currency();
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyReturn));
    EXPECT_EQ(boxes(), QStringList{Q("|승인금액이 잘못되었습니다.")});
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyUp));
    PanChitRec.PctHab = N(7000);
    w.txtiCard->setText(Q("9410851234567890"));
    EXPECT_TRUE(w.Box_KeyDown(w.txtiHalbu, platform::vbKeyReturn));
    EXPECT_EQ(CardApproved, 1);
    EXPECT_EQ(CardApprovalResult.CardNo, Q("941085******7890"));
}

TEST_P(CardApproval, CardNumberBoxShowsAWholeNumber)
{
    frmCardChk& w = open();
    w.txtiCard->setText(Q("9410851234567890"));
    // Laid out as the dialog comes up; the box's frame and margins take less than 16 pixels.
    w.show();
    EXPECT_GE(w.txtiCard->width(), w.txtiCard->fontMetrics().horizontalAdvance(w.txtiCard->text()) + 16);
    w.hide();
}

ZEVPOS_DB_TEST(CardApproval);

} // namespace

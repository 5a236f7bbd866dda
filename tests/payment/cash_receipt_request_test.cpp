// The cash receipt request without its dialog, on both engines, through each network's
// simulator: the issue and cancel requests exactly as the components got them, the three trace
// rows with the positive amount (and no card sequence), the answers mapped into the money slip
// record, the slip's bytes for both titles, the masked audit row, the refusals and field errors
// with their messages, a printer that fails after the approval, and the customer's stored number
// by the customer-server state.
#include "support/store_fixture.h"

#include "core/cp949.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/cst_server.h"
#include "db/schema.h"
#include "kicc_sim_server.h"
#include "payment/approval_cancel.h"
#include "payment/cash_receipt_record.h"
#include "payment/cash_receipt_request.h"
#include "print/money_receipt_slip.h"
#include "print/receipt_output.h"
#include "devices/printer_port.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "journal/journal_cancels.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "support/read_all.h"
#include "support/table_rows.h"
#include "support/test_values.h"
#include "van/van_steps.h"
#include "van_sim.h"

#include <QLabel>
#include <QTemporaryDir>

#include <map>
#include <vector>

using namespace van;

namespace {

// The NICE request travels as one string with its fields joined by this character, so the expected
// text is built by joining a list with it.
const QChar FS(28);

// Each test drives the request through process-wide records such as PosSettings, PanMoneyRec,
// PanChitRec and HelpParams, while the simulators and the printer file capture what went out. The
// take-style helpers empty what they read, so a loop can check one case after another without
// seeing the rows or bytes of the case before.
class CashReceiptRequestTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // fixture would go on to create tables for a test that is not going to run.
        if (IsSkipped())
            return;
        // The log and money tables are created under their 2107 names, the month of the approval
        // dates expected below. auditTexts reads PosLogs2107 directly, so a different month on the
        // test clock would need changes in both places.
        createTables({"CardLog", "ComCode", "CstCode", "ZevRegistry", "PosLogs:PosLogs2107", "PanMoney:PanMoney2107", "CardOpen", "NetCarry"});
        // The store row supplies the head of the slip, compared byte by byte later. The syllable 똠
        // exists in CP949 but not in the older KS X 1001 set, so the address also proves that the
        // printer text uses the wider encoding.
        insert(QStringLiteral("ComCode"), {{"ComPrtName", QStringLiteral("제브마트")},
                                           {"ComTel", QStringLiteral("02-123-4567")},
                                           {"ComAddr", QStringLiteral("서울 중구 똠양로 1")},
                                           {"ComSaupNo", QStringLiteral("1234567890")},
                                           {"ComPsn", QStringLiteral("홍길동")},
                                           {"ComUptae", QStringLiteral("소매")},
                                           {"ComJongmok", QStringLiteral("식품")}});
        // Listening comes first because the port stored in the settings just below is the one the
        // server got. The same address and port also turn up as fields 1 and 2 of the expected KIS
        // requests.
        ASSERT_TRUE(kicc.listen());
        PosSettings.gsSetServerIp = QStringLiteral("127.0.0.1");
        PosSettings.gsSetServerPort = QString::number(kicc.port());
        PosSettings.giSetPosNo = 3;
        // An arbitrary start value that the first test compares again at its end, to show that the
        // sequence did not move.
        PosSettings.gcSetCdCount = N(41);
        // The printer port is an ordinary file path here, which lets takePrinted read back the
        // exact bytes sent to the printer.
        PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("printer.out"));
        LoginUser.LogPsnKey = N(7);
        sim::RegisterSimulators();
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        SaveSetting(QStringLiteral("giSetVanSim"), QStringLiteral("0"));
        StoreTest::TearDown();
    }
    // Tests write the next answer into this script and read from it the requests the components
    // received, so one object serves as both input and evidence.
    sim::Script& script() { return sim::CurrentScript(); }
    // (kind, text) of the trace rows, oldest first; emptied afterwards.
    std::vector<std::pair<int, QString>> takeRows()
    {
        std::vector<std::pair<int, QString>> out;
        Recordset rs = conn().query(QStringLiteral("SELECT ClgGbn, ClgData FROM CardLog ORDER BY ClgChtNo"));
        for (; !rs.eof(); rs.moveNext())
            out.emplace_back(rs.getInt(0), rs.getText(1));
        // Emptying the table makes the next call return only the rows of the next request, which
        // is what lets callers compare whole lists.
        conn().execute(QStringLiteral("DELETE FROM CardLog"));
        return out;
    }
    // Builds the three expected rows, kinds 10, 11 and 12. For KIS_Approval, 00001000 and true
    // they read "KIS_Approval : 00001000", "KIS_Approval_OutRet" and "KIS_Approval_OutRet_Ok";
    // with false the last one ends in _Err. The amount is given as eight digits without a sign,
    // for a cancellation too.
    static std::vector<std::pair<int, QString>> Trace(const char* tag, const char* amount8, bool ok)
    {
        const QString t = QString::fromLatin1(tag);
        return {{10, t + QStringLiteral(" : ") + QString::fromLatin1(amount8)},
                {11, t + QStringLiteral("_OutRet")},
                {12, t + (ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err"))}};
    }
    // Sends one request on the given network after putting the record and both flags back to
    // empty. Without that reset, a 1 left by an earlier approval would let the later checks pass
    // for a request that set nothing. The slip date in PanChitRec is left alone, so a test can set
    // it beforehand.
    CashReceiptRequestResult request(int16_t van, const CashReceiptTyped& typed)
    {
        PosSettings.giSetVan = van;
        ClearPanMoneyRec();
        PanChitRec.PctSss5 = 0;
        HelpParams.Result = 0;
        return RequestCashReceipt(typed, roads);
    }
    QStringList auditTexts()
    {
        QStringList out;
        Recordset rs = conn().query(QStringLiteral("SELECT PlgNo, PlgSel, PlgText1 FROM PosLogs2107 ORDER BY PlgSeq"));
        // The free text is put in last, because a percent sign followed by a digit inside it would
        // otherwise be taken for a placeholder by a later arg call.
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1/%2/%3").arg(rs.getInt(0)).arg(rs.getInt(1)).arg(rs.getText(2));
        conn().execute(QStringLiteral("DELETE FROM PosLogs2107"));
        return out;
    }
    QByteArray takePrinted()
    {
        // The file is removed after reading so that each slip is seen alone. The refusal checks
        // rely on an absent file reading as empty.
        const QByteArray b = ReadAll(PosSettings.gsSetPrnPort);
        QFile::remove(PosSettings.gsSetPrnPort);
        return b;
    }

    QTemporaryDir dir;
    sim::KiccSimServer kicc;
    // Passed to each request and read afterwards: the SMARTRO cases find in it the request kind
    // that was sent.
    CashReceiptRoads roads;
};

// Keeps the texts just as a cashier would type them, blanks and thousands commas included, so that
// trimming and parsing are left to the code under test.
CashReceiptTyped Issue(const char* id, const char* amount, int16_t business = 0)
{
    CashReceiptTyped t;
    t.idText = QString::fromLatin1(id);
    t.amountText = QString::fromLatin1(amount);
    t.business = business;
    return t;
}

// Adds the original approval to an Issue. The minus sign is not added here: the amount must be
// passed with it, as in "-1,000", and the first test also uses that sign to tell a cancellation
// from an issue.
CashReceiptTyped Cancel(const char* id, const char* amount, const char* no, const char* date, int16_t reason = 1)
{
    CashReceiptTyped t = Issue(id, amount);
    t.cancelNo = QString::fromLatin1(no);
    t.cancelDate = QString::fromLatin1(date);
    t.cancelReason = reason;
    return t;
}

// Runs one table of issues and cancellations, comparing for each the complete request, the trace
// rows, the money record, the receipt values and the flags. Comparing whole maps and strings means
// that an added or dropped field fails as surely as a wrong one.
TEST_P(CashReceiptRequestTest, EachNetworkIssuesAndCancelsWithItsExactRequestTraceAndRecord)
{
    using Props = std::map<int, QString>;
    struct Case {
        const char* name;
        int16_t van;
        CashReceiptTyped typed;
        // Run after the request, since it looks at the last entry of the simulator's request list.
        // It captures by reference and so sees the list as it is at that moment.
        std::function<void()> checkSent;
        const char* tag;
        const char* amount8;
        const char* memberNo;
        const char* approvalDate;
    };
    const QString ip = QStringLiteral("127.0.0.1");
    const QString port = PosSettings.gsSetServerPort;
    // The business flag is coded differently per network: KIS and KICC send 01 when it is 1 and 00
    // when it is 0, where NICE sends 02 and 01. The second amount also depends on the direction:
    // for 1,000, KIS and NICE expect 91 on an issue but 92 on a cancellation, so one formula on
    // the positive amount cannot serve both.
    const Case cases[] = {
        {"KIS issue, identity cut to 13", kVanKis, Issue(" 01012345678901234 ", "1,000", 1),
         [&] {
             // The typed identity loses its outer blanks first and is then cut: 17 digits become
             // the first 13, 0101234567890. The amount 1,000 loses its comma and is filled with
             // zeros to eight places.
             EXPECT_EQ(script().kisRequests.back(),
                       (Props{{1, ip}, {2, port}, {3, QStringLiteral("CC")}, {36, QStringLiteral("0101234567890")},
                              {4, QStringLiteral("01")}, {37, QStringLiteral("N")}, {38, QString()},
                              {5, QStringLiteral("00001000")}, {6, QStringLiteral("00000091")}}));
         },
         "KIS_Approval", "00001000", "0101234567890", "210715"},
        {"KIS cancel, eight-digit date cut to six", kVanKis, Cancel("01012345678", "-1,000", "1234567", "20210715"),
         [&] {
             // The amount goes out positive although it was typed with a minus. The approval
             // number is filled with blanks to nine places, so 1234567 gains two; the KICC
             // cancellation pads 30012345 with one in the same way.
             EXPECT_EQ(script().kisRequests.back(),
                       (Props{{1, ip}, {2, port}, {3, QStringLiteral("CR")}, {36, QStringLiteral("01012345678")},
                              {4, QStringLiteral("00")}, {37, QStringLiteral("N")}, {38, QString()},
                              {5, QStringLiteral("00001000")}, {6, QStringLiteral("00000092")},
                              {8, QStringLiteral("202107")}, {9, QStringLiteral("1234567  ")}}));
         },
         "KIS_Approval", "00001000", "01012345678", "210715"},
        {"KICC issue, no identity sent", kVanKicc, Issue("01012345678", "1000"),
         [&] { EXPECT_EQ(kicc.requests.back(), QStringLiteral("B1^00^1000^^^^^^^^^30^A")); },
         "WinHttpOpenPOST", "00001000", "9410851234567890", "210715"},
        {"KICC cancel for business", kVanKicc, [] { auto t = Cancel("", "-55000", "30012345", "210715"); t.business = 1; return t; }(),
         [&] { EXPECT_EQ(kicc.requests.back(), QStringLiteral("B2^01^55000^^210715^30012345 ^^^^^^30^A")); },
         "WinHttpOpenPOST", "00055000", "9410851234567890", "210715"},
        {"SMARTRO issue with a number, sent whole", kVanSmartro, Issue("01012345678901234", "12345"),
         [&] {
             // Unlike KIS, the amount is sent without leading zeros and the 17 digits of the
             // number are not cut.
             EXPECT_EQ(script().vcatRequests.back(),
                       (Props{{6, QStringLiteral("03")}, {1, QStringLiteral("0111")}, {2, QStringLiteral("02")},
                              {9, QStringLiteral("3")}, {68, QStringLiteral("01012345678901234")},
                              {3, QStringLiteral("12345")}, {4, QStringLiteral("1122")}}));
             // The kind is field 1 followed by field 2, here 0111 and 02; the cancellation below
             // gives 2101 and 02.
             EXPECT_EQ(roads.vcatRequestKind, QStringLiteral("011102"));
         },
         "SMT_SendToVCat", "00012345", "01012345678901234", "20210715"},
        {"SMARTRO cancel without a number, reason 기타", kVanSmartro, Cancel("", "-1000", "30012345", "20210715", 3),
         [&] {
             // With no number typed, field 68 must be missing altogether; sending it empty would
             // fail the comparison. The chosen reason, 3, goes in field 14.
             EXPECT_EQ(script().vcatRequests.back(),
                       (Props{{6, QStringLiteral("03")}, {1, QStringLiteral("2101")}, {2, QStringLiteral("02")},
                              {9, QStringLiteral("1")}, {14, QStringLiteral("3")}, {3, QStringLiteral("1000")},
                              {4, QStringLiteral("92")}, {13, QStringLiteral("20210715")},
                              {12, QStringLiteral("30012345")}}));
             EXPECT_EQ(roads.vcatRequestKind, QStringLiteral("210102"));
         },
         "SMT_SendToVCat", "00001000", "", "20210715"},
        {"NICE issue typed (mode P)", kVanNice, Issue("01012345678", "1000", 1),
         [&] {
             // The request is held as CP949 bytes and is decoded before the comparison. A typed
             // number gives mode P and fills the thirteenth field, while the two fields for the
             // original approval stay empty.
             EXPECT_EQ(FromCp949(script().niceRequests.back()),
                       QStringList({"0200", "21", "P", "1000", "91", "0", "02", "", "", "", "", "", "01012345678", "0", ""})
                           .join(FS));
         },
         "NICE_NICEVCAT", "00001000", "****5678", "210715"},
        {"NICE cancel read on the pad (mode C)", kVanNice,
         [] { auto t = Cancel("", "-1000", "30012345", "210715"); t.signButtonShown = true; return t; }(),
         [&] {
             // With the sign button shown and no number typed, the mode is C and the thirteenth
             // field is empty. The original number and date now fill the eighth and ninth fields,
             // and the amount is again positive.
             EXPECT_EQ(FromCp949(script().niceRequests.back()),
                       QStringList({"0420", "21", "C", "1000", "92", "0", "01", "30012345", "210715", "", "", "", "", "0", ""})
                           .join(FS));
         },
         "NICE_NICEVCAT", "00001000", "****", "210715"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CashReceiptRequestResult r = request(c.van, c.typed);
        // This must stop the test rather than just record a failure, because checkSent takes the
        // last element of a request list that could be empty after a refusal.
        ASSERT_EQ(r.result, kCashReceiptApproved);
        c.checkSent();
        auto rows = Trace(c.tag, c.amount8, true);
        // An issue the simulator approved carries its mark (the KICC agent answers for itself).
        if (!c.typed.amountText.startsWith(u'-') && c.van != kVanKicc)
            rows.emplace_back(12, kSimulatedApprovalLine);
        EXPECT_EQ(takeRows(), rows);
        // The record, the receipt's values, the tender window's and the sales screen's flags.
        const PanMoneyRow& m = PanMoneyRec;
        // The number comes from the network's answer and not from what was typed: the KIS
        // cancellation typed 1234567 and still records 30012345.
        EXPECT_EQ(m.PmoCmitNo, QStringLiteral("30012345"));
        // The date is stored in the form the network returned, eight digits for SMARTRO and six
        // for the others, so readers of this field cannot assume one length.
        EXPECT_EQ(m.PmoCmitDate, QString::fromLatin1(c.approvalDate));
        // The member number is likewise the one in the answer: KICC returns one although none was
        // sent, and NICE returns it already masked as ****5678.
        EXPECT_EQ(m.PmoCardNo, QString::fromLatin1(c.memberNo));
        EXPECT_EQ(m.PmoHab, r.input.amount);
        EXPECT_EQ(m.PmoDate, QStringLiteral("20210715"));
        EXPECT_EQ(m.PmoPosNo, 3);
        EXPECT_EQ(m.PmoPsnKey, N(7));
        EXPECT_EQ(m.PmoWrtDate, QStringLiteral("20210715"));
        EXPECT_EQ(m.PmoWrtTime, QStringLiteral("103000"));
        EXPECT_EQ(r.reply.terminalNo, QStringLiteral("DAN1234"));
        EXPECT_EQ(CashReceiptPrintInfo.IdNo, QString::fromLatin1(c.memberNo));
        EXPECT_EQ(CashReceiptPrintInfo.ApprovalNo, QStringLiteral("30012345"));
        // request set both flags to 0 beforehand, so a 1 here was set by this approval.
        EXPECT_EQ(PanChitRec.PctSss5, 1);
        EXPECT_EQ(HelpParams.Result, 1);
        EXPECT_FALSE(takePrinted().isEmpty());
        EXPECT_EQ(auditTexts().size(), 1);
    }
    // A cash receipt never advances the card sequence.
    EXPECT_EQ(PosSettings.gcSetCdCount, N(41));
}

// Goes through refusals before sending, by the component and by the network. Each must show its
// exact message, leave the expected trace and change neither the record nor the flags, with
// nothing printed or audited.
TEST_P(CashReceiptRequestTest, RefusalsAndFieldErrorsShowTheirMessagesAndRecordNothing)
{
    struct Case {
        const char* name;
        int16_t van;
        CashReceiptTyped typed;
        // Changes the simulators' answers for this case alone; it runs after the reset and before
        // the request.
        std::function<void()> arrange;
        // An empty list also means that the request was stopped before sending, and switches on
        // the check that no component was asked.
        std::vector<std::pair<int, QString>> rows;
        const char* title;
        QString text;
        int style;
        bool inDoubt = false;   // no answer from the road: the receipt asked for is kept in doubt, then told
    };
    const QString retry = QStringLiteral("* 승인을 다시 하세요 !\r\n");
    // The amount is judged by its size and not its sign, so -9 is refused just like 9. The first
    // five cases are stopped by checks on the typed values; the rest reach a component and get
    // their answer from arrange.
    const Case cases[] = {
        {"amount 9", kVanKis, Issue("", "9"), [] {}, {}, "승인금액오류", QStringLiteral("* 승인금액이 적습니다 !"), 64},
        {"amount -9", kVanNice, Issue("", "-9"), [] {}, {}, "승인금액오류", QStringLiteral("* 승인금액이 적습니다 !"), 64},
        // The KIS amount field holds 8 digits: 123,456,789 would go as 23456789.
        {"KIS issue above 99,999,999", kVanKis, Issue("01012345678", "123,456,789"), [] {}, {}, "확인요망",
         QStringLiteral("* 승인금액은 99,999,999원을 넘을 수 없습니다 !"), 64},
        {"KIS cancel above 99,999,999", kVanKis, Cancel("01012345678", "-100,000,000", "30012345", "210715"), [] {}, {},
         "확인요망", QStringLiteral("* 승인금액은 99,999,999원을 넘을 수 없습니다 !"), 64},
        {"SMARTRO cancel with a six-digit date", kVanSmartro, Cancel("", "-1000", "30012345", "210715"), [] {}, {},
         "승인일자오류", QStringLiteral("* 기존 승인일자는 8자리 입니다 !"), 64},
        {"KIS refused", kVanKis, Issue("01012345678", "1000"),
         [this] {
             script().kisReplyCode = QStringLiteral("8001");
             // The blanks around the first line are trimmed before the two lines are joined in the
             // message.
             script().kisReply = {{31, QStringLiteral(" 거래거절 ")}, {32, QStringLiteral("카드사문의")}};
         },
         Trace("KIS_Approval", "00001000", false), "재승인요청", retry + QStringLiteral("거래거절\r\n카드사문의"), 16},
        {"KICC agent failed", kVanKicc, Issue("", "1000"),
         [this] { kicc.reply = {{QStringLiteral("SUC"), QStringLiteral("99")}, {QStringLiteral("MSG"), QStringLiteral("단말기 미연결")}}; },
         Trace("WinHttpOpenPOST", "00001000", false), "재승인요청", retry + QStringLiteral("단말기 미연결"), 0},
        {"KICC network refused", kVanKicc, Issue("", "1000"),
         [this] {
             // KICC answers on two levels. SUC 00 says the agent did its work, so the trace ends
             // in _Ok, while RS04 8100 is the network's refusal and decides the result. With SUC
             // 99, as in the case above, the trace ends in _Err and the text comes from MSG.
             kicc.reply = {{QStringLiteral("SUC"), QStringLiteral("00")}, {QStringLiteral("RS04"), QStringLiteral("8100")},
                           {QStringLiteral("RS16"), QStringLiteral("식별번호오류")}};
         },
         Trace("WinHttpOpenPOST", "00001000", true), "재승인요청", retry + QStringLiteral("식별번호오류"), 0},
        {"SMARTRO error event", kVanSmartro, Issue("01012345678", "1000"),
         [this] { script().vcat = sim::VcatAnswer::ErrorEvent; script().vcatErrorNo = -30; },
         Trace("SMT_SendToVCat", "00001000", false), "재승인요청",
         retry + QStringLiteral("ErrCode [ -30 ] - 서버 연결 실패\r\n"), 16},
        {"SMARTRO refused", kVanSmartro, Issue("01012345678", "1000"),
         [this] { script().vcatReplyCode = QStringLiteral("77"); },
         Trace("SMT_SendToVCat", "00001000", false), "재승인요청", retry + QStringLiteral("ErrCode [ 77 ] - \r\n거래거절"), 16},
        {"NICE library failed", kVanNice, Issue("01012345678", "1000"), [this] { script().niceResult = -1; },
         Trace("NICE_NICEVCAT", "00001000", false), "재승인요청",
         retry + QStringLiteral("ErrCode [ -1 ] - 알수없는오류(통신,전문)!"), 16, true},
        {"NICE refused", kVanNice, Issue("01012345678", "1000"),
         [this] {
             // Here too the library call itself succeeds and the trace ends in _Ok, though the
             // answer code 8999 refuses the receipt. A trace row with _Ok is therefore no proof of
             // an approval.
             script().niceFields[2] = QStringLiteral("8999");
             script().niceFields[16] = QStringLiteral("승인거절");
         },
         Trace("NICE_NICEVCAT", "00001000", true), "재승인요청", retry + QStringLiteral("ErrCode [ 8999 ] - 승인거절"), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before arrange, which would otherwise be undone. It also empties the
        // request lists, on which the "no component was asked" checks below depend.
        sim::ResetScript();
        // The KICC reply belongs to the server object and not to the script, so it needs its own
        // reset.
        kicc.reply = sim::KiccSimServer::ApprovalReply();
        c.arrange();
        services.msg.boxes.clear();
        const CashReceiptRequestResult r = request(c.van, c.typed);
        EXPECT_EQ(r.result, kCashReceiptRefused);
        EXPECT_EQ(takeRows(), c.rows);
        // Stops the test on a wrong count because the boxes are indexed below. A request left in
        // doubt shows the component's error first and then the notice that the outcome is unknown.
        ASSERT_EQ(services.msg.boxes.size(), c.inDoubt ? 2u : 1u);
        if (c.inDoubt) {
            EXPECT_TRUE(services.msg.boxes[1].text.startsWith(
                QStringLiteral("카드사(VAN사)의 응답을 받지 못했거나 읽을 수 없어 승인되었는지 알 수 없습니다.\r\n현금영수증 금액 1,000원")))
                << services.msg.boxes[1].text.toStdString();
            ForgetRequestsInDoubt();   // the next case is another sale
        }
        EXPECT_EQ(services.msg.boxes[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(services.msg.boxes[0].text, c.text);
        EXPECT_EQ(services.msg.boxes[0].style, c.style);
        EXPECT_TRUE(r.reply.terminalNo.isEmpty());
        EXPECT_TRUE(r.reply.memberNo.isEmpty());
        // request cleared the record before sending, so an empty number shows that the refusal
        // wrote none.
        EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
        EXPECT_EQ(PanChitRec.PctSss5, 0);
        EXPECT_EQ(HelpParams.Result, 0);
        EXPECT_TRUE(takePrinted().isEmpty());
        EXPECT_TRUE(auditTexts().isEmpty());
        if (c.rows.empty()) {   // refused before sending: no component was asked
            EXPECT_TRUE(script().kisRequests.empty());
            EXPECT_TRUE(script().vcatRequests.empty());
            EXPECT_TRUE(script().niceRequests.empty());
        }
    }

    // A network without a road sends nothing and says nothing.
    services.msg.boxes.clear();
    EXPECT_EQ(request(3, Issue("", "1000")).result, kCashReceiptNoRoad);
    EXPECT_TRUE(services.msg.boxes.empty());
    EXPECT_TRUE(takeRows().empty());

    // The limit itself goes, all eight digits of it.
    sim::ResetScript();
    EXPECT_EQ(request(kVanKis, Issue("01012345678", "99,999,999")).result, kCashReceiptApproved);
    ASSERT_EQ(script().kisRequests.size(), 1u);
    EXPECT_EQ(script().kisRequests[0].at(kKisAmount), QStringLiteral("99999999"));
    takeRows();
    takePrinted();
    auditTexts();
}

// A KICC reply that cannot be read after the request went out may hide an issued receipt: the
// receipt its keys name is cancelled at once with the cash receipt's own cancellation, or kept
// open when that reply cannot be read either; the cashier is told which, and nothing is recorded.
// A cancellation typed by the cashier whose reply cannot be read is told as such.
TEST_P(CashReceiptRequestTest, KiccReplyThatCannotBeReadIsCancelledAsAReceiptInDoubt)
{
    createTables({"CardOpen"});
    const struct {
        const char* name;
        CashReceiptTyped typed;
        // How many replies in a row cannot be read. With 1, the issue's reply is lost but the
        // cancellation that follows is understood; with 2, both are lost.
        int paddedReplies;
        int requests;
        QStringList boxStarts;   // title|start of text
        int keptAsked;   // noted as asked: the cancellation may have gone through, never sent again
    } cases[] = {
        {"issue cancelled", Issue("01012345678", "1000"), 1, 2,
         {QStringLiteral("승인취소|VAN사의 응답을 읽을 수 없어 현금영수증승인이 취소되었습니다.")}, 0},
        {"cancellation unreadable too", Issue("01012345678", "1000"), 2, 2,
         {QStringLiteral("승인취소|VAN사의 응답을 읽을 수 없는데 현금영수증승인을 취소하지 못했습니다.")},
         1},
        {"typed cancellation unreadable", Cancel("", "-1000", "30012345", "210715"), 1, 1,
         {QStringLiteral("승인취소실패|현금영수증승인 취소의 응답을 받지 못했거나 읽을 수 없습니다.")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.msg.boxes.clear();
        kicc.requests.clear();
        kicc.reply = sim::KiccSimServer::ApprovalReply();
        // The second case leaves a cancellation noted as asked, and rows carried over would mix
        // with those of the next case.
        conn().execute(QStringLiteral("DELETE FROM CardOpen"));
        kicc.paddedReplies = c.paddedReplies;
        CashReceiptRequestResult r;
        ASSERT_NO_THROW(r = request(kVanKicc, c.typed));
        EXPECT_EQ(r.result, kCashReceiptRefused);
        ASSERT_EQ(kicc.requests.size(), c.requests);
        if (c.requests > 1) {
            // Nobody typed this second request. Its date and approval number come from the reply
            // that could not be read as an approval, and the amount is that of the issue.
            EXPECT_EQ(kicc.requests[1], QStringLiteral("B2^00^1000^^210715^30012345 ^^^^^^30^A"));
        }
        QStringList shown;
        for (const auto& b : services.msg.boxes)
            shown << b.title + u'|' + b.text;
        ASSERT_EQ(shown.size(), c.boxStarts.size()) << shown.join(u'\n').toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(c.boxStarts[i])) << shown[i].toStdString();
        // None of the cases may leave an approval open, since that would invite another
        // cancellation. An uncertain one is looked for among the untold cancellations instead.
        EXPECT_TRUE(LoadOpenApprovals().empty());
        std::optional<NotedCancel> asked;
        for (const NotedCancel& n : LoadUntoldCancels())
            if (n.Row.Approval.Kind == 10 && n.Row.Approval.ApprovalNo == QStringLiteral("30012345"))
                asked = n;
        ASSERT_EQ(asked ? 1 : 0, c.keptAsked);
        if (asked) {
            EXPECT_EQ(asked->State, journal::NoteState::CancelAsked);
            // The typed cancellation was entered without a number, so only the automatic one has a
            // customer number to compare.
            if (c.requests > 1) {   // the receipt's own cancellation keeps the customer's number
                EXPECT_EQ(asked->Row.Approval.IdNo, QStringLiteral("01012345678"));
            }
        }
        // The list in memory must be empty as well as the stored one.
        EXPECT_TRUE(PendingApprovals.empty());
        EXPECT_TRUE(PanMoneyRec.PmoCmitNo.isEmpty());
        EXPECT_EQ(PanChitRec.PctSss5, 0);
        EXPECT_TRUE(takePrinted().isEmpty());
        EXPECT_TRUE(auditTexts().isEmpty());
        takeRows();
    }
}

TEST_P(CashReceiptRequestTest, SlipBytesForBothTitlesAndTheMaskedAuditRow)
{
    // Writes out the expected slip by hand, independent of the printing code. Widths are counted
    // in CP949 bytes, two for each Korean syllable: the address takes 18 and is followed by 22
    // blanks to fill 40 columns, and the date line is 16, 8 and 16.
    auto slip = [&](const char* title, const char* van, const char* member, const char* amount) {
        QByteArray b = ReceiptPrinterCommands::DoubleWidth + ToCp949(QString::fromUtf8(title)) + "\r\n\r\n"
                       + ToCp949(QStringLiteral("제브마트")) + "\r\n" + ReceiptPrinterCommands::Normal
                       + "Date: 2021.07.14" + QByteArray(8, ' ') + "Tel: 02-123-4567\r\n"
                       + ToCp949(QStringLiteral("서울 중구 똠양로 1")) + QByteArray(22, ' ') + "\r\n"
                       + "123-45-67890" + QByteArray(8, ' ') + ToCp949(QStringLiteral("홍길동")) + QByteArray(14, ' ') + "\r\n"
                       + ToCp949(QStringLiteral("소매")) + QByteArray(16, ' ') + ToCp949(QStringLiteral("식품"))
                       + QByteArray(10, ' ') + "\r\n" + QByteArray(40, '-') + "\r\n";
        // A label takes 12 bytes and the value is set flush right in the other 28, so DAN1234 gets
        // 21 blanks before it. Values must not be longer than 28 bytes.
        auto detail = [](const char16_t* label, const char* value) {
            return ToCp949(QString::fromUtf16(label)) + QByteArray(28 - qstrlen(value), ' ') + value + "\r\n";
        };
        b += detail(u"밴사제출  : ", van) + detail(u"단말기번호: ", "DAN1234") + detail(u"회원번호  : ", member)
             + detail(u"거래일시  : ", "210715") + detail(u"승인번호  : ", "30012345")
             + detail(u"승인금액  : ", amount) + QByteArray(40, '-') + "\r\n\r\n" + ReceiptPrinterCommands::Feed3
             + "\r\n" + ReceiptPrinterCommands::Cut;
        return b;
    };
    // One day before the clock's date, so that the slip shows which of the two was printed.
    PanChitRec.PctWrtdate = QStringLiteral("20210714");
    ASSERT_EQ(request(kVanKis, Issue("01012345678", "1000")).result, kCashReceiptApproved);
    EXPECT_EQ(takePrinted(), slip("[소비자용현금영수증]", "KIS", "010****5678", "1000"));
    // The record keeps the number as the network returned it; print and audit have it masked.
    EXPECT_EQ(PanMoneyRec.PmoCardNo, QStringLiteral("01012345678"));
    // The last part joins the approval date and number, 210715 and 30012345. The mask replaces the
    // fourth to seventh characters, whatever the length: 01012345678 becomes 010****5678, and the
    // 13 digits below become 800****234567.
    EXPECT_EQ(auditTexts(), QStringList{QStringLiteral("1/108/010****5678,1000,21071530012345")});

    ASSERT_EQ(request(kVanKis, Issue("8001011234567", "55000", 1)).result, kCashReceiptApproved);
    EXPECT_EQ(takePrinted(), slip("[사업자용현금영수증]", "KIS", "800****234567", "55000"));
    EXPECT_EQ(auditTexts(), QStringList{QStringLiteral("1/108/800****234567,55000,21071530012345")});

    // Without a slip date the clock's date prints.
    PanChitRec.PctWrtdate.clear();
    ASSERT_EQ(request(kVanNice, Issue("01012345678", "1000")).result, kCashReceiptApproved);
    const QByteArray printed = takePrinted();
    EXPECT_TRUE(printed.contains("Date: 2021.07.15")) << printed.toStdString();
    // NICE already returned a masked number, which must print unchanged. Masking the fourth to
    // seventh characters again would leave only the final 8 readable. The 20 blanks fill the 28
    // columns left of its eight characters.
    EXPECT_TRUE(printed.contains(QByteArray(20, ' ') + "****5678\r\n"));
}

// Once the network has approved, a printing failure must neither turn the result into a refusal
// nor send a second request. The record, the flags and the audit row must be as complete as after
// a printed receipt.
TEST_P(CashReceiptRequestTest, APrinterFailureAfterTheApprovalLeavesOneApprovedReceiptAndACompleteRecord)
{
    // A printer port that cannot be opened, then a store without its row.
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("no/such/folder/printer"));
    const CashReceiptRequestResult r = request(kVanKis, Issue("01012345678", "1000"));
    EXPECT_EQ(r.result, kCashReceiptApproved);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("프린트실패"));
    EXPECT_EQ(services.msg.boxes[0].style, 16);
    // A single request proves that the failure caused neither a repeat nor a cancellation.
    EXPECT_EQ(script().kisRequests.size(), 1u);
    const PanMoneyRow& m = PanMoneyRec;
    EXPECT_EQ(m.PmoCmitNo, QStringLiteral("30012345"));
    EXPECT_EQ(m.PmoCmitDate, QStringLiteral("210715"));
    EXPECT_EQ(m.PmoDate, QStringLiteral("20210715"));
    EXPECT_EQ(m.PmoCardNo, QStringLiteral("01012345678"));
    EXPECT_EQ(m.PmoHab, N(1000));
    EXPECT_EQ(m.PmoWrtTime, QStringLiteral("103000"));
    EXPECT_EQ(HelpParams.Result, 1);
    EXPECT_EQ(PanChitRec.PctSss5, 1);
    EXPECT_EQ(auditTexts().size(), 1);

    services.msg.boxes.clear();
    PosSettings.gsSetPrnPort = dir.filePath(QStringLiteral("printer.out"));
    // The port works again here, so the failure can only come from the missing store row. Nothing
    // at all may reach the printer, not even the start of a slip.
    conn().execute(QStringLiteral("DELETE FROM ComCode"));
    EXPECT_EQ(request(kVanKis, Issue("01012345678", "1000")).result, kCashReceiptApproved);
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, QStringLiteral("프린트실패"));
    EXPECT_EQ(PanMoneyRec.PmoDate, QStringLiteral("20210715"));
    EXPECT_TRUE(takePrinted().isEmpty());
}

// Checks which of two databases receives the number, and that the customer record and the screen
// label follow only when it was stored.
TEST_P(CashReceiptRequestTest, CustomerIdNumberIsStoredWhereTheCustomerServerStateSays)
{
    testrows::InsertRow(conn(), QStringLiteral("CstCode"), {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdBank"), QStringLiteral("old")}});
    // The second database stays open through all the cases, so it is CstServerState and not the
    // open connection that decides where the number goes.
    CstServerConn.open(makeDatabase(), ShareMode::Separate);
    CreateCatalogueTable(CstServerConn, QStringLiteral("CstCode"), QStringLiteral("CstCode"));
    testrows::InsertRow(CstServerConn, QStringLiteral("CstCode"), {{QStringLiteral("CcdKey"), 55}, {QStringLiteral("CcdBank"), QStringLiteral("old")}});
    auto bank = [](Connection& c) { return c.query(QStringLiteral("SELECT CcdBank FROM CstCode WHERE CcdKey=55")).getText(0); };
    QLabel screenLabel;
    struct Case {
        const char* name;
        int16_t state;
        int16_t online;
        long long key;
        QString typed;
        const char* local;    // what each database then holds
        const char* server;
        bool stored;
    };
    // The cases build on one another: each expects what the earlier ones left in both databases.
    // Thus 01`2 stays local until the last case clears it, and 0107777 stays on the server to the
    // end. Moving or adding a case means updating the expected values after it.
    const Case cases[] = {
        {"local online", 0, 1, 55, QStringLiteral(" 010-1234-5678 "), "010-1234-5678", "old", true},
        {"a quote is cleaned, never SQL", 0, 1, 55, QStringLiteral("01'2"), "01`2", "old", true},
        {"local offline", 0, 2, 55, QStringLiteral("0109"), "01`2", "old", false},
        {"server configured, not connected", 1, 1, 55, QStringLiteral("0109"), "01`2", "old", false},
        {"server connected", 2, 1, 55, QStringLiteral("0107777"), "01`2", "0107777", true},
        {"no customer", 0, 1, 0, QStringLiteral("0108"), "01`2", "0107777", false},
        {"card-like, 16 characters", 0, 1, 55, QStringLiteral("9410851234567890"), "01`2", "0107777", false},
        {"a card's track", 0, 1, 55, QStringLiteral("941085=2512"), "01`2", "0107777", false},
        {"an empty box clears", 0, 1, 55, QString(), "", "0107777", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CstServerState = c.state;
        PosOnLineMode = c.online;
        CurrentCstRec.CcdKey = N(c.key);
        // The marker text in the record and the label shows whether a refused number left both
        // untouched.
        CurrentCstRec.CcdBank = QStringLiteral("before");
        screenLabel.setText(QStringLiteral("before"));
        EXPECT_EQ(SaveCustomerIdNo(c.typed, &screenLabel), c.stored);
        EXPECT_EQ(bank(conn()), QString::fromUtf8(c.local));
        EXPECT_EQ(bank(CstServerConn), QString::fromUtf8(c.server));
        // The value shown is that of the database just written, the server in state 2 and the
        // local one otherwise. An empty box counts as stored, so it clears the label instead of
        // leaving the marker.
        const QString shown = c.stored ? (c.state == 2 ? QString::fromUtf8(c.server) : QString::fromUtf8(c.local))
                                       : QStringLiteral("before");
        EXPECT_EQ(CurrentCstRec.CcdBank, shown);
        EXPECT_EQ(screenLabel.text(), shown);
    }
    // The connection and the state are global and outlive the fixture, so they are put back for
    // the tests that follow.
    CstServerConn.close();
    CstServerState = 0;
}

// Tests written with TEST_P do not run until their fixture is instantiated with parameters.
ZEVPOS_DB_TEST(CashReceiptRequestTest);

} // namespace

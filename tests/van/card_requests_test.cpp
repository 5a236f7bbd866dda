// The card approval's and cancellation's pieces per network apart from any window: the pad and
// image texts, each network's request, each answer read into the result record with the card
// number masked, the refusal texts, the KIS amount limit, the signature decision, the SMARTRO
// reply fields read and the SMARTRO reply log.
#include "van/card_requests.h"

#include "core/cp949.h"
#include "support/test_values.h"
#include "van/van_steps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace van;

namespace {

// The fixed-width texts have no separators, so each part must keep its exact length. A part that
// came out one character short would shift everything after it. The cases therefore compare whole
// strings and not single parts.
TEST(CardRequests, PadAndImageTexts)
{
    // The date goes into the pad texts as two-digit year, month and day, so this day reads
    // "210702".
    const QDate day(2021, 7, 2);
    // The example of the pad's image texts: card "1234", POS 1, sequence 57, amount "12,345".
    EXPECT_EQ(SignImageCardText(Q("1234"), Q("DAN1234")), Q("1234") + QString(16, u'0') + Q("DAN1234000000000"));
    // The sale text is 30 characters: POS number in three, sequence in six, "000", the date in
    // six, the amount in twelve. Here that is 001, 000057, 000, 210702 and 000000012345.
    EXPECT_EQ(PadSaleText(1, N(57), day, CardAmountText(Q("12,345"))), Q("001000057000210702000000012345"));

    // Each case gives the raw inputs and the whole text expected. The info text is the terminal ID
    // in sixteen characters followed by the 30-character sale text, which makes the 46 checked
    // below.
    struct Case {
        const char* name;
        const char* danId;
        int16_t posNo;
        long long seq;
        const char* amountBox;
        const char* info;   // 46 characters
    };
    // The ID is filled on the right with zeros or cut after sixteen characters, while the numbers
    // are filled on the left. POS 1234 keeps only its last three digits, 234. An empty amount
    // becomes twelve zeros, so the length holds even with nothing typed.
    const Case cases[] = {
        {"short terminal ID padded", "DAN1", 3, 58, "7,000", "DAN1000000000000003000058000210702000000007000"},
        {"long terminal ID cut", "ABCDEFGHIJKLMNOPQR", 3, 58, "7000", "ABCDEFGHIJKLMNOP003000058000210702000000007000"},
        {"POS 1234 and the last sequence", "D", 1234, 999999, "1,234,567", "D000000000000000234999999000210702000001234567"},
        {"empty amount", "D", 1, 1, "", "D000000000000000001000001000210702000000000000"},
    };
    for (const Case& c : cases) {
        // The amount passes through CardAmountText first, so "7,000" and "7000" must give the same
        // twelve digits, as the first two cases show.
        const QString info = PadInfoText(Q(c.danId), c.posNo, N(c.seq), day, CardAmountText(Q(c.amountBox)));
        EXPECT_EQ(info, Q(c.info)) << c.name;
        EXPECT_EQ(info.size(), 46) << c.name;
    }
    // A swiped track gives the pad its first 20 characters; an empty box twenty zeros.
    EXPECT_EQ(PadCardText(Q("9410851234567890=25121010000000000")), Q("9410851234567890=251"));
    // The pad text keeps its twenty characters even when no card was entered, because the parts
    // after it are found by position.
    EXPECT_EQ(PadCardText(QString()), QString(20, u'0'));
    // The expiry is the four characters after "=". Without "=" there is no expiry and the result
    // is empty, even if the box holds sixteen digits.
    EXPECT_EQ(CardExpiryFromBox(Q("9410851234567890=25121010000")), Q("2512"));
    EXPECT_EQ(CardExpiryFromBox(Q("0000000000000000")), QString());
    // Instalments always take two characters here: nothing typed counts as "00", the lump sum, and
    // a single digit gets a leading zero.
    EXPECT_EQ(Inst2(QString()), Q("00"));
    EXPECT_EQ(Inst2(Q("3")), Q("03"));
    EXPECT_EQ(Inst2(Q("12")), Q("12"));
}

TEST(CardRequests, EachNetworksRequestExactly)
{
    // The box text loses its blanks and commas once, and the same plain "7000" then feeds all four
    // builders. Each builder adds the padding its own network needs.
    const QString amount = CardAmountText(Q(" 7,000 "));
    EXPECT_EQ(amount, Q("7000"));
    // KIS takes the amount in a fixed field of eight digits, so 7000 goes out as "00007000". The
    // transaction code is "D1" for an approval and "D2" for a cancellation.
    const KisApprovalValues kis = KisApprovalRequest(amount, Q("03"));
    EXPECT_EQ(kis.tranCode, Q("D1"));
    EXPECT_EQ(kis.instalments, Q("03"));
    EXPECT_EQ(kis.amount8, Q("00007000"));

    const QString kicc = KiccApprovalRequest(amount, Q("03"));
    EXPECT_EQ(kicc, Q("D1^^7000^03^^^^^^^^30^^^"));
    // The split keeps empty parts, so the 14 carets must give 15 fields. A missing caret would
    // move "30" away from index 11, which the next checks would catch even if the text looked
    // right at a glance.
    const QStringList kiccFields = kicc.split(u'^');
    ASSERT_EQ(kiccFields.size(), 15);
    EXPECT_EQ(kiccFields[11], Q("30"));

    // SMARTRO gets pairs of field number and text. The amount goes as plain "7000", without the
    // zeros that KIS needs.
    EXPECT_EQ(VcatApprovalFields(amount, Q("03")),
              (VcatFields{{1, Q("0101")}, {2, Q("01")}, {6, Q("03")}, {3, Q("7000")}}));

    const QString fs(kNiceFieldSeparator);
    // The VAT, 636, is the fifth field. The tax-free amount is the fourteenth, while the sixth is
    // a fixed "0". Both are "0" in this request, so only the cancellation test below, with 300
    // tax-free, tells the two apart.
    const QString nice = NiceApprovalRequest(amount, N(636), N(0), Q("00"));
    EXPECT_EQ(nice, Q("0200") + fs + Q("10") + fs + Q("C") + fs + Q("7000") + fs + Q("636") + fs + Q("0") + fs
                        + Q("00") + fs + fs + fs + fs + fs + fs + fs + Q("0") + fs);
    // Every field, the last one included, is followed by a separator, so fourteen fields give
    // fourteen separators and not thirteen.
    EXPECT_EQ(nice.count(fs), 14);
}

TEST(CardRequests, EachNetworksCancellationRequestExactly)
{
    // The approval being cancelled: number "1234", date "210715"; 1,200 won, lump sum.
    const QString amount = CardAmountText(Q("1,200"));
    // A cancellation names the approval it undoes by number and date, so these two travel with the
    // amount. The empty instalment box goes through Inst2 first and arrives as "00".
    const KisApprovalValues kis = KisCancelRequest(amount, Inst2(QString()), Q("1234"), Q("210715"));
    EXPECT_EQ(kis.tranCode, Q("D2"));
    EXPECT_EQ(kis.instalments, Q("00"));
    EXPECT_EQ(kis.amount8, Q("00001200"));
    EXPECT_TRUE(kis.cancel);
    // The approval number fills eight characters, blanks on the right, unlike the amount, which
    // gets zeros on the left.
    EXPECT_EQ(kis.cancelNo8, Q("1234    "));
    EXPECT_EQ(kis.cancelDate6, Q("210715"));
    // The cancel mark must stay off for an approval, since both requests share the same value
    // type.
    EXPECT_FALSE(KisApprovalRequest(amount, Q("00")).cancel);
    // A short date is blank-padded, a long one cut.
    EXPECT_EQ(KisCancelRequest(amount, Q("03"), Q("123456789"), Q("2107")).cancelDate6, Q("2107  "));
    // The nine-digit number loses its last digit: "123456789" goes out as "12345678".
    EXPECT_EQ(KisCancelRequest(amount, Q("03"), Q("123456789"), Q("2107")).cancelNo8, Q("12345678"));

    // The builder drops the blanks around the amount itself. Compared with an approval, "D4"
    // replaces "D1", and the date and the number padded to eight fill the fifth and sixth fields.
    // "30" stays at index 11.
    const QString kicc = KiccCancelRequest(Q(" 1200 "), Q("03"), Q("1234"), Q("210715"));
    EXPECT_EQ(kicc, Q("D4^^1200^03^210715^1234    ^^^^^^30^^^"));
    const QStringList kiccFields = kicc.split(u'^');
    ASSERT_EQ(kiccFields.size(), 15);
    EXPECT_EQ(kiccFields[11], Q("30"));
    // These nine indexes and the six filled ones make up the fifteen fields. The failure message
    // adds one to the index, so it names the field counted from 1.
    for (int empty : {1, 6, 7, 8, 9, 10, 12, 13, 14})
        EXPECT_TRUE(kiccFields[empty].isEmpty()) << empty + 1;

    // The approval number is trimmed and not padded here, and the date keeps its eight digits,
    // where the KIS and KICC requests above carry six.
    EXPECT_EQ(VcatCancelFields(amount, Q("03"), Q(" 1234 "), Q("20210715")),
              (VcatFields{{1, Q("2101")}, {2, Q("01")}, {6, Q("03")}, {3, Q("1200")}, {13, Q("20210715")},
                          {12, Q("1234")}}));

    // A return's VAT and tax-free amount are negative; the network gets them as the amount is.
    const QString fs(kNiceFieldSeparator);
    // Fields eight and nine hold the approval number and date, ten to thirteen are empty, and
    // fourteen holds the tax-free amount. The leading code is "0420" in place of the approval's
    // "0200".
    const QString expected = Q("0420") + fs + Q("10") + fs + Q("C") + fs + Q("1200") + fs + Q("109") + fs + Q("0") + fs
                             + Q("00") + fs + Q("1234") + fs + Q("210715") + fs + fs + fs + fs + fs + Q("300") + fs;
    // Only the sign is dropped: -109 and 109 both give "109", so the same expected text serves a
    // return and a plain cancellation.
    EXPECT_EQ(NiceCancelRequest(amount, N(-109), N(-300), Q("00"), Q("1234"), Q("210715")), expected);
    EXPECT_EQ(NiceCancelRequest(amount, N(109), N(300), Q("00"), Q("1234"), Q("210715")), expected);
    EXPECT_EQ(expected.count(fs), 14);
}

TEST(CardRequests, KisAmountFieldHoldsEightDigits)
{
    // The limit counts digits: 99999999 is the largest amount that fits and 100000000 the first
    // that does not. An empty amount fits, as it has no digits to lose.
    const std::pair<const char*, bool> cases[] = {
        {"99999999", true}, {"100000000", false}, {"123456789", false}, {"7000", true}, {"", true},
    };
    for (const auto& [amount, fits] : cases)
        EXPECT_EQ(KisAmountFits(Q(amount)), fits) << amount;
    // What the limit keeps from happening: the field would carry 23,456,789.
    EXPECT_EQ(Amount8(Q("123456789")), Q("23456789"));
}

TEST(CardRequests, CardNumberIsKeptMasked)
{
    // The first six and last four digits stay, with six stars between them whatever the length, so
    // a 19-digit number also comes out 16 characters long. A track is cut at "=" before masking. A
    // number that arrives masked must pass unchanged, since masking it again must not hide or
    // reveal more.
    const std::pair<const char*, const char*> cases[] = {
        {"9410851234567890", "941085******7890"},
        {"9410851234567890=25121010000", "941085******7890"},
        {"4123456789012345678", "412345******5678"},
        {"941085******7890", "941085******7890"},
        {"****", "****"},
        {"", ""},
    };
    for (const auto& [network, kept] : cases)
        EXPECT_EQ(ResultCardNo(Q(network)), Q(kept)) << network;
}

TEST(CardRequests, EachNetworksAnswerReadIntoTheResult)
{
    // One expected row holds everything a reader may fill. The four networks deliver different
    // fields, so an empty text here states that the reader must leave that field blank.
    struct Expect {
        const char* issuer;
        const char* acqCode;
        const char* acqName;
        const char* cardNo;
        const char* expiry;
        int16_t inst;
        const char* apprNo;
        const char* apprDate;
        const char* merchant;
        const char* slip1;
        const char* slip2;
    };
    // Expectations rather than assertions are used, so one run shows each wrong field of a
    // network, labelled with the road. The approved amount must still be zero after reading: the
    // readers do not take it from the reply.
    const auto check = [](const CardAnswer& a, const Expect& e, const char* road) {
        const CardApprovalResultRec& r = a.result;
        EXPECT_EQ(r.IssuerName, Q(e.issuer)) << road;
        EXPECT_EQ(r.AcquirerCode, Q(e.acqCode)) << road;
        EXPECT_EQ(r.AcquirerName, Q(e.acqName)) << road;
        EXPECT_EQ(r.CardNo, Q(e.cardNo)) << road;
        EXPECT_EQ(r.CardExpiry, Q(e.expiry)) << road;
        EXPECT_EQ(r.Instalments, e.inst) << road;
        EXPECT_EQ(r.ApprovalNo, Q(e.apprNo)) << road;
        EXPECT_EQ(r.ApprovalDate, Q(e.apprDate)) << road;
        EXPECT_EQ(r.MerchantNo, Q(e.merchant)) << road;
        EXPECT_TRUE(r.ApprovedAmount.isZero()) << road;
        EXPECT_EQ(a.slipMessage1, Q(e.slip1)) << road;
        EXPECT_EQ(a.slipMessage2, Q(e.slip2)) << road;
    };

    // "A-12" comes out as "0012": only its digits remain, filled to four with zeros. The blanks
    // around names and messages go. The instalments come from the request's "03", and the expiry
    // is the fixed "0000", since this reader gets no card box.
    KisAnswer kis;
    kis.cardNo = Q(" 9410851234567890 ");
    kis.approvalNo = Q("30012345");
    kis.approvalDate = Q("210715");
    kis.acquirerCode = Q("A-12");
    kis.acquirerName = Q("비씨 ");
    kis.issuerName = Q("비씨카드");
    kis.merchantNo = Q("00951234");
    kis.message1 = Q(" 정상승인 ");
    kis.message2 = Q("감사");
    check(ReadKisApproval(kis, Q("03")),
          {"비씨카드", "0012", "비씨", "941085******7890", "0000", 3, "30012345", "210715", "00951234", "정상승인", "감사"},
          "KIS");

    // Here the instalments come from the reply's own RQ06, while the expiry comes from the card
    // box passed in, where "=2512" gives "2512". RS07 is cut to its first six characters, so
    // "21071510" becomes "210715". RS17 alone gives a slip message and the second one stays empty.
    KiccReplyRec k;
    k.RQ04 = Q("9410851234567890");
    k.RQ06 = Q("2");
    k.RS05 = Q("0100");
    k.RS07 = Q("21071510");
    k.RS09 = Q(" 30012345 ");
    k.RS12 = Q("비씨카드 ");
    k.RS13 = Q("00951234");
    k.RS14 = Q("비씨");
    k.RS17 = Q(" 감사합니다 ");
    check(ReadKiccApproval(k, Q("9410851234567890=25121010")),
          {"비씨카드", "0100", "비씨", "941085******7890", "2512", 2, "30012345", "210715", "00951234", "감사합니다", ""},
          "KICC");

    // SMARTRO sends code and name joined: the first four characters are the code and the rest is
    // the name, so "0206비씨" splits into "0206" and "비씨". Of the issuer only the name is kept. The
    // date keeps all eight digits, unlike the six of the other three networks.
    VcatReplyFieldsRec v;
    v[VcatReplyFieldsRec::CardNumber] = Q("9410851234567890");
    v[VcatReplyFieldsRec::ApprovalNumber] = Q("30012345");
    v[VcatReplyFieldsRec::SaleDate] = Q("20210715");
    v[VcatReplyFieldsRec::MerchantNumber] = Q("00951234");
    v[VcatReplyFieldsRec::IssuerCodeName] = Q("0100비씨카드");
    v[VcatReplyFieldsRec::AcquirerCodeName] = Q("0206비씨");
    v[VcatReplyFieldsRec::PrintMessage] = Q("감사합니다");
    check(ReadVcatApproval(v, Q("00")),
          {"비씨카드", "0206", "비씨", "941085******7890", "0000", 0, "30012345", "20210715", "00951234", "감사합니다", ""},
          "SMARTRO");

    // The acquirer code "1" is filled to "0001" and the date cut to six characters. The card
    // number becomes "****", not a mask of the box's sixteen zeros, which would read
    // 000000******0000. The box has no "=", so the expiry is empty. Field 17 is filled on purpose:
    // it must not turn up as a slip message.
    NiceReplyFieldsRec f;
    f[3] = Q("0000");
    f[7] = Q("5");
    f[8] = Q("30012345 ");
    f[9] = Q("210715103000");
    f[11] = Q("비씨카드");
    f[12] = Q("1");
    f[13] = Q("비씨");
    f[14] = Q("00951234");
    f[17] = Q("정상승인");
    check(ReadNiceApproval(f, Q("0000000000000000")),
          {"비씨카드", "0001", "비씨", "****", "", 5, "30012345", "210715", "00951234", "", ""}, "NICE");
}

TEST(CardRequests, RefusalTexts)
{
    // The reply code picks the reason in brackets. A code without a reason, such as 1234, leaves
    // the brackets out altogether. The two messages are trimmed and follow on lines of their own.
    const std::pair<const char*, const char*> kis[] = {
        {"8001", "* 승인을 다시 하세요 (잔액 부족) !\r\n한도초과\r\n문의"},
        {"7777", "* 승인을 다시 하세요 (IC카드 리딩 오류) !\r\n한도초과\r\n문의"},
        {"8888", "* 승인을 다시 하세요 (IC카드 리딩 대기시간 초과) !\r\n한도초과\r\n문의"},
        {"1234", "* 승인을 다시 하세요 !\r\n한도초과\r\n문의"},
    };
    for (const auto& [code, text] : kis)
        EXPECT_EQ(KisRefusalText(Q(code), Q(" 한도초과 "), Q("문의 ")), Q(text)) << code;
    EXPECT_EQ(KiccRefusalText(Q("거래정지카드")), Q("* 승인을 다시 하세요 !\r\n거래정지카드"));
    // The code is explained through the SMARTRO error list. A code missing from it, such as "05",
    // leaves the text after the dash empty, but the line and the network's message below it
    // remain.
    EXPECT_EQ(VcatRefusalText(Q("-3"), Q("거절")),
              Q("* 승인을 다시 하세요 !\r\nErrCode [ -3 ] - 승인 DATA 전문구성실패\r\n거절"));
    EXPECT_EQ(VcatRefusalText(Q("05"), Q("한도초과")), Q("* 승인을 다시 하세요 !\r\nErrCode [ 05 ] - \r\n한도초과"));
    // NICE puts its message straight after the code, so this text has two lines where SMARTRO's
    // has three.
    EXPECT_EQ(NiceRefusalText(Q("-1"), Q("알수없는오류(통신,전문)!")),
              Q("* 승인을 다시 하세요 !\r\nErrCode [ -1 ] - 알수없는오류(통신,전문)!"));
}

TEST(CardRequests, SignatureDecision)
{
    using W = SignWay;
    // The four inputs are whether the amount is over the limit, whether signing is off, the pad
    // setting and the blank-image setting. They are tested in that order of weight, because an
    // earlier one can make the later ones meaningless.
    struct Case {
        int16_t van;
        bool over;
        bool off;
        int16_t vanDan;
        int16_t sign0;
        SignWay way;
    };
    // For KIS and SMARTRO over the limit, vanDan 0 leaves signing to the component and any other
    // value tested takes the POS's pad. If signing is off, a blank image is made only with both
    // vanDan and sign0 set: KIS with 1 and 1 gives BlankImage, with 0 and 1 Skipped. KICC and NICE
    // ignore both settings.
    const Case cases[] = {
        // Within the limit no road takes a signature, whatever else is set.
        {kVanKis, false, false, 1, 1, W::NotWanted},   {kVanKicc, false, false, 0, 0, W::NotWanted},
        {kVanSmartro, false, true, 1, 0, W::NotWanted}, {kVanNice, false, false, 0, 0, W::NotWanted},
        // The network's own component.
        {kVanKis, true, false, 0, 0, W::Component},     {kVanSmartro, true, false, 0, 1, W::Component},
        {kVanKis, true, true, 0, 1, W::Skipped},        {kVanSmartro, true, true, 0, 0, W::Skipped},
        // The POS's own pad.
        {kVanKis, true, false, 1, 0, W::PadCapture},    {kVanSmartro, true, false, 2, 1, W::PadCapture},
        {kVanKis, true, true, 1, 0, W::Skipped},        {kVanKis, true, true, 1, 1, W::BlankImage},
        {kVanSmartro, true, true, 1, 1, W::BlankImage},
        // KICC and NICE never drive the pad.
        {kVanKicc, true, false, 1, 1, W::Component},    {kVanKicc, true, true, 1, 1, W::Skipped},
        {kVanNice, true, false, 1, 0, W::Component},    {kVanNice, true, true, 0, 1, W::Skipped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignWayFor(c.van, {c.over, c.off, c.vanDan, c.sign0}), c.way)
            << c.van << " over " << c.over << " off " << c.off << " dan " << c.vanDan << " sign0 " << c.sign0;

    // Result 1 means signed, and the second argument then has no effect. With result 2 that
    // argument decides between no signature and a blank image, as sign0 does above when signing is
    // off.
    EXPECT_EQ(AfterPadCapture(1, 0), PadOutcome::Signed);
    EXPECT_EQ(AfterPadCapture(1, 1), PadOutcome::Signed);
    EXPECT_EQ(AfterPadCapture(2, 0), PadOutcome::NoSignature);
    EXPECT_EQ(AfterPadCapture(2, 1), PadOutcome::BlankImage);
}

TEST(CardRequests, VcatReplyFieldsReadByKind)
{
    // The result lists field numbers in the order they are read, and the comparison covers that
    // order: 17, 3 and 18 come first, and the rest follow in rising order.
    const std::vector<int> approval = VcatReplyFieldsRead(Q("010101"));
    std::vector<int> expected = {17, 3, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24};
    // Fields 25 to 36 bring the list to 34. The cancellation kind below must give the same list.
    for (int n = 25; n <= 36; ++n)
        expected.push_back(n);
    EXPECT_EQ(approval, expected);
    EXPECT_EQ(VcatReplyFieldsRead(Q("210101")), expected);
    // A cash receipt leaves 21-24 and 40-45 as an earlier reply left them; a working key reads 40-45.
    const std::vector<int> cash = VcatReplyFieldsRead(Q("011102"));
    // Four fields fewer than an approval, 30 instead of 34. The next check shows that 21 is among
    // those dropped.
    EXPECT_EQ(cash.size(), expected.size() - 4);
    EXPECT_EQ(std::count(cash.begin(), cash.end(), 21), 0);
    // A working key reads 17, 3, 18 and 40-45, nothing more: the other fields keep the last reply's.
    EXPECT_EQ(VcatReplyFieldsRead(Q("5201")), (std::vector<int>{17, 3, 18, 40, 41, 42, 43, 44, 45}));
}

TEST(CardRequests, VcatReplyLogHasEveryFieldLabelledAndTheCardNumberMasked)
{
    // Only four fields are filled, so the log must also show that empty fields keep their line. A
    // reader of the log can then rely on line positions.
    VcatReplyFieldsRec v;
    v[VcatReplyFieldsRec::ReplyCode] = Q("00");
    v[VcatReplyFieldsRec::CardNumber] = Q("9410851234567890");
    v[VcatReplyFieldsRec::ApprovalNumber] = Q("30012345");
    v[VcatReplyFieldsRec::BonusPointsBefore] = Q("77");
    const QStringList lines = VcatReplyLogText(v).split(Q("\r\n"));
    ASSERT_EQ(lines.size(), 41);   // 40 fields and the empty rest after the last line end
    EXPECT_EQ(lines[0], Q("응답코드 : 00"));
    // The log must not hold the full card number, so the masking happens while the text is built,
    // even though the record still has all sixteen digits.
    EXPECT_EQ(lines[1], Q("카드번호 : 941085******7890"));
    // An empty field still writes its label, with nothing after the colon.
    EXPECT_EQ(lines[3], Q("가맹점 사업자 정보 : "));
    EXPECT_EQ(lines[13], Q("승인번호 : 30012345"));
    EXPECT_EQ(lines[18], Q("'단말기번호 : "));
    EXPECT_EQ(lines[39], Q("보너스 발생전점수 : 77"));
    EXPECT_TRUE(lines[40].isEmpty());
}

} // namespace

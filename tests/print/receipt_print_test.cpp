// The printed receipt, byte for byte: sales written by the sale writer (main database on either
// engine, or offline on the local file), reloaded and printed on a capture sink.
#include "print/receipt_fixture.h"
#include "support/failure_box.h"

namespace {

// Sales are written to the store, printed on a sink that keeps the bytes, and compared with
// receipts spelled out by hand. A test fills the sale records, adds goods lines and totals, writes
// the sale, then prints it directly with PrintReceiptTo or through Reprint with the slip number
// from the write. Fields special to a case are set between FillSale and Write, since a reprint
// shows what was stored. The sink, the message boxes and the sale records are shared within a
// test, so some tests clear them between two prints. Where the offline run prints less, the
// expected text branches on offline().
class ReceiptPrintTest : public ReceiptSlipTest {};

TEST_P(ReceiptPrintTest, CashSaleFromMemoryPrintsOneCopy)
{
    FillSale();
    // Goods 101 normally cost 1,000, so a price of 900 prints as Dc10% and puts the normal price
    // on the name line. The name field drops from 35 to 18 columns to make room, which keeps the
    // line at 40.
    Line(1, 101, 2, 900, 1800);
    Line(2, 102, 1, 1200, 1200, 1);
    // The taxable 1,800 splits into 1,636 and 164 tax, the exempt 1,200 brings the total to 3,000,
    // and 5,000 received leaves 2,000 change.
    Totals(3000, 1636, 164, 1200, 5000, 2000);
    // The expected text has this number built in twice, as 000001 in the heading and after the
    // date 210715 in the footer number, so a different one must end the test here.
    ASSERT_EQ(Write(), 1);

    // The records are still filled from the write, and the job is a sale rather than a reprint, so
    // the heading is expected without the reprint banner.
    ASSERT_EQ(PrintReceiptTo(sink, QStringLiteral("20210715"), 1, kReceiptSale, 0), ReceiptOutcome::Printed);
    const QString expected =
        Text(Heading({}, "000001")
             << S("  1: ") + P("사과", 18) + S("[정상단가]  1,000")
             << S("8801234567890    2     900Dc10%    1,800")
             << S("  2*@") + P("우유[1L]", 35)
             << S("102              1     1,200       1,200")
             << D
             << S("[공급가    1636세액     164면세    1200]")
             << S("{W}총액:{N}       3{W}      3,000{N}")
             << S("받은금액:") + R("5,000", 31)
             << S("거 스 름:") + R("2,000", 31)
             << D
             << Footer(false, "21071500000112"))
        + kPaperEnd;
    // Comparing by lines makes a difference easy to find; the raw comparison after it settles what
    // the printer really receives.
    EXPECT_EQ(Readable(sink.bytes), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
    EXPECT_EQ(sink.opens, 1);
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(GdsCodeRec.GcdName, S("우유"));   // the last line's goods stay
}

// The goods row the receipt leaves in GdsCodeRec keeps its bonus-points mark only while the store
// has bonus points switched on, whichever line read the switch.
TEST_P(ReceiptPrintTest, TheLastGoodsRowKeepsItsBonusMarkOnlyWithBonusPointsOn)
{
    InsertRow(MainConn, QStringLiteral("GdsCode"),
              {{QStringLiteral("GcdKey"), 104}, {QStringLiteral("GcdNo"), 104}, {QStringLiteral("GcdName"), S("배")},
               {QStringLiteral("GcdSss5"), 5}});
    FillSale();
    Line(1, 101, 1, 1000, 1000);
    // Goods 104 have to be on the last line, because that row is the one left in GdsCodeRec for
    // the checks below.
    Line(2, 104, 1, 500, 500);
    Totals(1500, 1364, 136, 0, 1500, 0);
    const int32_t no = Write();
    // The stored mark is 5 in both rounds. With the switch off first, getting 5 back in the second
    // round shows that the row is read again and does not stay at 0.
    for (const int on : {0, 1}) {
        SetRegInt(QStringLiteral("PosGdsBnsPoint"), on);
        Reprint(no);
        EXPECT_EQ(GdsCodeRec.GcdName, S("배"));
        EXPECT_EQ(GdsCodeRec.GcdSss5, on == 1 ? 5 : 0) << on;
    }
}

TEST_P(ReceiptPrintTest, CardSalePrintsTwoCopiesWithTheCardNumberMaskedOnBoth)
{
    PosSettings.giSetVan = 2;
    FillSale();
    PanChitRec.PctCstKey = Currency::fromInt(55);
    PanChitRec.PctCard = Currency::fromInt(3000);
    PanChitRec.PctCardNo = QStringLiteral("9410123456781234");
    // The second copy depends on this number: in the copy rules a card amount with an empty
    // approval number gives one pass.
    PanChitRec.PctCmitNo = QStringLiteral("30012345");
    PanChitRec.PctCmitDate = QStringLiteral("20210715");
    PanChitRec.PctGamyNo = QStringLiteral("987654321");
    PanChitRec.PctCdComName = S("젤다카드");
    PanChitRec.PctCdGubun = QStringLiteral("00");
    PanListRec.PclSss2 = 1;
    // The 30 added and the 530 held after the sale appear in the customer block, which is on the
    // second copy and not on the first.
    PanListRec.PclGum01 = Currency::fromInt(30);
    PanListRec.PclGum03 = Currency::fromInt(530);
    Line(1, 101, 3, 1000, 3000);
    Totals(3000, 2727, 273, 0, 3000, 0);
    // The card pays the whole 3,000, so the cash amount is cleared, and this comes after Totals so
    // that it has the last word. The received line still prints 3,000.
    PanChitRec.PctMoney = Currency();
    const int32_t no = Write();

    // Both copies share this part. A zero prints in two ways here: as the digit 0 in the tax line,
    // but as 31 blanks for the change.
    const QStringList body = QStringList()
        << S("  1: ") + P("사과", 35) << S("8801234567890    3     1,000       3,000") << D
        << S("[공급가    2727세액     273면세       0]") << S("{W}총액:{N}       3{W}      3,000{N}")
        << S("받은금액:") + R("3,000", 31) << S("거 스 름:") + QString(31, u' ') << D;
    // Between the two copies the card block differs in the masked number alone, so that is its one
    // parameter.
    auto cardLines = [](const char* cardNo) {
        return QStringList() << S("밴 사  제 출 : ") + R("KFTC", 25) << S("승 인  카 드 : ") + R("젤다카드", 25)
                             << S("카 드  번 호 : ") + R(cardNo, 25) << S("일 부  입 금 : ") + QString(25, u' ')
                             << S("카 드  매 출 : ") + R("3,000", 25) << S("거 래  구 분 : ") + R("일시불", 25)
                             << S("승 인  번 호 : ") + R("30012345", 25) << S("승 인  일 자 : ") + R("20210715", 25)
                             << S("가맹점 번 호 : ") + R("987654321", 25) << D;
    };
    const QStringList heading = Heading({S("[재 발 행 영 수 증]"), S("[카드판매]")}, "000001");
    // The first copy hides the middle six digits of the card number and carries the signature
    // lines, without the customer block.
    const QString first = Text(QStringList(heading) << body << cardLines("941012******1234")
                               << S("서        명 : ") << S("{W}        서명완료") << S("{N}") << QString()
                               << Footer(true, "21071500000112"))
                          + kPaperEnd;
    // The second copy hides the last four digits instead and has the customer block where the
    // other has the signature. The two masks together would reveal the number, so they must not
    // end up on one copy.
    const QString second = Text(QStringList(heading) << body
                                << S("고객 바코드 : [    55]     2000000000055") << S("고 객 성 명 : ") + R("이고객", 26)
                                << S("추 가  금 액 : ") + R("30", 25) << S("판매 금액(+) : ") + R("(30)", 25)
                                << S("현 재  금 액 : ") + R("530", 25) << S("*.누적금액,누적점수는 발행일시 기준임") << D
                                << cardLines("941012345678****") << Footer(true, "21071500000112"))
                           + kPaperEnd;
    EXPECT_EQ(Reprint(no), Lines(first + second));
    EXPECT_EQ(sink.bytes, Encode(first + second));
    // Searching the raw bytes covers both copies at once, wherever in the layout a full number
    // might turn up.
    EXPECT_FALSE(sink.bytes.contains("9410123456781234"));
}

TEST_P(ReceiptPrintTest, ReturnInTheOneLineLayoutCutsTheNameByBytes)
{
    // This switch selects the layout with name, quantity, price and amount on one line, without
    // the goods barcode.
    SetRegInt(QStringLiteral("PosPrnFreeze"), 1);
    FillSale();
    // The quantity and the amount are negative while the unit price stays positive, and the three
    // print that way.
    Line(1, 103, -1, 500, -500);
    Totals(-500, -455, -45, 0, -500, 0);
    const int32_t no = Write();

    // 20 bytes of "A가나다라마바사아자차...": the tenth Hangul syllable is cut in half.
    const QString expected =
        Text(Heading({S("[재 발 행 영 수 증]")}, "000001")
             << S("A가나다라마바사아자   -1     500    -500") << D
             << S("[공급가    -455세액     -45면세       0]") << S("{W}총액:{N}      -1{W}       -500{N}")
             << S("받은금액:") + R("-500", 31) << S("거 스 름:") + QString(31, u' ') << D
             << Footer(true, "21071500000115", false))
        + kPaperEnd;
    EXPECT_EQ(Reprint(no), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
}

TEST_P(ReceiptPrintTest, PointsSlipBeforeTheReceiptWithTheAmountAccount)
{
    // The first element fixes the list type as a pair of const char* and int, which lets the later
    // ones be bare braces. The rates read: 10,000 of amount, or 100 points, are worth 1,000 in
    // money.
    for (const auto& [key, value] : {std::pair{"PosBnsMnySel", 1}, {"PosBnsGum", 10000}, {"PosBnsJumsu", 100}, {"PosBnsMoney", 1000}})
        SetRegInt(QLatin1String(key), value);
    FillSale();
    PanChitRec.PctCstKey = Currency::fromInt(55);
    // The balance before the sale is not stored; it is worked back from these two as 12,000 - 45 =
    // 11,955.
    PanListRec.PclGum01 = Currency::fromInt(45);
    PanListRec.PclGum03 = Currency::fromInt(12000);
    // This is money, turned into the amount account by the rates above: 500 / 1,000 * 10,000 =
    // 5,000 spent. The sale line adds it back to the net gain, 45 + 5,000 = 5,045.
    PanListRec.PclGum05 = Currency::fromInt(500);
    Line(1, 102, 1, 1200, 1200, 1);
    Totals(1200, 0, 0, 1200, 1200, 0);
    const int32_t no = Write();

    QStringList slip;
    slip << S("{W}[고객점수 사용내역]") << S("젤다마트") << S("{N}Date: 2021.07.15        Tel: 02-123-4567")
         << S("Time:10:30:00") << P("서울 중구 1", 40) << S("123-45-67890        ") + P("홍길동", 20)
         << P("소매", 20) + P("잡화", 14) + S("000001")
         << S("고 객 바코드 : [    55]    2000000000055") << S("고 객  성 명 : ") + R("이고객", 25)
         << S("이 전  금 액 : ") + R("11,955", 25) << S("추 가  금 액 : ") + R("45", 25)
         << S("사용 금액(-) : ") + R("(5,000)", 25) << S("판매 금액(+) : ") + R("(5,045)", 25)
         << S("현 재  금 액 : ") + R("12,000", 25);
    // Full units alone count towards usable money: 12,000 holds one whole 10,000, which gives
    // 1,000 and not 1,200.
    if (!offline())   // usable money only online
        slip << S("사용가능금액 : ") + R("1,000", 25);
    slip << S("서        명 : ") << QString() << QString() << S("계 산 원:00003-01007(") + P("김계산", 18) + u')' << D;
    // The points slip is a paper of its own, ended before the receipt begins. It also shows the
    // earlier balance and the usable money, which the receipt's customer block leaves out.
    const QString expected =
        Text(slip) + kPaperEnd
        + Text(Heading({S("[재 발 행 영 수 증]")}, "000001")
               << S("  1*@") + P("우유[1L]", 35) << S("102              1     1,200       1,200") << D
               << S("[공급가       0세액       0면세    1200]") << S("{W}총액:{N}       1{W}      1,200{N}")
               << S("받은금액:") + R("1,200", 31) << S("거 스 름:") + QString(31, u' ') << D
               << S("고객 바코드 : [    55]     2000000000055") << S("고 객 성 명 : ") + R("이고객", 26)
               << S("추 가  금 액 : ") + R("45", 25) << S("사용 금액(-) : ") + R("(5,000)", 25)
               << S("판매 금액(+) : ") + R("(5,045)", 25) << S("현 재  금 액 : ") + R("12,000", 25)
               << S("*.누적금액,누적점수는 발행일시 기준임") << D << Footer(true, "21071500000110"))
        + kPaperEnd;
    EXPECT_EQ(Reprint(no), Lines(expected));
    EXPECT_EQ(sink.bytes, Encode(expected));
}

TEST_P(ReceiptPrintTest, PointsAccountLinesOnTheSlip)
{
    for (const auto& [key, value] : {std::pair{"PosBnsMnySel", 1}, {"PosBnsGum", 10000}, {"PosBnsJumsu", 100},
                                     {"PosBnsMoney", 1000}, {"PosCstPanPrt", 1}, {"PosGdsBnsPoint", 1}})
        SetRegInt(QLatin1String(key), value);
    FillSale();
    PanChitRec.PctCstKey = Currency::fromInt(55);
    PanListRow& l = PanListRec;
    // The points account is kept in PclGum02 and PclGum04, beside the amount account in PclGum01
    // and PclGum03. The earlier balance is again the difference, 812 - 12 = 800.
    l.PclGum02 = Currency::fromInt(12);
    l.PclGum04 = Currency::fromInt(812);
    l.PclGum05 = Currency::fromInt(500);
    l.PclGum06 = Currency::fromInt(60);
    l.PclGum07 = Currency::fromInt(3);
    l.PclGum08 = Currency::fromInt(2);
    l.PclGum09 = Currency::fromInt(4);
    l.PclGum10 = Currency::fromInt(1);
    Line(1, 102, 1, 1200, 1200, 1);
    Totals(1200, 0, 0, 1200, 1200, 0);
    const int32_t no = Write();

    const std::vector<std::string> printed = Reprint(no);
    // The blanks in this label differ from those in the receipt's customer block, so the search
    // can only stop on the slip.
    const auto from = std::find(printed.begin(), printed.end(), (S("고 객  성 명 : ") + R("이고객", 25)).toStdString());
    ASSERT_NE(from, printed.end());
    QStringList account;
    // The 500 spent are 500 / 1,000 * 100 = 50 points. The sale line is what remains of the 12
    // added after goods 4, change 3, surcharge 2 and extra 1, plus the points spent: 2 + 50 = 52.
    account << S("이 전  점 수 : ") + R("800", 25) << S("추 가  점 수 : ") + R("12", 25)
            << S("사용 점수(-) : ") + R("\\500 (50)", 25) << S("판매 점수(+) : ") + R("(52)", 25)
            << S("상품 점수(+) : ") + R("(4)", 25) << S("잔돈 점수(+) : ") + R("\\60 (3)", 25)
            << S("판매 할증(+) : ") + R("(2)", 25) << S("추가 점수(+) : ") + R("(1)", 25)
            << S("현 재  점 수 : ") + R("812", 25);
    if (!offline())
        account << S("사용가능금액 : ") + R("8,000", 25);
    account << S("서        명 : ");
    EXPECT_EQ(std::vector<std::string>(from + 1, from + 1 + account.size()), Lines(account.join(QStringLiteral("\r\n"))));
    EXPECT_TRUE(sink.bytes.contains(QByteArray("\\500 (50)")));   // the won sign is the byte 5C
}

TEST_P(ReceiptPrintTest, PartnerCreditSaleWithGiftCertificatesPrintsTwoCopiesWithTheBalance)
{
    FillSale();
    PanChitRec.PctTrsKey = Currency::fromInt(5);
    // The sale of 5,000 is settled by 3,000 credit, 1,000 cash and these 1,000 in certificates, so
    // the received line has to show 2,000.
    PanListRec.PclJaSangPum = Currency::fromInt(1000);
    Line(1, 101, 5, 1000, 5000);
    Totals(5000, 4545, 455, 0, 5000, 0);
    PanChitRec.PctOiSang = Currency::fromInt(3000);
    PanChitRec.PctMoney = Currency::fromInt(1000);   // the writer adds the certificates
    const QString month = QStringLiteral("2107");
    // The day and month columns are cut from the date text, but the year is fixed at 2021 and the
    // table at month 2107. A row dated in June therefore still lands in the July table, which the
    // second call relies on.
    auto ledger = [&](const char* date, int misu, int miji) {
        const QString d = S(date);
        InsertRow(MainConn, QStringLiteral("TrsMast") + month, QStringLiteral("TrsMast"),
                  {{QStringLiteral("TmsYear"), 2021}, {QStringLiteral("TmsMon"), d.mid(4, 2).toInt()},
                   {QStringLiteral("TmsDay"), d.mid(6, 2).toInt()}, {QStringLiteral("TmsTrsKey"), 5},
                   {QStringLiteral("TmsDate"), S(date)}, {QStringLiteral("TmsMcMisu"), misu}, {QStringLiteral("TmsMiMiji"), miji}});
    };
    ledger("20210701", 50000, 10000);
    ledger("20210630", 99999, 0);   // another month's row: outside the balance
    // Earlier slips of the same partner, stored as already sent so that the balance counts them.
    auto slip = [&](int no, const char* date, int credit, int collected, int kind) {
        InsertRow(MainConn, QStringLiteral("PanChit") + month, QStringLiteral("PanChit"),
                  {{QStringLiteral("PctDate"), S(date)}, {QStringLiteral("PctChtNo"), no}, {QStringLiteral("PctTrsKey"), 5},
                   {QStringLiteral("PctOiSang"), credit}, {QStringLiteral("PctRGum"), collected},
                   {QStringLiteral("PctJunsong"), 1}, {QStringLiteral("PctSss2"), kind}});
    };
    slip(20001, "20210710", 7000, 0, 0);
    // Money collected, not a sale: it shows up in the running total of payments and not in the
    // earlier balance.
    slip(30001, "20210712", 0, 2000, 9);
    const int32_t no = Write();
    ASSERT_EQ(no, 20001);   // the first credit sale of the day
    // The balance counts sent slips: offline the write leaves the sale unsent on the terminal's
    // file; reprinted once it is sent, it reads as online.
    MainConn.execute(QStringLiteral("UPDATE PanChit2107 SET PctJunsong=1 WHERE PctDate='20210715' AND PctChtNo=?"), {no});

    QStringList lines = Heading({S("[재 발 행 영 수 증]")}, "020001");
    // "[외상판매]" runs into the date line on the printed receipt.
    const qsizetype date = lines.indexOf(S("Date: 2021.07.15        Tel: 02-123-4567"));
    // indexOf gives -1 when the date line is not found, which must not be used as an index below.
    ASSERT_GE(date, 0);
    lines[date].prepend(S("[외상판매]"));
    // The earlier balance is 50,000 - 10,000 + 7,000 = 47,000. The new credit of 3,000 raises it
    // and the 2,000 collected on the 12th lower it, which leaves 48,000.
    lines << S("  1: ") + P("사과", 35) << S("8801234567890    5     1,000       5,000") << D
          << S("[공급가    4545세액     455면세       0]") << S("{W}총액:{N}       5{W}      5,000{N}")
          << S("받은금액:") + R("2,000", 31) << S("외상금액:") + R("3,000", 31) << S("거 스 름:") + QString(31, u' ') << D
          << S("[ 상품권 판매내역 ]") << S("자사상품권: ") + R("1,000", 28) << D
          << S("거 래 처  No : ") + R("1234", 25) << S("거 래 처  명 : ") + R("대박상회", 25)
          << S("이 전  미 수 : ") + R("47,000", 25) << S("판 매  금 액 : ") + R("5,000", 25)
          << S("입 금  금 액 : ") + R("2,000", 25) << S("외 상  금 액 : ") + R("3,000", 25)
          << S("입 금  누 계 : ") + R("2,000", 25) << S("현 재  미 수 : ") + R("48,000", 25) << D
          << Footer(true, "21071502000120");
    // With neither a card nor a customer on the sale, nothing tells the two passes apart, so the
    // same text is expected twice.
    const QString one = Text(lines) + kPaperEnd;
    EXPECT_EQ(Reprint(no), Lines(one + one));
    EXPECT_EQ(sink.bytes, Encode(one + one));
}

TEST_P(ReceiptPrintTest, PartnerWithoutLedgerRowsAndTheBalanceSwitch)
{
    struct Case { const char* misuNotPrn; bool balance; };
    // Of these three settings, 1 alone turns the balance off; an empty value and 2 both leave it
    // on.
    for (const Case c : {Case{"", true}, Case{"2", true}, Case{"1", false}}) {
        SaveSetting(QStringLiteral("giSetMisuNotPrn"), S(c.misuNotPrn));
        FillSale();
        PanChitRec.PctTrsKey = Currency::fromInt(6);
        Line(1, 101, 1, 1000, 1000);
        Totals(1000, 909, 91, 0, 1000, 0);
        const int32_t no = Write();
        // The sink still holds the previous case's receipt, and the search below must not find its
        // lines.
        sink.bytes.clear();
        const std::vector<std::string> printed = Reprint(no);
        const auto at = std::find(printed.begin(), printed.end(), (S("거 래 처  No : ") + R("1235", 25)).toStdString());
        ASSERT_NE(at, printed.end()) << c.misuNotPrn;
        QStringList block{S("거 래 처  명 : ") + R("새상회", 25)};
        // Partner 6 has no earlier balance and no credit, so those lines are left out instead of
        // printing as zero. With the switch off the closing rule goes too.
        if (c.balance)
            block << S("판 매  금 액 : ") + R("1,000", 25) << S("입 금  금 액 : ") + R("1,000", 25) << D;
        // The footer's first line is part of the comparison to prove that nothing else stands
        // between it and the partner block.
        block << S("상품명 앞 *표시는 면세제품임.");
        EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + block.size()), Lines(block.join(QStringLiteral("\r\n"))))
            << c.misuNotPrn;
    }
}

TEST_P(ReceiptPrintTest, AMissingSlipPrintsNothing)
{
    // A badly formed or empty date has to end the same way as an unknown number, as a missing slip
    // and not as an error.
    for (const char* date : {"20210715", "2021-7-15", ""}) {
        EXPECT_EQ(PrintReceiptTo(sink, S(date), 999, kReceiptReprint, 1), ReceiptOutcome::NoSlip) << date;
    }
    // The slip is looked up before the port is opened, so a missing one never touches the printer.
    EXPECT_EQ(sink.opens, 0);
    EXPECT_TRUE(sink.bytes.isEmpty());
    EXPECT_TRUE(services.msg.boxes.empty());
}

TEST_P(ReceiptPrintTest, AFailureMidCopyClosesThePortAndSaysSo)
{
    FillSale();
    PanChitRec.PctCard = Currency::fromInt(1000);
    PanChitRec.PctCardNo = QStringLiteral("9410123456781234");
    // Card number and approval number make this a sale with two copies, which gives the check on a
    // single write its meaning.
    PanChitRec.PctCmitNo = QStringLiteral("1");
    Line(1, 101, 1, 1000, 1000);
    Totals(1000, 909, 91, 0, 1000, 0);
    const int32_t no = Write();
    // With the records emptied, the print has to load the sale from the store.
    ClearSaleRecords();
    sink.failAtWrite = 1;   // the first copy's write

    // A failure after the port is open is reported as an outcome and a message box, not thrown.
    EXPECT_EQ(PrintReceiptTo(sink, QStringLiteral("20210715"), no, kReceiptReprint, 1), ReceiptOutcome::Failed);
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(sink.writes, 1);   // nothing after the failed write, no second copy
    EXPECT_FALSE(sink.bytes.contains(ReceiptPrinterCommands::Cut));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].style, 80);
    ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), S("Device unavailable (capture: write refused)"), S("프린트실패(Print_Velda)"));

    // A port that cannot be opened reaches the caller, with no message.
    sink.failAtWrite = 0;
    sink.failOpen = true;
    EXPECT_THROW(PrintReceiptTo(sink, QStringLiteral("20210715"), no, kReceiptReprint, 1), PosError);
    // The one box is still the one from the failed write above; the refused open added none.
    EXPECT_EQ(services.msg.boxes.size(), 1u);
}

// A database failure while a copy is composed, at each goods line in turn: the lines composed
// before it are printed as they stand, the cut is not, the port is closed and the failure is shown.
TEST_P(ReceiptPrintTest, ADatabaseFailureMidCopyPrintsTheLinesComposedBeforeIt)
{
    FillSale();
    Line(1, 101, 2, 900, 1800);
    Line(2, 102, 1, 1200, 1200, 1);
    Line(3, 103, 1, 500, 500);
    Totals(3500, 2091, 209, 1200, 3500, 0);
    const int32_t no = Write();
    // An undisturbed print first, as the reference that the broken ones are cut from.
    ASSERT_EQ(PrintReceiptTo(sink, QStringLiteral("20210715"), no, kReceiptReprint, 1), ReceiptOutcome::Printed);
    const QByteArray whole = sink.bytes;

    for (int failAt = 1; failAt <= 3; ++failAt) {
        sink.bytes.clear();
        services.msg.boxes.clear();
        int goodsReads = 0;
        SetStatementHook([&](const QString& sql) {
            if (sql.contains(QStringLiteral("From GdsCode Where GcdKey=?")) && ++goodsReads == failAt)
                throw PosError(-1, QStringLiteral("server closed the connection"), PosError::ConnectionLost);
        });
        EXPECT_EQ(PrintReceiptTo(sink, QStringLiteral("20210715"), no, kReceiptReprint, 1), ReceiptOutcome::Failed)
            << failAt;
        // The hook holds references to variables of this round, so it must be gone before they
        // are.
        SetStatementHook({});
        EXPECT_FALSE(sink.isOpen()) << failAt;
        // Everything up to the failing goods line, which starts what is missing.
        EXPECT_TRUE(sink.bytes.endsWith(kPrinterLineEnd)) << failAt;
        EXPECT_TRUE(whole.startsWith(sink.bytes)) << failAt;
        EXPECT_TRUE(whole.mid(sink.bytes.size()).startsWith("  " + QByteArray::number(failAt))) << failAt;
        EXPECT_FALSE(sink.bytes.contains(ReceiptPrinterCommands::Cut)) << failAt;
        ASSERT_EQ(services.msg.boxes.size(), 1u) << failAt;
        ExpectFailureBox(services.msg.boxes[0], FailureLog().text(), S("server closed the connection"), S("프린트실패(Print_Velda)"));
    }
}

TEST_P(ReceiptPrintTest, APointsUnitOfZeroStillPrintsWithoutTheSpentAmountLine)
{
    // PosBnsMoney divides when spent money is converted to the account, so 0 leaves no valid rate.
    for (const auto& [key, value] : {std::pair{"PosBnsGum", 10000}, {"PosBnsJumsu", 100}, {"PosBnsMoney", 0}})
        SetRegInt(QLatin1String(key), value);
    FillSale();
    PanChitRec.PctCstKey = Currency::fromInt(55);
    PanListRec.PclGum01 = Currency::fromInt(45);
    PanListRec.PclGum03 = Currency::fromInt(12000);
    PanListRec.PclGum05 = Currency::fromInt(500);
    Line(1, 101, 1, 1000, 1000);
    Totals(1000, 909, 91, 0, 1000, 0);
    const int32_t no = Write();

    const std::vector<std::string> printed = Reprint(no);   // no failure message
    // The spent part counts as 0 here, which leaves 45 + 0, where a unit of 1,000 would give
    // 5,045.
    const std::string sold = (S("판매 금액(+) : ") + R("(45)", 25)).toStdString();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), sold), 2);   // on the slip and the receipt
    EXPECT_FALSE(FromCp949(sink.bytes).contains(S("사용 금액(-)")));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), (S("현 재  금 액 : ") + R("12,000", 25)).toStdString()), 2);
}

// The TEST_P bodies above run once the suite is instantiated with its parameters, so this has to
// name the fixture they use.
ZEVPOS_WRITER_TEST(ReceiptPrintTest);

} // namespace

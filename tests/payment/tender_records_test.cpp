// The tender amounts into the sale records: the header's amounts and card data (cut by code page
// 949 bytes), the tender list, and the card and cash shares of the goods lines.
#include "payment/tender_records.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "support/scripted_services.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TenderEntry Entry()
{
    TenderEntry e;
    e.ChtNoText = QStringLiteral("1,234");
    e.Received = N(12000);
    e.Change = N(1650);
    e.Cash = N(5000);
    e.Card = N(7000);
    e.CompanyUse = N(-10);
    e.Credit = N(20);
    e.OwnGift = N(1237);
    e.OtherGift = N(40);
    e.Customer = N(300);
    return e;
}

TEST(TenderRecords, SaleHeaderTakesTheAmountsAndTheCardResultCutByBytes)
{
    platform::ScriptedServices services;
    CardApprovalResult.AcquirerCode = QStringLiteral("0100");
    // One byte, then six whole "비씨카드" (48 bytes): the 50th byte halves the next "비".
    CardApprovalResult.AcquirerName = QStringLiteral("X") + QStringLiteral("비씨카드").repeated(7);
    CardApprovalResult.CardNo = QStringLiteral("940915******1234");
    CardApprovalResult.CardExpiry = QStringLiteral("2512");
    CardApprovalResult.Instalments = 3;
    CardApprovalResult.ApprovalNo = QStringLiteral("30012345");
    CardApprovalResult.ApprovalDate = QStringLiteral("210715");
    CardApprovalResult.MerchantNo = QStringLiteral("12345678901234가맹");   // the 15th byte halves "가"
    TenderToSale(Entry());

    const PanChitRow& c = PanChitRec;
    EXPECT_EQ(c.PctChtNo, 1234);
    EXPECT_EQ(c.PctRGum, N(12000));
    EXPECT_EQ(c.PctCGum, N(1650));
    EXPECT_EQ(c.PctMoney, N(5000));
    EXPECT_EQ(c.PctCard, N(7000));
    EXPECT_EQ(c.PctCSobi, N(-10));
    EXPECT_EQ(c.PctOiSang, N(20));
    EXPECT_EQ(c.PctCdComNo, QStringLiteral("0100"));
    EXPECT_EQ(c.PctCdComName, QStringLiteral("X") + QStringLiteral("비씨카드").repeated(6));
    EXPECT_EQ(c.PctCardNo, QStringLiteral("940915******1234"));
    EXPECT_EQ(c.PctCardDate, QStringLiteral("2512"));
    EXPECT_EQ(c.PctCdGubun, QStringLiteral("03"));
    EXPECT_EQ(c.PctCmitNo, QStringLiteral("30012345"));
    EXPECT_EQ(c.PctCmitDate, QStringLiteral("210715"));
    EXPECT_EQ(c.PctGamyNo, QStringLiteral("12345678901234"));
    EXPECT_EQ(c.PctWrtdate, QStringLiteral("20210715"));
    EXPECT_EQ(c.PctWrttime, QStringLiteral("103000"));

    CardApprovalResult.Instalments = 12;
    TenderToSale(Entry());
    EXPECT_EQ(PanChitRec.PctCdGubun, QStringLiteral("12"));

    // No card: the empty values of a cleared result.
    ClearCardResult();
    TenderToSale(Entry());
    EXPECT_EQ(PanChitRec.PctCdGubun, QStringLiteral("00"));
    EXPECT_TRUE(PanChitRec.PctCardNo.isEmpty());
    EXPECT_TRUE(PanChitRec.PctCdComName.isEmpty());
}

TEST(TenderRecords, TenderListKeepsOwnGiftCertificatesAsPointsOnlyForTheService)
{
    TenderEntry e = Entry();
    TenderToSaleExtra(e);
    EXPECT_EQ(PanListRec.PclChtNo, 1234);
    EXPECT_EQ(PanListRec.PclJaSangPum, N(1237));
    EXPECT_EQ(PanListRec.PclTaSangPum, N(40));
    EXPECT_EQ(PanListRec.PclGum05, N(300));
    EXPECT_EQ(PanListRec.PclSss1, 0);
    e.OneMoaAsGiftCert = 1;
    TenderToSaleExtra(e);
    EXPECT_EQ(PanListRec.PclSss1, 1237);
}

TEST(TenderRecords, SpreadTendersSharesEachUsedLineByTheCardPart)
{
    struct Line { std::size_t n; long long key; const char* su; const char* gum; };
    struct Case {
        long long total;
        long long card;
        std::vector<Line> lines;
        // Per used line: cash and card quantity, cash and card amount.
        std::vector<std::array<const char*, 4>> want;
    };
    const std::vector<Case> cases = {
        // 3,333 of 10,000 on card: r = 0.33, c = 0.67.
        {10000, 3333, {{1, 11, "3", "10000"}, {3, 12, "1", "333"}},
         {{"2.01", "0.99", "6700", "3300"}, {"0.67", "0.33", "223.11", "109.89"}}},
        // Wholly by card: nothing in the cash shares.
        {10000, 10000, {{1, 11, "2", "10000"}}, {{"0", "2", "0", "10000"}}},
        // No card.
        {10000, 0, {{1, 11, "2", "10000"}}, {{"2", "0", "10000", "0"}}},
        // A return: the ratio is positive, the shares take the line's sign.
        {-10000, -3333, {{1, 11, "-3", "-10000"}}, {{"-2.01", "-0.99", "-6700", "-3300"}}},
    };
    for (const Case& c : cases) {
        ClearPanGodsRec();
        // An empty slot between used lines keeps what it holds.
        PanGodsRec.PcgSu[2] = N(9);
        PanGodsRec.PcgMoneysu[2] = N(77);
        for (const Line& l : c.lines) {
            PanGodsRec.PcgGdsKey[l.n] = N(l.key);
            PanGodsRec.PcgSu[l.n] = C(l.su);
            PanGodsRec.PcgGum[l.n] = C(l.gum);
        }
        PanChitRec.PctHab = N(c.total);
        PanChitRec.PctCard = N(c.card);
        SpreadTenders(QStringLiteral("57"));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::size_t n = c.lines[i].n;
            const auto& w = c.want[i];
            EXPECT_EQ(PanGodsRec.PcgChtNo[n], 57);
            EXPECT_EQ(PanGodsRec.PcgMoneysu[n], C(w[0])) << c.card << " line " << n;
            EXPECT_EQ(PanGodsRec.PcgCardsu[n], C(w[1])) << c.card << " line " << n;
            EXPECT_EQ(PanGodsRec.PcgMoneygum[n], C(w[2])) << c.card << " line " << n;
            EXPECT_EQ(PanGodsRec.PcgCardgum[n], C(w[3])) << c.card << " line " << n;
        }
        EXPECT_EQ(PanGodsRec.PcgMoneysu[2], N(77));
        EXPECT_EQ(PanGodsRec.PcgChtNo[2], 0);
    }
}

} // namespace

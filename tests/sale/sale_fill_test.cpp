// The records a sale is written from: the sale records before payment with their points figures,
// and the held and delivery records with their audit row and grid-row texts.
#include "sale_db_fixture.h"

#include "core/session.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/sale_fill.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "support/table_rows.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

Currency Won(int64_t v) { return Currency::fromInt(v); }

TEST(PointsByRate, RoundsHalfAPointUpAndNeverFails)
{
    const struct {
        int16_t rate;
        Currency amount;
        int32_t points;
    } cases[] = {
        {-3, Won(1250), 38},   // 37.5 + 0.5
        {-3, Won(1150), 35},   // 34.5 + 0.5 = 35.0
        {-3, Won(1149), 34},
        {3, Won(1000), 30},    // the sign of the rate does not matter
        {-5, Won(-1000), -50}, // -50 + 0.5 rounds down
        {-10, Won(0), 0},
        {-100, Currency::max(), 0},   // overflow gives 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointsByRate(c.rate, c.amount), c.points) << c.rate << " " << c.amount.toString().toStdString();
}

class SaleFillTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Goods 101 plain, 102 own points 5 per unit, 103 a rate of 3 %, 104 missing.
        const struct {
            int key;
            int sss5;
        } goods[] = {{101, 0}, {102, 5}, {103, -3}};
        for (const auto& g : goods)
            testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                                {{QStringLiteral("GcdKey"), g.key}, {QStringLiteral("GcdNo"), g.key},
                                 {QStringLiteral("GcdDanga"), 600 + g.key}, {QStringLiteral("GcdDanga2"), 700 + g.key},
                                 {QStringLiteral("GcdMech"), 900 + g.key}, {QStringLiteral("GcdMech2"), 800 + g.key},
                                 {QStringLiteral("GcdSss5"), g.sss5}});
        frmMain& w = screen();
        w.txtPosNo->setText(QStringLiteral("3"));
        w.lblHabGum->setText(QStringLiteral("7,450"));
        w.lblKongSum->setText(QStringLiteral("1,000"));
        w.lblBugaSum->setText(QStringLiteral("100"));
        w.lblNtxSum->setText(QStringLiteral("6,350.7"));   // reading stops at "."
        w.lblDCSum->setText(QStringLiteral("400"));
        SaleTrs.TcdKey = Won(1);
        CurrentCstRec.CcdKey = Won(55);
        SalePriceLevel = 2;
        HalinFlag = 1;
    }
    // Rows 1, 2, 4 and 5 hold goods, row 3 none.
    void FillGrid()
    {
        frmMain& w = screen();
        SetRow(w, 1, {{1, "8801"}, {2, "우유"}, {3, "3"}, {4, "1000"}, {5, "2700"}, {7, "TO"}, {8, "101"}, {9, "0"}});
        SetRow(w, 2, {{1, "8802"}, {2, "빵"}, {3, "2"}, {4, "500"}, {5, "1000"}, {7, "OT"}, {8, "102"}, {15, "1"}});
        SetRow(w, 3, {{1, "메모"}});
        SetRow(w, 4, {{1, "8803"}, {2, "라면"}, {3, "1"}, {4, "1250"}, {5, "1250"}, {8, "103"}, {9, "1"}});
        SetRow(w, 5, {{1, "8804"}, {2, "없는상품"}, {3, "1"}, {4, "2500"}, {5, "2500"}, {8, "104"}});
    }
};

TEST_P(SaleFillTest, SaleRecordsComeFromTheLabelsAndTheGoodsLines)
{
    FillGrid();
    const int keptBefore = MainConn.keptCount();
    BuildSaleRecords(screen());

    const PanChitRow& c = PanChitRec;
    EXPECT_EQ(c.PctDate, QStringLiteral("20210715"));
    EXPECT_EQ(c.PctChtNo, 0);
    EXPECT_EQ(c.PctPosNo, 3);
    EXPECT_EQ(c.PctPsnKey, Won(7));
    EXPECT_EQ(c.PctTrsKey, Won(1));
    EXPECT_EQ(c.PctHab, Won(7450));
    EXPECT_EQ(c.PctGum, Won(1000));
    EXPECT_EQ(c.PctBuga, Won(100));
    EXPECT_EQ(c.PctTax, Won(1100));   // the taxed amount with its VAT
    EXPECT_EQ(c.PctNtx, Won(6350));
    EXPECT_EQ(c.PctDc, Won(400));
    EXPECT_EQ(c.PctCstKey, Won(55));
    EXPECT_EQ(c.PctGaSel, 2);
    EXPECT_EQ(c.PctHalSel, 1);
    EXPECT_EQ(c.PctWrtdate, QStringLiteral("20210715"));
    EXPECT_EQ(c.PctWrttime, QStringLiteral("103000"));
    EXPECT_EQ(c.PctJunsong, 0);   // unsent until the write marks where it went
    EXPECT_EQ(PanListRec.PclDate, QStringLiteral("20210715"));
    EXPECT_EQ(PanListRec.PclPosNo, 3);
    EXPECT_EQ(PanListRec.PclPsnKey, Won(7));

    const PanGodsLines& g = PanGodsRec;
    // Sequence numbers are the grid rows: row 3 leaves a gap.
    for (int n : {1, 2, 4, 5})
        EXPECT_EQ(g.PcgSeqNo[n], n);
    EXPECT_EQ(g.PcgGdsKey[3], Currency());
    EXPECT_EQ(g.PcgDc[1], Won(300));   // 3 x 1,000 - 2,700
    EXPECT_EQ(g.PcgDc[4], Won(0));
    EXPECT_EQ(g.PcgTax[4], Won(1));
    EXPECT_EQ(g.PcgGdanga[1], Won(701));
    EXPECT_EQ(g.PcgGdanga2[1], Won(801));
    EXPECT_EQ(g.PcgGmech[1], Won(1001));
    EXPECT_EQ(g.PcgGmech2[1], Won(901));
    EXPECT_EQ(g.PcgSss5[2], 5);
    EXPECT_EQ(g.PcgSss5[4], -3);
    EXPECT_EQ(g.PcgGdanga[5], Currency());   // goods without a row: no prices, still a line
    EXPECT_EQ(g.PcgGdsKey[5], Won(104));
    EXPECT_EQ(g.PcgSss1[1], 1);   // flags end in O
    EXPECT_EQ(g.PcgSss1[2], 0);
    for (int n : {1, 2, 4, 5})
        EXPECT_EQ(g.PcgJunsong[n], 0);
    EXPECT_EQ(OneMoaLineCodes[4], QStringLiteral("8803"));
    EXPECT_EQ(OneMoaLineNames[4], QStringLiteral("라면"));

    // Row 2 (excluded, own points 5 x 2) counts once; row 4 (3 % of 1,250 = 38) earns its own.
    EXPECT_EQ(PointsExcludedAmount, Won(1000 + 1250));
    EXPECT_EQ(GoodsBonusPoints, Won(10 + 38));
    // One goods statement kept for all lines.
    EXPECT_EQ(MainConn.keptCount() - keptBefore, 1);
}

TEST_P(SaleFillTest, HeldRecordsCarryEveryRowTheSwappedTaxAndTheAuditList)
{
    frmMain& w = screen();
    SetRow(w, 1, {{1, "8801"}, {2, "우유;저지방"}, {3, "2"}, {4, "1000"}, {5, "2000"}, {6, "5"}, {8, "101"}});
    SetRow(w, 3, {{1, "8803"}, {2, "라면"}, {3, "1"}, {4, "1250.5"}, {5, "1250"}, {8, "103"}, {22, "2"}});
    SetRow(w, 2, {{1, "메모"}});
    const SaleScreenFigures f = ReadSaleScreenFigures(w);
    BuildWatHeader(f);
    BuildWatLines(*w.vaSpread1);
    BuildWatSpeedRows(*w.vaSpread1);

    EXPECT_EQ(WatChitRec.WctChtNo, 1);   // the next of the work date
    EXPECT_EQ(WatChitRec.WctGum, Won(1000));
    EXPECT_EQ(WatChitRec.WctTax, Won(100));
    EXPECT_EQ(WatChitRec.WctBuga, Won(1100));
    EXPECT_EQ(WatChitRec.WctGaSel, Won(2));
    EXPECT_EQ(WatChitRec.WctCSTKey, Won(55));
    EXPECT_EQ(WatChitRec.WctWrttime, QStringLiteral("103000"));
    for (int n = 1; n <= 150; ++n) {
        EXPECT_EQ(WatGodsRec.WcgSeqNo[n], n);
        EXPECT_EQ(WatGodsRec.WcgChtNo[n], 1);
        EXPECT_EQ(WatGodsSpeedRec.WcgSChtNo[n], 1);
    }
    EXPECT_EQ(WatGodsRec.WcgGdsKey[2], Currency());
    EXPECT_EQ(WatGodsRec.WcgDC[1], Won(5));   // the discount cell itself
    EXPECT_EQ(WatGodsSpeedRec.WcgSText[2], QString());

    // 22 fields, each ended by ";"; a ";" inside a cell does not add one.
    const QString row1 = WatGodsSpeedRec.WcgSText[1];
    EXPECT_TRUE(row1.endsWith(u';'));
    EXPECT_EQ(row1.count(u';'), 22);
    EXPECT_TRUE(row1.startsWith(QStringLiteral("8801;우유,저지방;2;1000;2000;5;;101;")));
    EXPECT_EQ(WatGodsSpeedRec.WcgSText[3].split(u';').at(21), QStringLiteral("2"));

    const Recordset held = MainConn.query(QStringLiteral("SELECT PlgNo, PlgText1 FROM PosLogs2107 WHERE PlgSel = 4"));
    ASSERT_EQ(held.recordCount(), 1);
    EXPECT_EQ(held.getInt(0), 1);
    EXPECT_EQ(held.getText(1), QStringLiteral("1,101,2,1000,2000;3,103,1,1250.5,1250"));

    // A recalled hold keeps its number everywhere; the delivery hold counts over BdlChit.
    WatChitRec.WctChtNo = 12;
    BuildWatHeader(f);
    BuildWatLines(*w.vaSpread1);
    BuildWatSpeedRows(*w.vaSpread1);
    EXPECT_EQ(WatChitRec.WctChtNo, 12);
    EXPECT_EQ(WatGodsRec.WcgChtNo[150], 12);
    EXPECT_EQ(WatGodsSpeedRec.WcgSChtNo[3], 12);
    testrows::InsertRow(PosConn, QStringLiteral("BdlChit"),
                        {{QStringLiteral("BctDate"), QStringLiteral("20210715")}, {QStringLiteral("BctChtNo"), 4}});
    BuildBdlHeader(f);
    BuildBdlLines(*w.vaSpread1);
    EXPECT_EQ(BdlChitRec.BctChtNo, 5);
    EXPECT_EQ(BdlChitRec.BctBuga, Won(1100));
    EXPECT_EQ(BdlGodsRec.BcgChtNo[1], 5);
    EXPECT_EQ(MainConn.query(QStringLiteral("SELECT COUNT(*) FROM PosLogs2107 WHERE PlgSel = 301")).getInt(0), 1);
}

ZEVPOS_SALE_DB_TEST(SaleFillTest);

} // namespace

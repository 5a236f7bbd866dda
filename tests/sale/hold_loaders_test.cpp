// The loaders that put a parked sale back on the sales screen: account, price level, customer and
// lines replayed through the dispatcher (stored prices back), or copied from the stored row texts;
// the audit row and the screen state afterwards.
#include "sale_db_fixture.h"

#include "platform/grid.h"
#include "sale/frm_main.h"
#include "sale/goods_replay.h"
#include "sale/hold_loaders.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "db/schema.h"
#include "support/table_rows.h"
#include "ui/grid_routines.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace saletest;

namespace {

class HoldLoadersTest : public SaleDbTest {
protected:
    void SetUp() override
    {
        SaleDbTest::SetUp();
        // What the goods lookup reads besides the goods.
        if (!offline())
            for (const char* t : {"CmsCode", "BssCode", "BsnCode", "TrsPris"})
                CreateCatalogueTable(MainConn, QLatin1String(t), QLatin1String(t));
        goods(201, 201, QStringLiteral("8801234567893"), 1500);
        goods(202, 202, QString(), 700);   // no barcode: entered by its goods number
        testrows::InsertRow(MainConn, QStringLiteral("CstCode"),
                            {{QStringLiteral("CcdKey"), 5}, {QStringLiteral("CcdNo"), 1005},
                             {QStringLiteral("CcdName"), QStringLiteral("이서연")},
                             {QStringLiteral("CcdBarcode"), QStringLiteral("2900000010017")}});
        testrows::InsertRow(MainConn, QStringLiteral("TrsCode"),
                            {{QStringLiteral("TcdKey"), 2}, {QStringLiteral("TcdNo"), 88001},
                             {QStringLiteral("TcdName"), QStringLiteral("한빛식당")}});
    }
    void goods(int key, int no, const QString& barcode, int price)
    {
        testrows::InsertRow(MainConn, QStringLiteral("GdsCode"),
                            {{QStringLiteral("GcdKey"), key}, {QStringLiteral("GcdNo"), no},
                             {QStringLiteral("GcdBarcode"), barcode}, {QStringLiteral("GcdName"), QStringLiteral("상품%1").arg(key)},
                             {QStringLiteral("GcdMech"), price}});
    }
    QString cell(int row, int col) { return GridGet(*screen().vaSpread1, row, col); }
    // The sale's audit rows of a kind, as "row|text".
    QStringList audit(int kind)
    {
        QStringList out;
        for (Recordset rs = MainConn.query(QStringLiteral("SELECT PlgNo, PlgText1 FROM PosLogs2107 WHERE PlgSel=? "
                                                          "ORDER BY PlgNo, PlgSeq"),
                                           {kind});
             !rs.eof(); rs.moveNext())
            out << QString::number(rs.getInt(0)) + u'|' + rs.getText(1);
        return out;
    }
};

TEST_P(HoldLoadersTest, ReplayEntersEveryLineAgainWithItsHeldPriceTheAccountAndTheCustomer)
{
    ClearWatChitRec();
    ClearWatGodsRec();
    WatChitRec.WctChtNo = 4;
    WatChitRec.WctTrsKey = Currency::fromInt(2);
    WatChitRec.WctGaSel = Currency::fromInt(7);
    WatChitRec.WctCSTKey = Currency::fromInt(5);
    const int lines[][4] = {{201, 2, 1400, 2800}, {202, 3, 700, 2100}};
    for (int i = 1; i <= 2; ++i) {
        WatGodsRec.WcgGdsKey[i] = Currency::fromInt(lines[i - 1][0]);
        WatGodsRec.WcgSu[i] = Currency::fromInt(lines[i - 1][1]);
        WatGodsRec.WcgDanga[i] = Currency::fromInt(lines[i - 1][2]);
        WatGodsRec.WcgGum[i] = Currency::fromInt(lines[i - 1][3]);
    }
    ReturnMode = 1;
    frmMain& w = screen();
    LoadWatToGrid(w);

    // The held price 1,400 wins over the goods' 1,500 now.
    EXPECT_EQ((QStringList{cell(1, ColGoodsKey), cell(1, ColQty), cell(1, ColPrice), cell(1, ColAmount)}),
              (QStringList{"201", "2", "1400", "2800"}));
    EXPECT_EQ((QStringList{cell(2, ColGoodsKey), cell(2, ColQty), cell(2, ColPrice), cell(2, ColAmount)}),
              (QStringList{"202", "3", "700", "2100"}));
    EXPECT_TRUE(cell(3, ColGoodsKey).isEmpty());
    EXPECT_EQ(CurrentCstRec.CcdKey, Currency::fromInt(5));
    EXPECT_EQ(w.txtTrsNo->text(), QStringLiteral("88001"));
    // A named account at level 7 keeps the level without the discount flag.
    EXPECT_EQ(w.Combo1->currentIndex(), 7);
    EXPECT_EQ(HalinFlag, 0);
    EXPECT_EQ(ReturnMode, 1);
    EXPECT_EQ(GridReloading, 0);
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    EXPECT_EQ(audit(5), QStringList{QStringLiteral("1|1,201,2,1400,2800;2,202,3,700,2100")});
    EXPECT_TRUE(audit(1).isEmpty());
    EXPECT_EQ(audit(101).size(), 1);
}

TEST_P(HoldLoadersTest, StoredRowsAreCopiedAndAWalkInSaleComesBackWithTheDiscountFlag)
{
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    WatChitRec.WctChtNo = 4;
    WatChitRec.WctTrsKey = Currency::fromInt(1);
    WatChitRec.WctGaSel = Currency::fromInt(3);
    // Rows 1 and 3; a text without its closing ";" loses its last field.
    WatGodsSpeedRec.WcgSText[1] = QStringLiteral("8801234567893;상품201;2;1400;2800;");
    WatGodsSpeedRec.WcgSText[3] = QStringLiteral("0000000202;상품202;3;700;2,100");
    WatGodsRec.WcgGdsKey[1] = Currency::fromInt(201);
    WatGodsRec.WcgGdsKey[3] = Currency::fromInt(202);
    frmMain& w = screen();
    LoadWatSpeedToGrid(w);

    EXPECT_EQ((QStringList{cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4), cell(1, 5)}),
              (QStringList{"8801234567893", "상품201", "2", "1400", "2800"}));
    EXPECT_EQ((QStringList{cell(3, 1), cell(3, 4), cell(3, 5)}), (QStringList{"0000000202", "700", ""}));
    EXPECT_TRUE(CurrentCstRec.CcdKey.isZero());
    EXPECT_EQ(w.txtTrsNo->text(), QStringLiteral("88000"));
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
    EXPECT_EQ(HalinFlag, 1);
    // Two stored texts: the cursor follows the count, not the last row.
    EXPECT_EQ(w.vaSpread1->activeRow(), 3);
    EXPECT_EQ(audit(5), QStringList{QStringLiteral("1|1,201,0,0,0;3,202,0,0,0")});
}

// Goods deleted since the hold: their row stays empty, never filled with the goods read before,
// and the cashier is told once; the lines around it come back.
TEST_P(HoldLoadersTest, LinesOfDeletedGoodsStayEmptyAndAreReportedOnce)
{
    ClearWatChitRec();
    ClearWatGodsRec();
    WatChitRec.WctChtNo = 4;
    WatChitRec.WctTrsKey = Currency::fromInt(1);
    const int lines[][4] = {{201, 1, 1500, 1500}, {998, 1, 100, 100}, {999, 2, 100, 200}, {202, 1, 700, 700}};
    for (int i = 1; i <= 4; ++i) {
        WatGodsRec.WcgGdsKey[i] = Currency::fromInt(lines[i - 1][0]);
        WatGodsRec.WcgSu[i] = Currency::fromInt(lines[i - 1][1]);
        WatGodsRec.WcgDanga[i] = Currency::fromInt(lines[i - 1][2]);
        WatGodsRec.WcgGum[i] = Currency::fromInt(lines[i - 1][3]);
    }
    frmMain& w = screen();
    LoadWatToGrid(w);
    EXPECT_EQ(cell(1, ColGoodsKey), QStringLiteral("201"));
    for (int r : {2, 3}) {
        EXPECT_TRUE(cell(r, ColCode).isEmpty());
        EXPECT_TRUE(cell(r, ColGoodsKey).isEmpty());
    }
    EXPECT_EQ(cell(4, ColGoodsKey), QStringLiteral("202"));
    ASSERT_EQ(services.msg.boxes.size(), 1u);
    EXPECT_EQ(services.msg.boxes[0].title, kLinesNotRestoredTitle);
    EXPECT_TRUE(services.msg.boxes[0].text.contains(QStringLiteral("2개")));
    EXPECT_EQ(w.vaSpread1->activeRow(), 5);
    EXPECT_TRUE(w.txtTrsNo->isEnabled());
}

} // namespace

ZEVPOS_SALE_DB_TEST(HoldLoadersTest);

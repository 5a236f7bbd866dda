// unity: alone
// F1 with part of a goods name, as a cashier finds an item the scanner cannot read: the quick
// search hands the word to the goods lookup, Enter on a row picks it, and the goods is on the
// sale at its price in the first free row.
#include "sale_keys_fixture.h"

#include "lookup/goods_lookup.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "sale/sale_grid.h"
#include "screen/sale_window_results.h"
#include "screen/screen_state.h"

#include <QTest>

class GoodsLookupPick : public SaleKeysTest {
protected:
    void SetUp() override
    {
        SaleKeysTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createTables({"TrsPris", "TrsGods", "GdsAbcd", "BoxCode", "GdsLmip", "GdsLmch", "ZevEnvironment"});
        goods(101, 1001, QStringLiteral("8801234567890"), QStringLiteral("우유 1L"), 1000);
        goods(102, 1002, QString(), QStringLiteral("우유 2L"), 1800);
    }
};

TEST_P(GoodsLookupPick, AWordPickedWithEnterIsSoldAtItsPrice)
{
    int listed = 0;
    window("frmGdsHelp", [&] {
        // The quick search hands a word on to the goods lookup.
        GdsQuickResult.QuickKind = 1;
        HelpParams.Text = QStringLiteral("우유");
        HelpParams.Guard = 1;
        GdsHelpFrm lookup(w.get());
        lookup.show();
        listed = lookup.vaSpread1->maxRows();
        lookup.vaSpread1->setRow(2);
        lookup.vaSpread1->setCol(1);
        lookup.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
        lookup.vaSpread1->setFocus();
        QTest::keyClick(lookup.vaSpread1, Qt::Key_Return);
    });
    press(platform::vbKeyF1);
    EXPECT_EQ(listed, 2);
    // The goods without a barcode comes back as its ten-digit number.
    EXPECT_EQ(enters, QStringList{QStringLiteral("1|0000001002")});
    EXPECT_EQ(cell(1, ColGoodsKey), QStringLiteral("102"));
    EXPECT_EQ(cell(1, ColPrice), QStringLiteral("1800"));
}

ZEVPOS_DB_TEST(GoodsLookupPick);

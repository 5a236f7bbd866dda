// The goods lookups with their values bound and their statements kept: the same goods as a
// statement written out with the barcode quoted, whatever the barcode holds; still right after
// the connection is reopened, the goods table is defined anew, or the bonus-points setting changes.
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/sql_text.h"
#include "db/table_catalogue.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "support/test_values.h"

#include <QStringList>

namespace {

class GoodsLookupBoundTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "KeyCode", "KeyCode2", "ZevRegistry", "SleDate"});
        addGoods();
    }
    void TearDown() override
    {
        ClearGdsCodeRec();
        ClearGdsLookupResult();
        StoreTest::TearDown();
    }
    void addGoods()
    {
        const char16_t* barcodes[] = {u"O'Neil-1", u"a\\b", u"50%", u"x_y", u"' OR '1'='1", u"우유-1L", u"ABC-9"};
        long long key = 200;
        for (const char16_t* b : barcodes) {
            ++key;
            insert(QStringLiteral("GdsCode"), {{"GcdKey", C(key)}, {"GcdNo", C(key + 1000)}, {"GcdBarcode", b},
                                               {"GcdName", QStringLiteral("상품%1").arg(key)}, {"GcdMech", C(key * 10)},
                                               {"GcdSss5", 3}});
        }
        insert(QStringLiteral("BssCode"), {{"BssNo", 4}, {"BssNo2", C(203)}});
        insert(QStringLiteral("CmsCode"), {{"CmsNo", C(777)}, {"CmsNo2", C(203)}});
    }
    QString GdsBarcode(long long key)
    {
        return conn().query(QStringLiteral("SELECT GcdBarcode FROM GdsCode WHERE GcdKey=?"), {key}).getText(0);
    }
    // The rows the lookup's statement gave before its values were bound: the barcode quoted into
    // the text.
    int literalCount(const QString& barcode)
    {
        return count(QStringLiteral(" SELECT COUNT(*) FROM GdsCode A LEFT JOIN CmsCode B ON A.GcdKey=B.CmsNo2 "
                                    " LEFT JOIN BssCode C ON A.GcdKey=C.BssNo2 WHERE A.GcdBarcode=")
                     + SqlQuote(barcode));
    }
};

TEST_P(GoodsLookupBoundTest, BarcodesFindWhatTheQuotedStatementFound)
{
    struct Case {
        const char16_t* barcode;
        long long goodsKey;   // 0: not found
    };
    const Case cases[] = {
        {u"O'Neil-1", 201},  {u"a\\b", 202},         {u"50%", 203},           {u"x_y", 204},
        {u"' OR '1'='1", 205}, {u"우유-1L", 206},     {u"abc-9", 207},         // case-blind
        {u"5_%", 0},         {u"x%y", 0},            {u"a\\\\b", 0},          {u"' OR 1=1 --", 0},
        {u"ABC-9 ", 0},      {u"'; DELETE FROM GdsCode; --", 0},
    };
    for (const Case& c : cases) {
        const QString barcode = QString::fromUtf16(c.barcode);
        SCOPED_TRACE(barcode.toStdString());
        ClearGdsCodeRec();
        const int n = FindGoodsByBarcode(barcode);
        EXPECT_EQ(n, literalCount(barcode));
        EXPECT_EQ(n > 0, c.goodsKey != 0);
        EXPECT_EQ(GdsCodeRec.GcdKey, C(c.goodsKey));
        if (c.goodsKey) {
            EXPECT_EQ(GdsCodeRec.GcdName, QStringLiteral("상품%1").arg(c.goodsKey));
        }
    }
    EXPECT_EQ(FindGoodsByBarcode(QStringLiteral("50%")), 1);
    EXPECT_EQ(GdsLookupResult.BssNo, C(4));
    EXPECT_EQ(GdsLookupResult.CmsNo, C(777));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GdsCode")), 7);
}

// The kept statements and the field positions read through them follow the goods table when it
// is defined anew with its columns in another order, and come back after a reopen.
TEST_P(GoodsLookupBoundTest, ReopenedConnectionAndRedefinedTable)
{
    ASSERT_EQ(FindGoodsByBarcode(QStringLiteral("x_y")), 1);
    EXPECT_EQ(GdsCodeRec.GcdMech, C(2040));
    ASSERT_EQ(FindGoodsByCode(C(1201)), 1);

    MainConn.open(connText(), ShareMode::Separate);
    PosConn = MainConn;
    EXPECT_FALSE(MainConn.sharesWith(conn()));
    ASSERT_EQ(FindGoodsByBarcode(QStringLiteral("x_y")), 1);
    EXPECT_EQ(GdsCodeRec.GcdKey, C(204));
    ASSERT_EQ(FindGoodsByCode(C(1201)), 1);

    const db::TableDef* def = db::FindTableDef(u"GdsCode");
    ASSERT_NE(def, nullptr);
    QStringList columns;
    for (auto c = def->columns.rbegin(); c != def->columns.rend(); ++c)
        columns << QLatin1String(c->name) + QLatin1Char(' ') + db::ColumnTypeSql(*c, engine());
    MainConn.execute(QStringLiteral("DROP TABLE GdsCode"));
    MainConn.execute(QStringLiteral("CREATE TABLE GdsCode (%1)").arg(columns.join(QStringLiteral(", "))));
    addGoods();
    for (long long key : {201, 204, 207}) {
        SCOPED_TRACE(key);
        ClearGdsCodeRec();
        ASSERT_EQ(FindGoodsByCode(C(key + 1000)), 1);
        EXPECT_EQ(GdsCodeRec.GcdKey, C(key));
        ClearGdsCodeRec();
        ASSERT_EQ(FindGoodsByBarcode(GdsBarcode(key)), 1);
        EXPECT_EQ(GdsCodeRec.GcdKey, C(key));
        EXPECT_EQ(GdsCodeRec.GcdNo, C(key + 1000));
        EXPECT_EQ(GdsCodeRec.GcdName, QStringLiteral("상품%1").arg(key));
        EXPECT_EQ(GdsCodeRec.GcdMech, C(key * 10));
    }
}

// The bonus-points setting is read by the goods statement itself: each scan sees it as the
// database holds it at that moment.
TEST_P(GoodsLookupBoundTest, BonusPointsFollowTheSettingAtEveryScan)
{
    struct Case {
        const char* step;
        int setting;        // -1: no row
        int16_t expected;   // GcdSss5 of a goods row holding 3
    };
    const Case cases[] = {{"missing", -1, 0}, {"on", 1, 3}, {"off", 0, 0}, {"two", 2, 0}, {"on again", 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        MainConn.execute(QStringLiteral("DELETE FROM ZevRegistry"));
        if (c.setting >= 0)
            insert(QStringLiteral("ZevRegistry"), {{"regKey", QStringLiteral("PosGdsBnsPoint")}, {"regInt", c.setting}});
        ASSERT_EQ(FindGoodsByBarcode(QStringLiteral("O'Neil-1")), 1);
        EXPECT_EQ(GdsCodeRec.GcdSss5, c.expected);
        ASSERT_EQ(FindGoodsByCode(C(1204)), 1);
        EXPECT_EQ(GdsCodeRec.GcdSss5, c.expected);
    }
}

ZEVPOS_DB_TEST(GoodsLookupBoundTest);

} // namespace

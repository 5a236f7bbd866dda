// Barcode and goods-name rows of goods registration, on both engines.
#include "support/store_fixture.h"

#include "slips/barcode_rows.h"
#include "support/test_values.h"

namespace {

// Checks the two insert functions of goods registration by calling them and reading the tables
// back with plain SQL. The fixture creates both tables before each test, so row counts start from
// zero. Input that does not qualify is skipped quietly with an empty result text, while a row that
// the table cannot take raises PosError; a caller has to handle the two differently.
class BarcodeRowsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        createTables({"BarCode", "GdsName"});
    }
};

TEST_P(BarcodeRowsTest, BarcodeRowOnlyForARealBarcodeKindAndGoods)
{
    struct Case {
        const char16_t* code;
        int16_t kind;
        long long goods;
        bool written;
    };
    // Kinds 0, 1 and 3 are written, while -1 and 4 fall outside. Every case has its own barcode
    // and goods key, so no row is missing merely as a duplicate.
    const Case cases[] = {
        {u"  8801234567890 ", 0, 11, true},   // stored trimmed
        {u"8801234567891", 3, 12, true},
        {u"8801234567892", 4, 13, false},
        {u"8801234567893", -1, 14, false},
        {u"8801234567894", 0, 0, false},
        {u"     ", 0, 15, false},
        {u"", 0, 16, false},
        {u"A'B", 1, 17, true},                // a quote is part of the barcode
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        EXPECT_EQ(InsertBarCode(QString::fromUtf16(c.code), c.kind, C(c.goods)), QString());
        // Adds 1 for a case that must be written and 0 otherwise, so the count after each call
        // shows at once which case went wrong.
        rows += c.written;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BarCode")), rows);
    }
    Recordset r = conn().query(QStringLiteral("SELECT * FROM BarCode WHERE BarGdsKey=11"));
    EXPECT_EQ(r.getText(QStringLiteral("BarBarCode")), QStringLiteral("8801234567890"));
    EXPECT_EQ(r.getInt(QStringLiteral("BarGubun")), 0);
    EXPECT_EQ(conn().query(QStringLiteral("SELECT BarBarCode FROM BarCode WHERE BarGdsKey=17")).getText(0),
              QStringLiteral("A'B"));
}

TEST_P(BarcodeRowsTest, DuplicateOrOverwideBarcodeIsRefused)
{
    InsertBarCode(QStringLiteral("8801234567890"), 0, C(11));
    EXPECT_THROW(InsertBarCode(QStringLiteral("8801234567890"), 0, C(11)), PosError);
    // Wider than the column's 13 bytes: refused, not stored cut into another barcode.
    EXPECT_THROW(InsertBarCode(QStringLiteral("88012345678901"), 0, C(12)), PosError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BarCode")), 1);
}

TEST_P(BarcodeRowsTest, GoodsNameRowJoinsNameAndSpecification)
{
    struct Case {
        const char16_t* name;
        const char16_t* kyg;
        long long goods;
        const char16_t* stored;   // nullptr: nothing written
    };
    // Both parts are trimmed and joined by one blank, so " 우유 " and " 1L " give "우유 1L". A blank
    // name or goods key 0 writes nothing.
    const Case cases[] = {
        {u" 우유 ", u" 1L ", 21, u"우유 1L"},
        {u"빵", u"", 22, u"빵"},                 // no trailing blank
        {u"O'Neil 쿠키", u"200g", 23, u"O'Neil 쿠키 200g"},
        {u"   ", u"1L", 24, nullptr},
        {u"과자", u"1봉", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        // The four keys get different values, so the column checks below would notice the first
        // and the last being swapped.
        EXPECT_EQ(InsertGdsName(QString::fromUtf16(c.name), QString::fromUtf16(c.kyg), C(1), C(2), C(3), C(4),
                                C(c.goods)),
                  QString());
        Recordset r = conn().query(QStringLiteral("SELECT * FROM GdsName WHERE GnaGdsKey=?"), {C(c.goods)});
        if (!c.stored) {
            EXPECT_EQ(r.recordCount(), 0);
            continue;
        }
        ASSERT_EQ(r.recordCount(), 1);
        EXPECT_EQ(r.getText(QStringLiteral("GnaGdsName")), QString::fromUtf16(c.stored));
        EXPECT_EQ(r.getMoney(QStringLiteral("GnaMeipKey")), C(1));
        EXPECT_EQ(r.getMoney(QStringLiteral("GnaBmn3Key")), C(4));
    }
}

ZEVPOS_DB_TEST(BarcodeRowsTest);

} // namespace

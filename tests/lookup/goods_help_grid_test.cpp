// The goods lookup's result rows on both engines: header colours, marks by side, the colour
// precedences, bold, the priced-only filter with its fallback, go-directly and the options.
#include "lookup/goods_help_fixture.h"

#include "db/db_settings.h"
#include "lookup/goods_help_grid.h"

// Adds six goods numbered under 700, a range none of the base fixture's goods fall in, so fill
// returns exactly these. The tests address them by position: rows[0] to rows[5] are keys 101 to
// 106 in number order, and a goods added in between would shift every index after it.
class GoodsHelpGridTest : public GoodsHelpStoreTest {
protected:
    void SetUp() override
    {
        GoodsHelpStoreTest::SetUp();
        if (IsSkipped())
            return;
        struct G {
            int key;
            long long no;
            const char16_t* bar;
            int tax, ztax, psel1, sss4;
            long long boxsu;
        } const goods[] = {
            {101, 7000000000, u"", 0, 0, 1, 0, 0},          // department header, discontinued
            {102, 7000010001, u"8801234567893", 1, 0, 0, 1, 12}, // tax-free, important, good barcode
            {103, 7000010002, u"8801234567891", 1, 1, 0, 0, 0},  // zero-rated, bad check digit
            {104, 7000010003, u"8801230000000", 0, 0, 0, 0, 0},  // 13 digits ending 000000, bad check
            {105, 7000010004, u"", 0, 0, 0, 0, 0},           // both marks, side 2
            {106, 7000010005, u"", 0, 0, 0, 0, 0},           // last sale price only, box link
        };
        for (const G& g : goods)
            insert(QStringLiteral("GdsCode"), {{"GcdKey", g.key}, {"GcdNo", g.no}, {"GcdName", u"격자"},
                                               {"GcdBarcode", g.bar}, {"GcdTax", g.tax}, {"GcdZTax", g.ztax},
                                               {"GcdPsel1", g.psel1}, {"GcdSss4", g.sss4}, {"GcdBoxsu", g.boxsu},
                                               {"GcdMech", 2000}});
        // TpsMech1 is left out on purpose of the marks: the sale side must mark the row from
        // TpsMech2 alone, and the purchase side from TpsMeip1.
        insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", 11}, {"TpsGdsKey", 105}, {"TpsMech2", 900}, {"TpsMeip1", 700}});
        insert(QStringLiteral("TrsGods"), {{"TgoIO", 2}, {"TgoTrsKey", 11}, {"TgoGdsKey", 105}, {"TgoSelt", 1}});
        insert(QStringLiteral("TrsGods"), {{"TgoIO", 1}, {"TgoTrsKey", 11}, {"TgoGdsKey", 102}, {"TgoSelt", 1}});
        insert(QStringLiteral("GdsLmch"), {{"LmcKey", 106}, {"LmcTrsKey", 11}, {"LmcDate", u"20210710"}, {"LmcDanga", 1800}});
        insert(QStringLiteral("BoxCode"), {{"BoxNo", 106}, {"BoxNo2", 5}});
    }
    // The side goes only to FillGoodsRows; the request is the same for both, so one query has to
    // bring the columns either side needs.
    GoodsGridFill fill(int side, int16_t optPrice = 0, int16_t pricedOnly = 0)
    {
        GoodsSearchRequest r = request();
        r.SearchMode = 0;
        r.Conditions.SetGno1 = Currency::fromInt(700);
        r.Conditions.SetGno2 = Currency::fromInt(700);
        return FillGoodsRows(search(r), side, optPrice, pricedOnly);
    }
};

TEST_P(GoodsHelpGridTest, ColoursMarksAndBoldBySide)
{
    const GoodsGridFill two = fill(2);
    // Has to stop the test on a wrong count, since the references below index straight into the
    // vector.
    ASSERT_EQ(two.rows.size(), 6u);
    const GoodsGridRow &dept = two.rows[0], &taxFree = two.rows[1], &zero = two.rows[2], &tail = two.rows[3],
                       &marks = two.rows[4], &last = two.rows[5];
    // A header that is discontinued: the discontinued text colour over the header's, its background kept.
    EXPECT_EQ(dept.fore[1], 0x00C0C0FFu);
    EXPECT_EQ(dept.back[3], 0x00B0B0B0u);
    EXPECT_EQ(dept.cell[21], QStringLiteral("1"));
    EXPECT_EQ(dept.cell[1], QStringLiteral("7000000000"));
    EXPECT_EQ(taxFree.fore[1], 0x00808000u);
    EXPECT_EQ(taxFree.cell[11], QStringLiteral("면세"));
    // Goods 103 has both GcdTax and GcdZTax set, and zero-rated wins over tax-free.
    EXPECT_EQ(zero.cell[11], QStringLiteral("영세"));
    EXPECT_TRUE(taxFree.nameBold);
    EXPECT_EQ(taxFree.cell[7], QStringLiteral("12"));
    EXPECT_EQ(taxFree.fore[5], kNoColor);
    // The digits 880123456789 weighted 1, 3, 1, 3 and so on add up to 127, so the check digit is
    // 3: goods 102 ends in 3 and stays uncoloured, goods 103 ends in 1 and turns red. The low byte
    // of a colour is its red part.
    EXPECT_EQ(zero.fore[5], 0x000000FFu);
    EXPECT_EQ(tail.fore[5], 0x00808000u);   // the 000000 tail wins over the red
    // Both marks on the sale side; the purchase-side mark of 102 shows on side 1 only.
    EXPECT_EQ(marks.cell[12], QStringLiteral("*"));
    EXPECT_EQ(marks.cell[13], QStringLiteral("*"));
    EXPECT_EQ(marks.fore[3], 0x00C000C0u);
    EXPECT_EQ(marks.cell[16], QString());   // TpsMech1 is 0
    EXPECT_EQ(taxFree.cell[13], QString());
    // Counts from 1, so 5 is rows[4]. Goods 102 comes earlier but is marked for purchases only; on
    // side 1 it makes the answer 2.
    EXPECT_EQ(two.firstMarked, 5);
    EXPECT_EQ(last.cell[15], QStringLiteral("1800"));
    EXPECT_TRUE(last.numberBold);
    EXPECT_EQ(last.back[1], 0x00C0C0C0u);
    EXPECT_EQ(last.cell[14], QStringLiteral("20210710"));
    // Without a last trade the date cell holds eight spaces, the width of a date, not an empty
    // text.
    EXPECT_EQ(marks.cell[14], QString(8, u' '));
    EXPECT_EQ(last.cell[18], QStringLiteral("2000"));
    EXPECT_EQ(last.cell[22], QStringLiteral("106"));

    const GoodsGridFill one = fill(1);
    EXPECT_EQ(one.rows[1].cell[13], QStringLiteral("*"));
    EXPECT_EQ(one.rows[1].fore[3], 0x000040C0u);
    EXPECT_EQ(one.rows[4].cell[12], QStringLiteral("*"));   // TpsMeip1 on the purchase side
    // On side 1 goods 105 has a price but no TrsGods mark, so its name takes a different colour
    // from the one for both marks on side 2.
    EXPECT_EQ(one.rows[4].fore[3], 0x00FF00FFu);
    EXPECT_EQ(one.rows[5].cell[15], QString());
    EXPECT_FALSE(one.rows[5].numberBold);
    EXPECT_EQ(one.firstMarked, 2);
}

TEST_P(GoodsHelpGridTest, PricedOnlyAndItsFallback)
{
    // Lists hidden rows counted from 1, like firstMarked.
    auto hidden = [](const GoodsGridFill& f) {
        QList<int> out;
        for (std::size_t i = 0; i < f.rows.size(); ++i)
            if (f.rows[i].hidden)
                out << int(i + 1);
        return out;
    };
    const GoodsGridFill priced = fill(2, 0, 1);
    EXPECT_TRUE(priced.pricedNotice);
    // Only row 5 has a sale price or sale mark; the purchase mark on row 2 does not count on side
    // 2.
    EXPECT_EQ(hidden(priced), (QList<int>{1, 2, 3, 4, 6}));
    // With optPrice 1 the last sale price of 1800 also qualifies, which brings back row 6.
    const GoodsGridFill withLast = fill(2, 1, 1);
    EXPECT_EQ(hidden(withLast), (QList<int>{1, 2, 3, 4}));
    // No qualifying row: everything shows and the notice stays hidden.
    conn().execute(QStringLiteral("Delete From TrsPris"));
    // The last trade of goods 106 is still stored, but optPrice 0 in the next fill keeps it from
    // qualifying.
    conn().execute(QStringLiteral("Delete From TrsGods"));
    const GoodsGridFill none = fill(2, 0, 1);
    EXPECT_FALSE(none.pricedNotice);
    EXPECT_TRUE(hidden(none).isEmpty());
}

ZEVPOS_DB_TEST(GoodsHelpGridTest);

class GoodsHelpQueryOptionsTest : public GoodsHelpStoreTest {};

TEST_P(GoodsHelpQueryOptionsTest, StoredOptionsOutOfRangeReadZero)
{
    const struct {
        const char* key;
        int stored;
        int16_t GoodsHelpOptions::*field;
        int16_t read;
    } cases[] = {{"GdsHelpOrder", 3, &GoodsHelpOptions::OptOrder, 3},   {"GdsHelpOrder", 7, &GoodsHelpOptions::OptOrder, 0},
                 {"GdsHelpStName", 1, &GoodsHelpOptions::OptStartName, 1}, {"GdsHelpMulti", 2, &GoodsHelpOptions::OptMulti, 0},
                 {"GdsHelpStBar", -1, &GoodsHelpOptions::OptStartBar, 0}, {"GdsHelpJego", 1, &GoodsHelpOptions::OptStock, 1},
                 {"GdsHelpDelt", 1, &GoodsHelpOptions::OptNormalOnly, 1}, {"GdsHelpPrice", 1, &GoodsHelpOptions::OptPrice, 1}};
    // The cases share one user and nothing is cleared between them: the order 7 is written after
    // 3, so reading 0 also shows that the earlier valid value does not linger.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        PutEnvironment(QStringLiteral("kim"), QString::fromLatin1(c.key), c.stored);
        EXPECT_EQ(LoadGoodsHelpSettings(QStringLiteral("kim")).*(c.field), c.read);
    }
    // Stored orders 0 and 1 are swapped against the search modes while 3 stays 3, so an
    // out-of-range order, read as 0, ends up as mode 1.
    EXPECT_EQ(ModeOfStoredOrder(0), 1);
    EXPECT_EQ(ModeOfStoredOrder(1), 0);
    EXPECT_EQ(StoredOrderOfMode(1), 0);
    EXPECT_EQ(StoredOrderOfMode(3), 3);
}

ZEVPOS_DB_TEST(GoodsHelpQueryOptionsTest);

TEST(GoodsHelpDirectGo, ByNumberNameAndBarcodeNeverLastTrade)
{
    const QStringList numbers = {QStringLiteral("0100000000"), QStringLiteral("0120020000"), QStringLiteral("0120030005"),
                                 QStringLiteral("0130000000")};
    const QStringList names = {QStringLiteral("가방"), QStringLiteral("나무젓가락"), QStringLiteral("나비"), QStringLiteral("다리미")};
    const QStringList bars = {QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("4444")};
    // Stands in for the grid, so no database is needed: rows count from 1, column 1 is the number,
    // column 3 the name, and any other column gives the barcode.
    auto cell = [&](int r, int c) { return (c == 1 ? numbers : c == 3 ? names : bars)[r - 1]; };
    // The first row at or past the number is taken: 0120020000 is below 0120030000, so 0120030005
    // in row 3 is the answer. Past the last row the result is 0.
    EXPECT_EQ(DirectGoRow(4, cell, 0, QStringLiteral("12-3"), Currency::fromInt(120030000)), 3);
    EXPECT_EQ(DirectGoRow(4, cell, 0, QStringLiteral("99"), Currency::fromInt(990000000)), 0);
    // A two-byte name compares the first four display columns of each name.
    EXPECT_EQ(DirectGoRow(4, cell, 1, QStringLiteral("나비"), Currency()), 3);
    // Rows 2 and 3 both begin with this syllable, and the first of them wins.
    EXPECT_EQ(DirectGoRow(4, cell, 1, QStringLiteral("나"), Currency()), 2);
    // Barcodes compare as text: "2222" sorts before "25" and "3333" after it, giving row 3, where
    // a comparison by value would stop at row 1.
    EXPECT_EQ(DirectGoRow(4, cell, 2, QStringLiteral("25"), Currency()), 3);
    // Mode 3 gives 0 even though row 1 begins with this text.
    EXPECT_EQ(DirectGoRow(4, cell, 3, QStringLiteral("가"), Currency()), 0);
}

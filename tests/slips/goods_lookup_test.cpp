// Goods lookups by number, barcode, key number and key code over a small store, on both engines.
#include "support/store_fixture.h"

#include "core/session.h"
#include "core/settings.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "slips/key_choosers.h"
#include "support/scripted_services.h"
#include "support/test_values.h"

#include <vector>

namespace {

// Picks as a test script says and remembers what each window was given.
class ScriptedChooser : public KeyChooser {
public:
    struct PackRow {
        int pack;
        Currency key;
        QString name;
    };
    Currency packPick;                      // 0: Esc
    Currency listPick;                      // 0: Esc
    std::vector<std::vector<PackRow>> packShows;
    std::vector<std::vector<KeyListItem>> listShows;

    void showGdsSelect() override
    {
        // The window runs the statement itself.
        Recordset rs;
        RsOpen(MainConn, rs, GdsSelectResult.SelectSql);
        std::vector<PackRow> rows;
        for (; !rs.eof(); rs.moveNext())
            rows.push_back({rs.getInt(QStringLiteral("Key2Pack")), rs.getMoney(QStringLiteral("GcdKey")),
                            rs.getText(QStringLiteral("GcdName"))});
        packShows.push_back(rows);
        GdsSelectResult.SelectKey = packPick;
    }
    Currency showKeylist(const std::vector<KeyListItem>& items) override
    {
        listShows.push_back(items);
        return listPick;
    }
};

class GoodsLookupTest : public StoreTest {
protected:
    ScriptedChooser chooser;

    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"GdsCode", "CmsCode", "BssCode", "BsnCode", "TrsPris", "KeyCode", "KeyCode2", "ZevRegistry", "SleDate"});
        // Milk: two bundle rules, an expired and a current coupon.
        goods(101, 1001, u"8801234567890", u"우유", 1500);
        link(301, 101);
        link(302, 101);
        bundle(5, 101);
        bundle(9, 101);
        // Coupon goods: 301 ended in June, 302 runs through July.
        goods(301, 3001, u"", u"쿠폰A", 0, 9, u"20210101", u"20210630");
        goods(302, 3002, u"", u"쿠폰B", 0, 9, u"20210701", u"20210731");
        // A barcode with a quote in it; an account price for account key 7.
        goods(102, 1002, u"O'Neil-1", u"빵", 2000);
        insert(QStringLiteral("TrsPris"), {{"TpsTrsKey", C(7)}, {"TpsGdsKey", C(102)}, {"TpsMech1", C(1800)}});
        // Goods reached only through their number.
        goods(103, 12345678, u"", u"번호상품", 700);
        goods(104, 1234567, u"", u"짧은번호", 800);
        // One coupon link only, to the expired coupon.
        goods(105, 1005, u"8800000000105", u"과자", 900);
        link(301, 105);
        goods(106, 1006, u"8800000000106", u"라면 5입", 4000);
        goods(107, 1007, u"8800000000107", u"라면 10입", 7500);
        setKeyChooser(&chooser);
    }
    void TearDown() override
    {
        setKeyChooser(nullptr);
        ClearGdsCodeRec();
        ClearGdsLookupResult();
        ClearGdsSelectResult();
        StoreTest::TearDown();
    }

    void goods(long long key, long long no, const char16_t* barcode, const char16_t* name, long long mech,
               int sel1 = 0, const char16_t* st = u"", const char16_t* ed = u"")
    {
        insert(QStringLiteral("GdsCode"), {{"GcdKey", C(key)}, {"GcdNo", C(no)}, {"GcdBarcode", barcode},
                                           {"GcdName", name}, {"GcdMech", C(mech)}, {"GcdSel1", sel1},
                                           {"GcdStdate", st}, {"GcdEddate", ed}});
    }
    void link(long long coupon, long long goodsKey)
    {
        insert(QStringLiteral("CmsCode"), {{"CmsNo", C(coupon)}, {"CmsNo2", C(goodsKey)}});
    }
    void bundle(int rule, long long goodsKey)
    {
        insert(QStringLiteral("BssCode"), {{"BssNo", rule}, {"BssNo2", C(goodsKey)}});
    }
    void key(int sel, int no, int value, long long goodsKey, int shift = 0, int pack = 0)
    {
        insert(QStringLiteral("KeyCode"), {{"KeySel", sel}, {"KeyNo", no}, {"KeyValue", value},
                                           {"KeyGcdKey", C(goodsKey)}, {"GcdSss1", shift}, {"GcdSss2", pack}});
    }
    void pack(int sel, int no, int packNo, long long goodsKey)
    {
        insert(QStringLiteral("KeyCode2"), {{"Key2Sel", sel}, {"Key2No", no}, {"Key2Pack", packNo},
                                            {"Key2GcdKey", C(goodsKey)}});
    }
    // Something a lookup must leave alone.
    void markRecords()
    {
        GdsCodeRec.GcdKey = C(999);
        GdsLookupResult = {C(1), C(2), C(3)};
    }
    void expectMarked()
    {
        EXPECT_EQ(GdsCodeRec.GcdKey, C(999));
        EXPECT_EQ(GdsLookupResult.BssNo, C(1));
        EXPECT_EQ(GdsLookupResult.CmsNo, C(2));
        EXPECT_EQ(GdsLookupResult.TpsMech1, C(3));
    }
    void expectFound(long long goodsKey, long long bss, long long cms, long long price)
    {
        EXPECT_EQ(GdsCodeRec.GcdKey, C(goodsKey));
        EXPECT_EQ(GdsLookupResult.BssNo, C(bss));
        EXPECT_EQ(GdsLookupResult.CmsNo, C(cms));
        EXPECT_EQ(GdsLookupResult.TpsMech1, C(price));
    }
};

TEST_P(GoodsLookupTest, EmptyEntriesReturnAtOnceAndTouchNothing)
{
    markRecords();
    EXPECT_EQ(FindGoodsByCode(Currency()), 0);
    EXPECT_EQ(FindGoodsByBarcode(QString()), 0);
    EXPECT_EQ(FindGoodsByKeyNo(Currency(), 0), 0);
    EXPECT_EQ(FindGoodsByKeyValue(0, 0), 0);
    expectMarked();
}

TEST_P(GoodsLookupTest, ByNumberTakesTheHighestBundleAndTheFirstValidCoupon)
{
    // Two coupon links times two bundle rules: four rows of one goods item.
    EXPECT_EQ(FindGoodsByCode(C(1001)), 4);
    expectFound(101, 9, 302, 0);
    EXPECT_EQ(GdsCodeRec.GcdName, QStringLiteral("우유"));
    EXPECT_EQ(GdsCodeRec.GcdMech, C(1500));

    // A single coupon link is taken whatever its dates.
    EXPECT_EQ(FindGoodsByCode(C(1005)), 1);
    expectFound(105, 0, 301, 0);

    // No links at all.
    EXPECT_EQ(FindGoodsByCode(C(1006)), 1);
    expectFound(106, 0, 0, 0);
}

TEST_P(GoodsLookupTest, OfSeveralValidCouponsTheLowestNumberIsTaken)
{
    // Links stored highest coupon first: the rows are taken by coupon number, not as stored.
    goods(303, 3003, u"", u"쿠폰C", 0, 9, u"20210701", u"20210731");
    goods(108, 1008, u"8800000000108", u"우유 2입", 2900);
    link(303, 108);
    link(302, 108);
    bundle(7, 108);
    EXPECT_EQ(FindGoodsByCode(C(1008)), 2);
    expectFound(108, 7, 302, 0);
    EXPECT_EQ(FindGoodsByBarcode(QStringLiteral("8800000000108")), 2);
    expectFound(108, 7, 302, 0);
}

TEST_P(GoodsLookupTest, NotFoundKeepsTheGoodsRecordAndZeroesTheResult)
{
    ASSERT_EQ(FindGoodsByCode(C(1001)), 4);
    EXPECT_EQ(FindGoodsByCode(C(424242)), 0);
    expectFound(101, 0, 0, 0);
}

TEST_P(GoodsLookupTest, ByBarcodeWithItsGoodsNumberFallBack)
{
    struct Case {
        const char16_t* code;
        int count;
        long long goodsKey;
    };
    const Case cases[] = {
        {u"8801234567890", 4, 101},
        {u"O'Neil-1", 1, 102},        // the quote is a character of the barcode, not of the statement
        {u"12345678", 1, 103},        // 8 characters, no barcode: the goods number
        {u"0012345678", 1, 103},      // 10 characters
        {u"1234567", 0, 0},           // 7 characters: no second try
        {u"00012345678", 0, 0},       // 11 characters: no second try
        {u"8800000000105", 1, 105},
        {u"'; DROP TABLE GdsCode; --", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString());
        ClearGdsCodeRec();
        EXPECT_EQ(FindGoodsByBarcode(QString::fromUtf16(c.code)), c.count);
        EXPECT_EQ(GdsCodeRec.GcdKey, C(c.goodsKey));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GdsCode")), 9);
}

TEST_P(GoodsLookupTest, AccountPriceOnlyForARealAccount)
{
    struct Case {
        long long key, no;
        long long price;
    };
    const Case cases[] = {
        {7, 123, 1800},                  // the account's own price
        {7, kWalkInAccountNo, 0},        // the walk-in account is skipped
        {0, 123, 0},                     // no account key
        {7, 0, 0},                       // no account number
        {8, 124, 0},                     // an account without a price for the goods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key * 1000000 + c.no);
        SaleTrs.TcdKey = C(c.key);
        SaleTrs.TcdNo = C(c.no);
        ASSERT_EQ(FindGoodsByBarcode(QStringLiteral("O'Neil-1")), 1);
        EXPECT_EQ(GdsLookupResult.TpsMech1, C(c.price));
        ASSERT_EQ(FindGoodsByCode(C(1002)), 1);
        EXPECT_EQ(GdsLookupResult.TpsMech1, C(c.price));
    }
}

TEST_P(GoodsLookupTest, CouponTestFollowsTheWorkDate)
{
    // In June the first coupon is the valid one.
    WorkDate = {2021, 6, 30};
    ASSERT_EQ(FindGoodsByCode(C(1001)), 4);
    EXPECT_EQ(GdsLookupResult.CmsNo, C(301));
    // In August neither is: no coupon.
    WorkDate = {2021, 8, 1};
    ASSERT_EQ(FindGoodsByCode(C(1001)), 4);
    EXPECT_EQ(GdsLookupResult.CmsNo, C(0));
}

TEST_P(GoodsLookupTest, KeyNumberIsTheLastThreeDigitsAndSkipsTheAccountPrice)
{
    key(3, 5, 0, 102);
    key(3, 234, 0, 106);
    key(1, 5, 0, 107);   // another keyboard's layer
    SaleTrs.TcdKey = C(7);
    SaleTrs.TcdNo = C(123);
    EXPECT_EQ(FindGoodsByKeyNo(C(1005), 0), 1);
    expectFound(102, 0, 0, 0);
    EXPECT_EQ(FindGoodsByKeyNo(C(1234), 0), 1);
    expectFound(106, 0, 0, 0);
    EXPECT_TRUE(chooser.listShows.empty());
}

// Several rows of one goods item are that item, not a choice: before, the list window came up and
// the previous goods stayed in the record to be sold.
TEST_P(GoodsLookupTest, KeyNumberRowsOfOneGoodsItemCountAsFound)
{
    key(3, 5, 0, 101);
    ASSERT_EQ(FindGoodsByCode(C(1006)), 1);
    EXPECT_EQ(FindGoodsByKeyNo(C(1005), 0), 4);
    expectFound(101, 9, 302, 0);
    EXPECT_TRUE(chooser.listShows.empty());
}

TEST_P(GoodsLookupTest, KeyNumberWithSeveralItemsGoesToTheKeyList)
{
    key(3, 7, 0, 101);
    key(3, 7, 0, 105);
    ASSERT_EQ(FindGoodsByCode(C(1006)), 1);

    // Esc: nothing is found, and the goods read before stays as it was.
    EXPECT_EQ(FindGoodsByKeyNo(C(1007), 0), 0);
    ASSERT_EQ(chooser.listShows.size(), 1u);
    ASSERT_EQ(chooser.listShows[0].size(), 2u);   // distinct items only, highest bundle first
    EXPECT_EQ(chooser.listShows[0][0].GcdKey, C(101));
    EXPECT_EQ(chooser.listShows[0][0].GcdName, QStringLiteral("우유"));
    EXPECT_EQ(chooser.listShows[0][1].GcdKey, C(105));
    EXPECT_EQ(GdsCodeRec.GcdKey, C(106));

    // A pick is taken with the rows of that item.
    chooser.listPick = C(105);
    EXPECT_EQ(FindGoodsByKeyNo(C(1007), 0), 1);
    expectFound(105, 0, 301, 0);
    chooser.listPick = C(101);
    EXPECT_EQ(FindGoodsByKeyNo(C(1007), 0), 4);
    expectFound(101, 9, 302, 0);
}

TEST_P(GoodsLookupTest, KeyboardLayersAndShiftStates)
{
    EXPECT_EQ(KeyboardClause(0, 5), QStringLiteral(" AND D.KeySel=3 "));
    EXPECT_EQ(KeyboardClause(1, 2), QStringLiteral(" AND D.KeySel=1 AND D.GcdSss1=2 "));
    EXPECT_EQ(KeyboardClause(2, 2), QStringLiteral(" AND D.KeySel=0 "));
    EXPECT_EQ(KeyboardClause(3, 2), QStringLiteral(" AND D.KeySel=2  AND D.GcdSss1=2 "));
    EXPECT_EQ(KeyboardClause(4, 1), QStringLiteral(" AND D.KeySel=4 AND D.GcdSss1=1 "));
    EXPECT_EQ(KeyboardClause(5, 1), QString());

    key(3, 1, 65, 102);
    key(1, 1, 65, 105, 1);
    key(2, 1, 65, 106, 4);
    struct Case {
        int16_t keyboard, shift;
        int count;
        long long goodsKey;
    };
    const Case cases[] = {
        {0, 0, 1, 102}, {0, 3, 1, 102},      // no shift state in that layer
        {1, 1, 1, 105}, {1, 0, 0, 0},
        {3, 4, 1, 106}, {3, 1, 0, 0},
        {2, 0, 0, 0},                        // nothing in layer 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyboard * 10 + c.shift);
        PosSettings.giSetKey = c.keyboard;
        ClearGdsCodeRec();
        EXPECT_EQ(FindGoodsByKeyValue(65, c.shift), c.count);
        EXPECT_EQ(GdsCodeRec.GcdKey, C(c.goodsKey));
    }
}

TEST_P(GoodsLookupTest, KeyCodeGivesLinksAndTheAccountPrice)
{
    key(3, 1, 65, 101);
    key(3, 2, 66, 102);
    SaleTrs.TcdKey = C(7);
    SaleTrs.TcdNo = C(123);
    EXPECT_EQ(FindGoodsByKeyValue(65, 0), 4);
    expectFound(101, 9, 302, 0);
    EXPECT_EQ(FindGoodsByKeyValue(66, 0), 1);
    expectFound(102, 0, 0, 1800);
}

TEST_P(GoodsLookupTest, PackKeyOffersItsPacksAndTakesThePick)
{
    key(3, 9, 67, 106, 0, 1);
    pack(3, 9, 3, 107);
    pack(3, 9, 2, 105);
    pack(3, 8, 2, 101);   // another key's pack

    chooser.packPick = C(107);
    EXPECT_EQ(FindGoodsByKeyValue(67, 0), 1);
    expectFound(107, 0, 0, 0);
    ASSERT_EQ(chooser.packShows.size(), 1u);
    const auto& rows = chooser.packShows[0];
    ASSERT_EQ(rows.size(), 3u);   // the goods itself as pack 0, then the packs in order
    EXPECT_EQ(rows[0].pack, 0);
    EXPECT_EQ(rows[0].key, C(106));
    EXPECT_EQ(rows[1].pack, 2);
    EXPECT_EQ(rows[1].key, C(105));
    EXPECT_EQ(rows[2].pack, 3);
    EXPECT_EQ(rows[2].name, QStringLiteral("라면 10입"));

    // The picked pack gets its own links: a pick of 105 brings its coupon.
    chooser.packPick = C(105);
    EXPECT_EQ(FindGoodsByKeyValue(67, 0), 1);
    expectFound(105, 0, 301, 0);
}

TEST_P(GoodsLookupTest, PackKeyCancelledOrWithoutPacks)
{
    key(3, 9, 67, 106, 0, 1);
    pack(3, 9, 2, 107);
    key(3, 10, 68, 102, 0, 1);   // a pack key with no packs

    // Esc: not found, though the key's own goods was read.
    chooser.packPick = Currency();
    EXPECT_EQ(FindGoodsByKeyValue(67, 0), 0);
    EXPECT_EQ(GdsCodeRec.GcdKey, C(106));
    EXPECT_EQ(GdsLookupResult.TpsMech1, C(0));
    EXPECT_EQ(PickKeyPack(C(106), 3, 9), C(-1));

    // Nothing to choose: the key's own goods, no window.
    const std::size_t shown = chooser.packShows.size();
    EXPECT_EQ(FindGoodsByKeyValue(68, 0), 1);
    EXPECT_EQ(GdsCodeRec.GcdKey, C(102));
    EXPECT_EQ(PickKeyPack(C(102), 3, 10), C(0));
    EXPECT_EQ(chooser.packShows.size(), shown);
}

TEST_P(GoodsLookupTest, PackWhoseGoodsIsGoneStillListsAndIsNotFound)
{
    key(3, 9, 67, 106, 0, 1);
    pack(3, 9, 2, 555);   // goods 555 does not exist
    chooser.packPick = C(555);   // as if it had been removed after the window read it
    EXPECT_EQ(FindGoodsByKeyValue(67, 0), 0);
    ASSERT_EQ(chooser.packShows.size(), 1u);
    ASSERT_EQ(chooser.packShows[0].size(), 2u);
    EXPECT_EQ(chooser.packShows[0][1].key, C(0));   // empty goods columns
}

ZEVPOS_DB_TEST(GoodsLookupTest);

} // namespace

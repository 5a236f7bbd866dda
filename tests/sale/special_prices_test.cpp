// A line's unit price: the sale period's price B, the goods' timed offer by customer grade, and
// the price level; the offer's marks in columns 20 and 21.
#include "support/store_fixture.h"

#include "core/session.h"
#include "platform/grid.h"
#include "sale/price_memory.h"
#include "sale/sale_grid.h"
#include "sale/sale_periods.h"
#include "sale/special_prices.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "support/test_values.h"
#include "ui/grid_routines.h"

namespace {

TEST(LevelCode, PairsAndCustomers)
{
    struct Case {
        int first, second;
        long long cstKey;
        int grade;
        bool passes, valid;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true, true},   {0, 0, 5, 0, true, true},     // everybody
        {1, 0, 0, 0, false, true},  {1, 0, 5, 0, true, true},     // any chosen customer
        {1, 3, 0, 9, false, true},  {1, 3, 5, 2, false, true},  {1, 3, 5, 3, true, true}, {1, 3, 5, 4, true, true},
        {1, 4, 5, 4, true, true},   {1, 5, 5, 9, false, false}, {1, -1, 5, 9, false, false},
        {0, 1, 5, 9, false, false}, {2, 0, 5, 9, false, false}, {-1, 0, 5, 9, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelCodePasses(c.first, c.second, C(c.cstKey), c.grade), c.passes)
            << c.first << "," << c.second << " key " << c.cstKey << " grade " << c.grade;
        EXPECT_EQ(LevelCodeValid(c.first, c.second), c.valid) << c.first << "," << c.second;
    }
}

TEST(PriceLevels, UnitPriceByLevel)
{
    GdsCodeRow g;
    g.GcdMech = C(2000);
    g.GcdMech2 = C(1800);
    g.GcdMech3 = C(1700);
    g.GcdSpmech = C(1900);
    g.GcdSpmech2 = C(1600);
    g.GcdSpmech3 = C(0);
    GdsCodeRow bare;   // only a regular price
    bare.GcdMech = C(2000);
    struct Case {
        int level;
        long long p;
        const GdsCodeRow* goods;
        long long account;
        long long price;
    };
    const Case cases[] = {
        {kLevelStandard, 1800, &g, 0, 1800},
        {kLevelSaleA, 1800, &g, 0, 2000},
        {kLevelSaleB, 1500, &g, 0, 1800},   {kLevelSaleB, 1500, &bare, 0, 2000},
        {kLevelSaleC, 1500, &g, 0, 1700},   {kLevelSaleC, 1500, &bare, 0, 2000},
        {kLevelSpecialA, 1800, &g, 0, 1800},   // price B in the period stays below 1,900
        {kLevelSpecialA, 2000, &g, 0, 1900},
        {kLevelSpecialA, 0, &g, 0, 1900},      // no base price: the special price itself
        {kLevelSpecialB, 1800, &g, 0, 1600},
        {kLevelSpecialC, 1800, &g, 0, 1800},   // no special price C: the lower of P and the regular price
        {kLevelSpecialC, 2500, &g, 0, 2000},
        {kLevelSpecialC, 0, &g, 0, 2000},
        {kLevelAccount, 1500, &g, 1234, 1234},
        {kLevelAccount, 1500, &g, 0, 2000},    // no account price: regular, even in the period
        {-1, 1800, &g, 1234, 1800},            // no selection prices as the standard level
        {8, 1800, &g, 1234, 1800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceForLevel(c.level, C(c.p), *c.goods, C(c.account)), C(c.price))
            << "level " << c.level << " p " << c.p;
}

// Goods of the worked example: regular 2,000, price B 1,800, offer 1,500 for customers of grade 2
// or more, from 10:00 to 14:00 for everybody, on the days of July.
class SpecialPricesTest : public StoreTest {
protected:
    platform::SpreadGrid grid;

    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"SleDate"});
        insert(QStringLiteral("SleDate"), {{"SldNo", 1}, {"SldSaleSel", 1}, {"SldStDate", u"20210701"},
                                           {"SldEdDate", u"20210731"}});
        grid.setMaxCols(kSaleGridCols);
        grid.setMaxRows(kSaleGridRows);
        GdsCodeRec.GcdKey = C(101);
        GdsCodeRec.GcdMech = C(2000);
        GdsCodeRec.GcdMech2 = C(1800);
        GdsCodeRec.GcdSaleSel = 1;
        GdsCodeRec.GcdSalega = C(1500);
        GdsCodeRec.GcdStdtsale = QStringLiteral("20210701");
        GdsCodeRec.GcdEddtsale = QStringLiteral("20210731");
        GdsCodeRec.GcdSaleGbn1 = 1;
        GdsCodeRec.GcdSaleGbn2 = 2;
        GdsCodeRec.GcdSttmsale1 = QStringLiteral("1000");
        GdsCodeRec.GcdEdtmsale1 = QStringLiteral("1400");
        at(11, 30);
    }
    void at(int h, int m, int s = 0) { services.clock.set(QDateTime(QDate(2021, 7, 15), QTime(h, m, s))); }
    void customer(int grade)
    {
        CurrentCstRec.CcdKey = C(55);
        CurrentCstRec.CcdDegree = int16_t(grade);
    }
    Currency price(int row = 3) { return ApplySpecialPrices(grid, row); }
    QString cell(int col, int row = 3) { return GridGet(grid, row, col); }
    // Everybody has the offer: only its days and hours decide.
    void openToAll()
    {
        GdsCodeRec.GcdSaleGbn1 = 0;
        GdsCodeRec.GcdSaleGbn2 = 0;
    }
};

TEST_P(SpecialPricesTest, WorkedExample)
{
    EXPECT_EQ(price(), C(1800)) << "no customer: price B";
    EXPECT_EQ(cell(ColSpecialPrice), u"1500") << "marked whoever the customer is";
    EXPECT_EQ(cell(ColSpecialLevel), u"1,2");

    customer(1);
    GridSet(grid, 4, ColSpecialPrice, QString());
    EXPECT_EQ(price(4), C(1800)) << "grade 1 is below the offer's grade";
    EXPECT_EQ(cell(ColSpecialPrice, 4), u"1500");

    customer(3);
    EXPECT_EQ(price(5), C(1500));
    EXPECT_EQ(cell(ColSpecialPrice, 5), u"1500");
    EXPECT_EQ(cell(ColSpecialLevel, 5), u"1,2");
}

TEST_P(SpecialPricesTest, BasePriceBySalePeriod)
{
    GdsCodeRec.GcdSaleSel = 0;
    struct Case {
        int kind;
        int year, month, day;
        long long mech2;
        long long price;
    };
    const Case cases[] = {
        {1, 2021, 7, 15, 1800, 1800},
        {1, 2021, 7, 1, 1800, 1800},    // the first day is inside
        {1, 2021, 7, 31, 1800, 1800},   // and the last
        {1, 2021, 8, 1, 1800, 2000},
        {1, 2021, 6, 30, 1800, 2000},
        {1, 2021, 7, 15, 0, 2000},      // no price B: the regular price
        {9, 2021, 7, 15, 1800, 2000},   // switched off
    };
    for (const Case& c : cases) {
        conn().execute(QStringLiteral("UPDATE SleDate SET SldSaleSel=?"), {c.kind});
        WorkDate = {int16_t(c.year), int16_t(c.month), int16_t(c.day)};
        GdsCodeRec.GcdMech2 = C(c.mech2);
        EXPECT_EQ(price(), C(c.price)) << c.kind << " " << c.year << "-" << c.month << "-" << c.day << " B " << c.mech2;
    }
    EXPECT_EQ(cell(ColSpecialPrice), QString()) << "no offer: no marks";
}

TEST_P(SpecialPricesTest, OfferDaysAndWindows)
{
    openToAll();
    struct Case {
        const char16_t* firstDay;
        const char16_t* lastDay;
        const char16_t* st1;
        const char16_t* ed1;
        const char16_t* st2;
        const char16_t* ed2;
        int h, m;
        long long price;
    };
    const Case cases[] = {
        {u"20210701", u"20210731", u"1000", u"1400", u"", u"", 14, 0, 1500},   // 14:00 is 1400: inside
        {u"20210701", u"20210731", u"1000", u"1400", u"", u"", 14, 1, 1800},
        {u"20210701", u"20210731", u"1000", u"1400", u"", u"", 10, 0, 1500},
        {u"20210701", u"20210731", u"1000", u"1400", u"", u"", 9, 59, 1800},
        // A window that ends before it starts never opens.
        {u"20210701", u"20210731", u"1400", u"1000", u"", u"", 12, 0, 1800},
        {u"20210701", u"20210731", u"1400", u"1000", u"", u"", 15, 0, 1800},
        // No times at all: no time limit.
        {u"20210701", u"20210731", u"", u"", u"", u"", 23, 59, 1500},
        // An empty window beside a set one matches only in the minute 00:00.
        {u"20210701", u"20210731", u"", u"", u"1000", u"1400", 0, 0, 1500},
        {u"20210701", u"20210731", u"", u"", u"1000", u"1400", 0, 1, 1800},
        // Days as numbers: an empty last day never applies, an empty first day has no lower limit.
        {u"20210701", u"", u"", u"", u"", u"", 12, 0, 1800},
        {u"", u"20210731", u"", u"", u"", u"", 12, 0, 1500},
        {u"", u"20210714", u"", u"", u"", u"", 12, 0, 1800},
        {u"20210715", u"20210715", u"", u"", u"", u"", 12, 0, 1500},
        {u"20210716", u"20210731", u"", u"", u"", u"", 12, 0, 1800},
    };
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        GdsCodeRec.GcdStdtsale = QString::fromUtf16(c.firstDay);
        GdsCodeRec.GcdEddtsale = QString::fromUtf16(c.lastDay);
        GdsCodeRec.GcdSttmsale1 = QString::fromUtf16(c.st1);
        GdsCodeRec.GcdEdtmsale1 = QString::fromUtf16(c.ed1);
        GdsCodeRec.GcdSttmsale2 = QString::fromUtf16(c.st2);
        GdsCodeRec.GcdEdtmsale2 = QString::fromUtf16(c.ed2);
        at(c.h, c.m);
        const auto name = QString::fromUtf16(c.firstDay) + u'-' + QString::fromUtf16(c.lastDay) + u' '
                          + QString::fromUtf16(c.st1) + u'-' + QString::fromUtf16(c.ed1) + u'/'
                          + QString::fromUtf16(c.st2) + u'-' + QString::fromUtf16(c.ed2) + u' '
                          + QString::number(c.h * 100 + c.m);
        EXPECT_EQ(price(row), C(c.price)) << name.toStdString();
        EXPECT_EQ(cell(ColSpecialPrice, row), c.price == 1500 ? u"1500" : u"") << name.toStdString();
        EXPECT_EQ(cell(ColSpecialLevel, row), c.price == 1500 ? u"0,0" : u"") << name.toStdString();
    }
}

TEST_P(SpecialPricesTest, WindowLevelsDecidePerWindow)
{
    openToAll();
    // Window 1 only for grade 3 and up, window 2 for everybody later in the day.
    GdsCodeRec.GcdSaleGbn11 = 1;
    GdsCodeRec.GcdSaleGbn12 = 3;
    GdsCodeRec.GcdSttmsale2 = QStringLiteral("1600");
    GdsCodeRec.GcdEdtmsale2 = QStringLiteral("1800");
    at(11, 0);
    EXPECT_EQ(price(1), C(1800)) << "window 1 is not open to a walk-in";
    EXPECT_EQ(cell(ColSpecialPrice, 1), u"1500") << "the mark only asks for a valid pair";
    customer(3);
    EXPECT_EQ(price(2), C(1500));
    CurrentCstRec = CstCodeRow{};
    at(17, 0);
    EXPECT_EQ(price(3), C(1500));
}

TEST_P(SpecialPricesTest, MarksOnlyBelowABasePrice)
{
    customer(4);
    for (int row : {1, 2, 3, 4}) {
        GridSet(grid, row, ColSpecialPrice, QStringLiteral("77"));
        GridSet(grid, row, ColSpecialLevel, QStringLiteral("9,9"));
    }
    // Not below the base price: nothing written, the price stays.
    GdsCodeRec.GcdSalega = C(1800);
    EXPECT_EQ(price(1), C(1800));
    EXPECT_EQ(cell(ColSpecialPrice, 1), u"77");
    EXPECT_EQ(cell(ColSpecialLevel, 1), u"9,9");
    // No base price at all: the same, and the level may still price it.
    GdsCodeRec.GcdSalega = C(1500);
    GdsCodeRec.GcdMech = C(0);
    GdsCodeRec.GcdMech2 = C(0);
    EXPECT_EQ(price(2), C(0));
    EXPECT_EQ(cell(ColSpecialPrice, 2), u"77");
    GdsCodeRec.GcdSpmech = C(1300);
    SalePriceLevel = kLevelSpecialA;
    EXPECT_EQ(price(2), C(1300));
    SalePriceLevel = kLevelStandard;
    // A special price of 0: no mark, but the pricing pass still writes the base price.
    GdsCodeRec.GcdMech = C(2000);
    GdsCodeRec.GcdMech2 = C(1800);
    GdsCodeRec.GcdSalega = C(0);
    EXPECT_EQ(price(3), C(1800));
    EXPECT_EQ(cell(ColSpecialPrice, 3), u"1800");
    EXPECT_EQ(cell(ColSpecialLevel, 3), u"9,9");
    // A pair that is not valid opens the offer to nobody and marks nothing.
    GdsCodeRec.GcdSalega = C(1500);
    GdsCodeRec.GcdSaleGbn1 = 2;
    GdsCodeRec.GcdSaleGbn2 = 0;
    EXPECT_EQ(price(4), C(1800));
    EXPECT_EQ(cell(ColSpecialPrice, 4), u"77");
}

TEST_P(SpecialPricesTest, PriceLevelsAfterTheOffer)
{
    customer(3);
    GdsLookupResult.TpsMech1 = C(0);
    SalePriceLevel = kLevelAccount;
    EXPECT_EQ(price(), C(2000)) << "no account price: the regular price, even in the period";
    GdsLookupResult.TpsMech1 = C(1234);
    EXPECT_EQ(price(), C(1234));
    SalePriceLevel = -1;   // the chooser with no selection
    EXPECT_EQ(price(), C(1500));
    SalePriceLevel = kLevelSpecialA;
    GdsCodeRec.GcdSaleSel = 0;
    GdsCodeRec.GcdSpmech = C(1900);
    EXPECT_EQ(price(), C(1800)) << "price B in the period stays below the special price A";
}

TEST_P(SpecialPricesTest, EachLineReadsThePeriodAgain)
{
    GdsCodeRec.GcdSaleSel = 0;
    EXPECT_EQ(price(1), C(1800));
    conn().execute(QStringLiteral("UPDATE SleDate SET SldSaleSel=9"));
    EXPECT_EQ(price(2), C(2000));
    conn().execute(QStringLiteral("DELETE FROM SleDate"));
    EXPECT_EQ(price(3), C(2000)) << "an emptied table keeps the period read last";
    conn().execute(QStringLiteral("DROP TABLE SleDate"));
    EXPECT_THROW(price(4), PosError);
}

ZEVPOS_DB_TEST(SpecialPricesTest);

} // namespace

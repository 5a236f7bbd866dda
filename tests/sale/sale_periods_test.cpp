// The store's sale period: its label, and its reading from SleDate before every priced line.
#include "support/store_fixture.h"

#include "core/session.h"
#include "sale/sale_periods.h"
#include "support/test_values.h"

#include <vector>

namespace {

TEST(SalePeriodLabel, CaptionAndColourByKindAndDate)
{
    // Dates are numbers in year, month, day order, so 20210731 is 31 July 2021, and 0 is an empty
    // end.
    struct Case {
        int kind;
        long long start, end, date;
        const char16_t* caption;
        uint32_t color;
    };
    const Case cases[] = {
        {1, 20210701, 20210731, 20210715, u"2021.07.01~2021.07.31(세일중임)", 0x000000FF},
        {1, 20210701, 20210731, 20210701, u"2021.07.01~2021.07.31(세일중임)", 0x000000FF},   // first day
        {1, 20210701, 20210731, 20210731, u"2021.07.01~2021.07.31(세일중임)", 0x000000FF},   // last day
        {1, 20210701, 20210731, 20210801, u"2021.07.01~2021.07.31", 0},
        {9, 20210701, 20210731, 20210715, u"2021.07.01~2021.07.31", 0},                      // switched off
        {1, 0, 0, 20210715, u"", 0},
        // One end empty: the picture fills from the right and pads with blanks.
        {1, 0, 20210731, 20210715, u"    .  . 0~2021.07.31(세일중임)", 0x000000FF},
    };
    for (const Case& c : cases) {
        SalePeriodRec p;
        p.Kind = int16_t(c.kind);
        p.Start = C(c.start);
        p.End = C(c.end);
        // The date is passed in, so these cases need no store. With kind 1, 20210731 still gets
        // the running suffix and colour 0x000000FF, while 20210801 gets the bare dates and colour
        // 0.
        const SalePeriodLabel l = SalePeriodLabelFor(p, C(c.date));
        EXPECT_EQ(l.caption, QString::fromUtf16(c.caption)) << c.kind << " " << c.start << " " << c.date;
        EXPECT_EQ(l.color, c.color) << c.kind << " " << c.start << " " << c.date;
    }
}

// Gives each test an empty SleDate table and gathers in shown the labels that LoadSalePeriods
// sends to the sink.
class SalePeriodsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (IsSkipped())
            return;
        createTables({"SleDate"});
        SetSalePeriodLabelSink([this](const SalePeriodLabel& l) { shown.push_back(l); });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is taken out before the fixture goes away.
        SetSalePeriodLabelSink({});
        StoreTest::TearDown();
    }
    std::vector<SalePeriodLabel> shown;
};

TEST_P(SalePeriodsTest, FirstRowByNumberAndTheLabelShown)
{
    // Number 2 goes in first, so taking rows in order of insertion would give the 2020 period and
    // fail the checks below.
    insert(QStringLiteral("SleDate"), {{"SldNo", 2}, {"SldSaleSel", 1}, {"SldStDate", u"20200101"},
                                       {"SldEdDate", u"20201231"}});
    insert(QStringLiteral("SleDate"), {{"SldNo", 1}, {"SldSaleSel", 1}, {"SldStDate", u"20210701"},
                                       {"SldEdDate", u"20210731"}, {"SldSaleGbn1", 1}, {"SldSaleGbn2", 3}});
    const SalePeriodLabel l = LoadSalePeriods();
    EXPECT_EQ(SalePeriod.Kind, 1);
    EXPECT_EQ(SalePeriod.Start, C(20210701));
    EXPECT_EQ(SalePeriod.End, C(20210731));
    EXPECT_EQ(SalePeriod.SaleGbn1, 1);
    EXPECT_EQ(SalePeriod.SaleGbn2, 3);
    EXPECT_EQ(l.caption, QStringLiteral("2021.07.01~2021.07.31(세일중임)"));
    // One load sends one label; the assertion stops the test here if there is none, since shown[0]
    // is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, l.caption);
    EXPECT_EQ(shown[0].color, kSalePeriodRunningColor);

    // The work date is what counts: the day after the period shows the dates in black.
    WorkDate = {2021, 8, 1};
    EXPECT_EQ(LoadSalePeriods().caption, QStringLiteral("2021.07.01~2021.07.31"));
    // The second load added a second label, so the newest is at the back.
    EXPECT_EQ(shown.back().color, 0u);
}

// SalePeriod is global and a load that finds no row leaves it as it was, so the first check needs
// it empty when the test starts.
TEST_P(SalePeriodsTest, AnEmptyTableKeepsThePeriodReadLast)
{
    EXPECT_EQ(LoadSalePeriods().caption, QString()) << "nothing read yet: no period";
    insert(QStringLiteral("SleDate"), {{"SldNo", 1}, {"SldSaleSel", 9}, {"SldStDate", u"20210701"},
                                       {"SldEdDate", u""}});
    EXPECT_EQ(LoadSalePeriods().caption, QStringLiteral("2021.07.01~    .  . 0")) << "an empty end reads 0";
    EXPECT_EQ(SalePeriod.Kind, 9);
    conn().execute(QStringLiteral("DELETE FROM SleDate"));
    // The returned label is not needed; the checks that follow read SalePeriod itself, which still
    // holds the deleted row's kind and start.
    LoadSalePeriods();
    EXPECT_EQ(SalePeriod.Kind, 9);
    EXPECT_EQ(SalePeriod.Start, C(20210701));
}

TEST_P(SalePeriodsTest, AMissingTableReachesTheCaller)
{
    // SetUp created the table, so it is dropped here to make the read itself fail; the error must
    // come before any label reaches the sink.
    conn().execute(QStringLiteral("DROP TABLE SleDate"));
    EXPECT_THROW(LoadSalePeriods(), PosError);
    EXPECT_TRUE(shown.empty());
}

ZEVPOS_DB_TEST(SalePeriodsTest);

} // namespace

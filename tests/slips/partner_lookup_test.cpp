// Partner limit and the work month's receivable from the partner ledger, on both engines.
#include "support/store_fixture.h"

#include "core/session.h"
#include "slips/partner_lookup.h"
#include "support/test_values.h"

namespace {

// Checks the partner lookups against a small TrsCode table and the July 2021 partner ledger. Each
// test adds ledger rows, calls LoadTrsMisuLimit or GetTrsMonthMisu and compares exact Currency
// values. D gives amounts with decimals from text, so no double is involved, and its text must be
// a valid number because the result is dereferenced unchecked. LoadTrsMisuLimit answers through
// the global TrsLimitResult, while GetTrsMonthMisu returns its sum.
Currency D(const char16_t* text)
{
    return *Currency::fromDecimalText(QStringView(text));
}

class PartnerLookupTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before tables are made.
        if (IsSkipped())
            return;
        createTables({"TrsCode", "TrsMast:TrsMast2107"});
        partner(7, 123, 1, 500000);
        partner(8, kWalkInAccountNo, 0, 0);
    }
    void TearDown() override
    {
        // The result is a global and would otherwise carry over into the next test.
        TrsLimitResult = TrsLimitResultRec{};
        StoreTest::TearDown();
    }
    void partner(long long key, long long no, int limited, long long limit)
    {
        insert(QStringLiteral("TrsCode"), {{"TcdKey", C(key)}, {"TcdNo", C(no)}, {"TcdName", u"거래처"},
                                           {"TcdSss5", limited}, {"TcdVelda", C(limit)}});
    }
    void ledger(long long key, const char16_t* date, Currency mcMisu, Currency miMiji)
    {
        // Year, month and day are cut from the same text as TmsDate, so the columns always agree.
        const QString d = QString::fromUtf16(date);
        insert(QStringLiteral("TrsMast2107"),
               {{"TmsYear", d.left(4).toInt()}, {"TmsMon", d.mid(4, 2).toInt()}, {"TmsDay", d.right(2).toInt()},
                {"TmsTrsKey", C(key)}, {"TmsDate", d}, {"TmsMcMisu", mcMisu}, {"TmsMiMiji", miMiji}},
               "TrsMast");
    }
};

TEST_P(PartnerLookupTest, LimitOfAKnownAndAnUnknownPartner)
{
    LoadTrsMisuLimit(C(7));
    EXPECT_EQ(TrsLimitResult.TcdSss5, 1);
    EXPECT_EQ(TrsLimitResult.TcdVelda, C(500000));
    // The unknown partner must overwrite the 1 and 500000 left by partner 7.
    LoadTrsMisuLimit(C(99));
    EXPECT_EQ(TrsLimitResult.TcdSss5, 0);
    EXPECT_EQ(TrsLimitResult.TcdVelda, C(0));
    // The walk-in account is a partner like any other.
    TrsLimitResult.TcdVelda = C(1);
    LoadTrsMisuLimit(C(8));
    EXPECT_EQ(TrsLimitResult.TcdVelda, C(0));
}

TEST_P(PartnerLookupTest, ReceivableSumsTheWorkMonthsLedgerOnly)
{
    ledger(7, u"20210701", D(u"10000.25"), C(0));
    ledger(7, u"20210712", C(30000), D(u"2500.5"));
    ledger(7, u"20210731", C(5000), C(1000));
    ledger(7, u"20210630", C(900000), C(0));   // a June row in the July table does not count
    ledger(8, u"20210702", C(777), C(0));       // another partner
    // 10000.25 + (30000 - 2500.5) + (5000 - 1000) = 41499.75.
    EXPECT_EQ(GetTrsMonthMisu(C(7)), D(u"41499.75"));
    EXPECT_EQ(GetTrsMonthMisu(C(99)), C(0));

    // More paid out than owed: negative.
    ledger(8, u"20210703", C(0), C(1000));
    // 777 - 1000 = -223.
    EXPECT_EQ(GetTrsMonthMisu(C(8)), C(-223));
}

TEST_P(PartnerLookupTest, ExactOverManyRows)
{
    // Summing doubles would drift here.
    for (int day = 1; day <= 28; ++day)
        for (int k = 0; k < 4; ++k)
            insert(QStringLiteral("TrsMast2107"),
                   {{"TmsYear", 2021}, {"TmsMon", 7}, {"TmsDay", day}, {"TmsTrsKey", C(100 + k)},
                    {"TmsDate", QStringLiteral("202107%1").arg(day, 2, 10, QLatin1Char('0'))},
                    {"TmsMcMisu", D(u"12345.67")}, {"TmsMiMiji", D(u"0.1")}},
                   "TrsMast");
    // 28 days of 12345.67 - 0.1 = 12345.57 make 345675.96.
    EXPECT_EQ(GetTrsMonthMisu(C(101)), D(u"345675.96"));
}

TEST_P(PartnerLookupTest, MissingMonthLedgerReachesTheCaller)
{
    // Only July's ledger table was created, so August's is missing.
    WorkDate = {2021, 8, 2};
    EXPECT_THROW(GetTrsMonthMisu(C(7)), PosError);
}

ZEVPOS_DB_TEST(PartnerLookupTest);

} // namespace

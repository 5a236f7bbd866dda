// The tender window's arithmetic by tables: the amount due by the cut-off unit, the sums with a
// negative due, the whole-slip discount and its range, the change deduction, the key guard, the
// customer balance test, the own gift certificates in points and the usable amounts.
#include "payment/tender_math.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

TEST(TenderMath, DueMovesByTheLastCharacterAgainstTheCutOffUnit)
{
    struct Case { const char* total; int julsa; const char* due; };
    const Case cases[] = {
        {"12344", 4, "12340"}, {"12345", 4, "12350"}, {"12340", 4, "12340"},
        {"12341", 0, "12350"}, {"12349", 9, "12340"}, {"5", 4, "10"}, {"4", 4, "0"},
        // Negative dues move by the same digit: up past the unit, toward zero otherwise.
        {"-12344", 4, "-12340"}, {"-12347", 4, "-12344"}, {"-12341", 0, "-12332"},
        // The last character of the text, a decimal one included.
        {"100.5", 4, "105.5"}, {"0", 4, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TenderDue(C(c.total), c.julsa), C(c.due)) << c.total << " unit " << c.julsa;
}

TEST(TenderMath, SumsForceEveryBoxNegativeOnANegativeDue)
{
    TenderBoxAmounts boxes{N(5000), N(-3000), N(0), N(0), N(1000), N(0), N(0)};
    TenderSums s = SumTender(N(-12344), 4, boxes, N(-100));
    EXPECT_EQ(s.Due, N(-12340));
    EXPECT_EQ(boxes[kBoxCash], N(-5000));
    EXPECT_EQ(boxes[kBoxCard], N(-3000));
    EXPECT_EQ(boxes[kBoxOwnGift], N(-1000));
    EXPECT_EQ(s.Received, N(-9100));   // the discount keeps its sign
    EXPECT_EQ(s.Change, N(3240));

    TenderBoxAmounts sale{N(10000), N(-2000), N(0), N(0), N(0), N(0), N(500)};
    s = SumTender(N(12345), 4, sale, N(1230));
    EXPECT_EQ(s.Due, N(12350));
    EXPECT_EQ(sale[kBoxCard], N(-2000));   // a positive due leaves the signs alone
    EXPECT_EQ(s.Received, N(9730));
    EXPECT_EQ(s.Change, N(-2620));
}

TEST(TenderMath, MoneyAgainstTheSalesDirectionInAnyBox)
{
    struct Case { long long total; int box; long long amount; bool against; };
    const Case cases[] = {
        {1200, kBoxCash, -5000, true}, {1200, kBoxCustomer, -1, true}, {1200, kBoxOtherGift, -10, true},
        {1200, kBoxCash, 5000, false}, {1200, kBoxCard, 0, false},
        {-1200, kBoxCash, 1200, true}, {-1200, kBoxCredit, 1, true},
        {-1200, kBoxCash, -1200, false}, {-1200, kBoxCard, -5000, false},
        // A sale of nothing has no direction.
        {0, kBoxCash, -500, false}, {0, kBoxCash, 500, false},
    };
    for (const auto& c : cases) {
        TenderBoxAmounts boxes{};
        boxes[std::size_t(c.box)] = N(c.amount);
        EXPECT_EQ(AgainstSaleDirection(N(c.total), boxes), c.against) << c.total << " box " << c.box << " " << c.amount;
    }
}

TEST(TenderMath, SlipDiscountRoundsToTensAndRefusesRatesOutsideTheRange)
{
    struct Case { const char* total; const char* rate; const char* discount; };
    const Case cases[] = {
        {"12345", "10", "1230"}, {"12250", "10", "1220"}, {"12350", "10", "1240"}, {"12345", "0", "0"},
        {"12345", "100", "12340"}, {"10000", "12.5", "1250"}, {"-12345", "10", "-1240"},
    };
    for (const auto& c : cases) {
        const std::optional<Currency> d = SlipDiscount(C(c.total), C(c.rate));
        ASSERT_TRUE(d) << c.rate;
        EXPECT_EQ(*d, C(c.discount)) << c.total << " at " << c.rate;
    }
    for (const char* rate : {"200", "100.01", "-5", "-0.01"})
        EXPECT_FALSE(SlipDiscount(N(12345), C(rate))) << rate;
}

TEST(TenderMath, ChangeDeductionTakesTheLastTwoCharacters)
{
    EXPECT_EQ(ChangeDeduction(N(12345)), N(45));
    EXPECT_EQ(ChangeDeduction(N(12300)), N(0));
    EXPECT_EQ(ChangeDeduction(N(7)), N(7));
    EXPECT_EQ(ChangeDeduction(N(-5)), N(-5));
    EXPECT_EQ(ChangeDeduction(N(-12345)), N(45));
}

TEST(TenderMath, OneToNineWonInAnyOfSixBoxesRefusesTheTenderKeys)
{
    for (int b = kBoxCash; b < kTenderBoxes; ++b) {
        for (long long v : {5LL, -5LL, 9LL, 10LL, -10LL, 0LL}) {
            TenderBoxAmounts boxes{};
            boxes[std::size_t(b)] = N(v);
            const bool small = v != 0 && v > -10 && v < 10;
            EXPECT_EQ(TenderKeysRefused(boxes), small && b != kBoxCustomer) << "box " << b << " holding " << v;
        }
    }
}

TEST(TenderMath, CustomerBalance)
{
    using R = CustomerBalance;
    // Money kept as money, one unit 100 won, 5,000 usable, 10,000 due.
    CustomerBalanceInput base;
    base.UsableMoney = N(5000);
    base.UsablePoints = N(800);
    base.Due = N(10000);
    base.UnitMoney = N(100);
    base.Total = N(10000);
    struct Case { long long amount; long long deduction; bool inPoints; long long unit; long long total; long long due; R want; };
    const Case cases[] = {
        {0, 0, false, 100, 10000, 10000, R::Ok},
        {300, 0, false, 100, 10000, 10000, R::Ok},
        {250, 0, false, 100, 10000, 10000, R::BadAmount},       // not a whole number of units
        {50, 0, false, 100, 10000, 10000, R::MoneyShort},       // below one unit
        {6000, 0, false, 100, 10000, 10000, R::MoneyShort},     // beyond the usable money
        {-300, 0, false, 100, 10000, 10000, R::MoneyShort},     // negative on a sale
        {5000, 0, false, 100, 10000, 4000, R::BadAmount},       // beyond the amount due
        {250, 50, false, 100, 10000, 10000, R::Ok},             // the change deduction's amount
        {900, 0, true, 100, 10000, 10000, R::PointsShort},      // beyond the usable points
        {700, 0, true, 100, 10000, 10000, R::Ok},
        {-700, 0, true, 100, -10000, -10000, R::Ok},            // a return checks no points
        {-300, 0, false, 100, -10000, -10000, R::Ok},           // a return compares magnitudes
        {-6000, 0, false, 100, -10000, -10000, R::MoneyShort},
        // A store without a unit skips the whole-unit test instead of dividing by 0.
        {250, 0, false, 0, 10000, 10000, R::Ok},
        // An amount no 32-bit count holds is refused, not a run-time error.
        {3000000000LL, 0, false, 100, 10000, 10000, R::MoneyShort},
    };
    for (const auto& c : cases) {
        CustomerBalanceInput in = base;
        in.Amount = N(c.amount);
        in.Deduction = N(c.deduction);
        in.InPoints = c.inPoints;
        in.UnitMoney = N(c.unit);
        in.Total = N(c.total);
        in.Due = N(c.due);
        EXPECT_EQ(CustomerBalanceOf(in), c.want) << c.amount << " unit " << c.unit;
    }
    CustomerBalanceInput big = base;
    big.UsableMoney = N(9999999999LL);
    big.Due = N(9999999999LL);
    big.Amount = N(3000000000LL);
    EXPECT_EQ(CustomerBalanceOf(big), R::BadAmount);
    big.UnitMoney = N(0);
    EXPECT_EQ(CustomerBalanceOf(big), R::BadAmount);
}

TEST(TenderMath, OwnGiftCertificatesInPointsAreCutToTens)
{
    struct Case { long long amount; long long total; long long points; std::optional<long long> want; };
    const Case cases[] = {
        {1237, 10000, 5000, 1230}, {5000, 10000, 5000, 5000}, {6000, 10000, 5000, std::nullopt},
        {0, 10000, 5000, std::nullopt}, {-1230, 10000, 5000, std::nullopt},
        {-1235, -10000, 0, -1240}, {-15, -10000, 0, -20}, {1230, -10000, 0, std::nullopt}, {0, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Currency> r = OwnGiftPoints(N(c.amount), N(c.total), N(c.points));
        ASSERT_EQ(r.has_value(), c.want.has_value()) << c.amount;
        if (r) {
            EXPECT_EQ(*r, N(*c.want)) << c.amount;
        }
    }
}

TEST(TenderMath, UsableAmountsCountWholeUnits)
{
    EXPECT_EQ(UsableAmount(N(125000), N(10000), N(500)), N(6000));
    EXPECT_EQ(UsableAmount(N(999), N(1000), N(500)), N(0));
    EXPECT_EQ(UsableAmount(N(-1500), N(1000), N(500)), N(-1000));   // floor, not cut
    EXPECT_EQ(UsableAmount(N(1500), N(0), N(500)), N(0));
    EXPECT_EQ(ShownAmount(u"-12,345"), N(-12345));
    EXPECT_EQ(ShownAmount(u""), N(0));
    EXPECT_EQ(ShownAmount(u"abc"), N(0));
}

TEST(TenderMath, SpreadRatiosAndShares)
{
    struct Case { long long total; long long card; double r; double c; };
    const Case cases[] = {
        {10000, 3333, 0.33, 0.67}, {10000, 10000, 1, 0}, {10000, 0, 0, 1}, {0, 5000, 0, 1},
        {-10000, -3333, 0.33, 0.67}, {10000, 3350, 0.34, 0.66}, {10000, 3250, 0.32, 0.68},
    };
    for (const auto& c : cases) {
        const SpreadRatios k = SpreadRatiosOf(N(c.total), N(c.card));
        EXPECT_DOUBLE_EQ(k.Card, c.r) << c.card << "/" << c.total;
        EXPECT_DOUBLE_EQ(k.Cash, c.c) << c.card << "/" << c.total;
    }
    const SpreadRatios k = SpreadRatiosOf(N(10000), N(3333));
    EXPECT_EQ(QuantityShare(N(3), k.Cash), C("2.01"));
    EXPECT_EQ(QuantityShare(N(3), k.Card), C("0.99"));
    EXPECT_EQ(AmountShare(N(10000), k.Cash), N(6700));
    EXPECT_EQ(AmountShare(N(10000), k.Card), N(3300));
    EXPECT_EQ(AmountShare(N(333), k.Card), C("109.89"));   // not cut to whole won
    EXPECT_EQ(QuantityShare(N(-3), k.Cash), C("-2.01"));
}

} // namespace

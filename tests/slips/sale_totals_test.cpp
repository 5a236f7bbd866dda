// The sale's arithmetic over plain values: ten-rounding, line discount percent, supply value and
// VAT, the totals over sale, return, free-goods, bundle and tax-free lines, free-goods quantities
// and the whole-sale discount.
#include "slips/sale_totals.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

namespace {

// For whole amounts; C takes decimal text and serves the cases with a fraction, such as 1235.5.
Currency W(long long v) { return Currency::fromInt(v); }

// The last digit has to be greater than the unit to go up. With unit 5 the 5 of 12,345 falls to
// 12,340; with unit 10 no digit is greater, so everything falls. Order matters for fractions:
// 1,235.5 first becomes 1,236 and then 1,240.
TEST(SaleArithmetic, TenRoundingByTheLastDigitAgainstTheUnit)
{
    struct Case { const char* amount; int unit; const char* rounded; };
    const Case cases[] = {
        // Unit 5: 6 to 9 go up, 1 to 5 go down, the sign stays.
        {"12346", 5, "12350"}, {"12345", 5, "12340"}, {"-12347", 5, "-12350"}, {"-12344", 5, "-12340"},
        {"6", 5, "10"},        {"5", 5, "0"},         {"-6", 5, "-10"},        {"12340", 5, "12340"},
        // Unit 10: everything is cut down to tens.
        {"12349", 10, "12340"}, {"1234", 10, "1230"}, {"5679", 10, "5670"},    {"-12349", 10, "-12340"},
        {"0", 10, "0"},         {"9", 10, "0"},
        // A fraction of a won goes first, halves to even.
        {"1235.5", 5, "1240"}, {"1234.5", 5, "1230"}, {"1230.4", 10, "1230"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TenRound(C(c.amount), c.unit), C(c.rounded)) << c.amount << " unit " << c.unit;
}

// The percent is the part of the gross that was taken off. 945 of 1,000 is 5.5 percent and goes to
// 6, 955 is 4.5 and goes to 4. A gross of 0, an amount of 0 or no difference gives no value.
TEST(SaleArithmetic, LineDiscountPercentHalvesToEven)
{
    struct Case { long long gross; long long amount; int percent; };   // -1: the cell shows nothing
    const Case cases[] = {
        {10000, 9000, 10}, {10000, 10000, -1}, {0, 500, -1},   {1000, 0, -1},
        {1000, 945, 6},    {1000, 955, 4},     {3600, 3335, 7}, {-10000, -9000, 10},
        {1000, 1100, -10},   // an amount above the gross shows a negative percent
    };
    for (const Case& c : cases) {
        const auto p = LineDcPercent(W(c.gross), W(c.amount));
        // Because -1 stands for "no value" in the table, a true result of -1 percent cannot be
        // listed as a case.
        if (c.percent == -1)
            EXPECT_FALSE(p) << c.gross << " " << c.amount;
        else
            EXPECT_EQ(p, std::optional<Currency>(W(c.percent))) << c.gross << " " << c.amount;
    }
}

// The tax-free part comes off first, the rest is divided by 1.1, and 0.5 is added whatever the
// sign. A return is therefore not the mirror of its sale: 10,900 gives 9,910, but -10,900 is
// -9,909.09, then -9,908.59, and ends at -9,909.
TEST(SaleArithmetic, SupplyValueFromTheTaxedTotal)
{
    struct Case { long long total; long long taxFree; long long supply; };
    const Case cases[] = {
        {12000, 1100, 9910},      // 9,909.09 + 0.5 rounds up
        {11000, 0, 10000},        // exact: 10,000.5 goes to the even 10,000
        {0, 0, 0},     {1100, 1100, 0},   {-12000, -1100, -9909},   {1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupplyValue(W(c.total), W(c.taxFree)), W(c.supply)) << c.total << " " << c.taxFree;
}

// The amount is given apart from quantity and price, so a case can carry a line discount: 3 at
// 1,200 for 3,335 is 265 below its gross of 3,600.
TotalsLine Line(long long qty, long long price, long long amount)
{
    TotalsLine l;
    l.goods = true;
    l.qty = W(qty);
    l.price = W(price);
    l.amount = W(amount);
    return l;
}

TEST(SaleArithmetic, TotalsOverSaleReturnFreeBundleAndTaxFreeLines)
{
    struct Case {
        const char* name;
        std::vector<TotalsLine> lines;
        int unit;
        long long total, gross, taxFree, supply, vat, itemCount, discountShown, qtySum;
    };
    TotalsLine taxFree = Line(1, 1000, 1000);
    taxFree.taxFree = true;
    TotalsLine bottled = Line(1, 11000, 11000);
    bottled.deposit = W(100);
    // Free goods carry a negative quantity and amount. With four bought and two given, the total
    // is 2,000, the item count stays 4, the quantity sum is 2 and the 2,000 given away shows as
    // discount.
    TotalsLine free = Line(-2, 1000, -2000);
    free.freeGoods = true;
    TotalsLine bundle = Line(3, 1200, 3335);
    bundle.bundle = true;
    TotalsLine emptyRowWithDeposit;          // not a goods line: counts for its deposit only
    emptyRowWithDeposit.qty = W(2);
    emptyRowWithDeposit.deposit = W(50);
    // In "unit 10" each line is rounded before the sum: 1,230 + 5,670 = 6,900, and the 10 below
    // the gross of 6,910 shows as discount. In the deposit case 2 x 50 = 100 is tax-free against a
    // total of 0, so the supply value is -90 and the VAT -10.
    const Case cases[] = {
        {"unit 10", {Line(1, 1234, 1234), Line(1, 5679, 5679)}, 10, 6900, 6910, 0, 6273, 627, 2, 10, 2},
        {"unit 5", {Line(1, 1234, 1234), Line(1, 5679, 5679)}, 5, 6910, 6910, 0, 6282, 628, 2, 0, 2},
        {"tax-free and deposit", {taxFree, bottled}, 10, 12000, 12000, 1100, 9910, 990, 2, 0, 2},
        {"sale and return", {Line(2, 1500, 3000), Line(-1, 1500, -1500)}, 10, 1500, 1500, 0, 1364, 136, 1, 0, 1},
        {"return rounds by magnitude", {Line(-1, 1237, -1237)}, 5, -1240, -1240, 0, -1127, -113, -1, 0, -1},
        {"free goods", {Line(4, 1000, 4000), free}, 10, 2000, 2000, 0, 1819, 181, 4, 2000, 2},
        {"bundle line unrounded", {bundle}, 10, 3330, 3600, 0, 3028, 302, 3, 270, 3},
        {"deposit of a row without goods", {emptyRowWithDeposit}, 10, 0, 0, 100, -90, -10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SaleTotalsFigures f = ComputeSaleTotals(c.lines, c.unit, true);
        EXPECT_EQ(f.total, W(c.total)) << c.name;
        EXPECT_EQ(f.gross, W(c.gross)) << c.name;
        EXPECT_EQ(f.taxFree, W(c.taxFree)) << c.name;
        EXPECT_EQ(f.supply, W(c.supply)) << c.name;
        EXPECT_EQ(f.vat, W(c.vat)) << c.name;
        EXPECT_EQ(f.itemCount(), W(c.itemCount)) << c.name;
        EXPECT_EQ(f.discountShown(), W(c.discountShown)) << c.name;
        EXPECT_EQ(f.qtySum, W(c.qtySum)) << c.name;
        // VAT is what remains, so the three parts add up to the total however the supply value was
        // rounded.
        EXPECT_EQ(f.total - f.supply - f.taxFree, f.vat) << c.name;
    }
}

TEST(SaleArithmetic, LineResultsRewriteOnlyRoundedNonBundleAmounts)
{
    TotalsLine bundle = Line(3, 1200, 3335);
    bundle.bundle = true;
    const std::vector<TotalsLine> lines = {Line(1, 1250, 1239), Line(1, 1230, 1230), bundle, TotalsLine{}};
    std::vector<TotalsLineResult> r;
    ComputeSaleTotals(lines, 10, true, &r);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].rewrite);
    EXPECT_EQ(r[0].amount, W(1230));
    EXPECT_EQ(r[0].dcPercent, std::optional<Currency>(W(2))) << "taken against the amount written back";
    EXPECT_FALSE(r[1].rewrite);
    EXPECT_FALSE(r[1].dcPercent);
    EXPECT_FALSE(r[2].rewrite) << "a bundle line is never ten-rounded";
    EXPECT_EQ(r[2].amount, W(3335));
    EXPECT_EQ(r[2].dcPercent, std::optional<Currency>(W(7)));
    EXPECT_FALSE(r[3].dcPercent);

    // Without write-back the cell keeps 1,239, and the percent is taken against it.
    ComputeSaleTotals(lines, 10, false, &r);
    // 11 off 1,250 is 0.88 percent and shows as 1.
    EXPECT_EQ(r[0].dcPercent, std::optional<Currency>(W(1)));
}

// Bought over step, less what was already given, with the sign turned: 4 over 2 less 1 gives -1.
// Halves go to even, so 3 gives -2 and 5 gives -2 too. A step of 0 gives 0 instead of dividing,
// and a return of 4 gives +2.
TEST(SaleArithmetic, FreeGoodsQuantityIsNegativeAndHalvesToEven)
{
    struct Case { long long bought; long long given; int step; long long qty; };
    const Case cases[] = {
        {4, -1, 2, -1}, {3, 0, 2, -2}, {5, 0, 2, -2}, {7, 0, 2, -4},
        {0, 0, 2, 0},   {4, 0, 0, 0},  {6, -3, 2, 0}, {-4, 0, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeGoodsQuantityOf(W(c.bought), W(c.given), c.step), W(c.qty))
            << c.bought << " " << c.given << " " << c.step;
}

// The factor is one less the rate in hundredths, and the product is cut toward zero: 5,970 x 0.9 =
// 5,373 becomes 5,370, and -5,970 gives -5,370. A base of 9 leaves 8.1, which is cut to 0.
TEST(SaleArithmetic, WholeSaleDiscountCutsToTens)
{
    struct Case { long long rate; const char* factor; long long base; long long amount; };
    const Case cases[] = {
        {10, "0.9", 5970, 5370},   {10, "0.9", -5970, -5370}, {15, "0.85", 1005, 850},
        {30, "0.7", 1990, 1390},   {2, "0.98", 999, 970},     {10, "0.9", 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllDcFactor(W(c.rate)), C(c.factor)) << c.rate;
        EXPECT_EQ(AllDcAmount(W(c.base), AllDcFactor(W(c.rate))), W(c.amount)) << c.rate << " " << c.base;
    }
}

} // namespace

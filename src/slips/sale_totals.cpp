/*
 * Works out the sale's figures from plain row values, in whole won where rounding applies.
 * ComputeSaleTotals gives each goods row a result through LineTotals, SumSaleTotals adds rows and
 * results into a TotalsSums, and FinishTotals derives the rounded totals, supply value, VAT and
 * discount from those sums. A caller that keeps running sums can use AddToSums and FinishTotals
 * directly and reach the same figures. Free-goods quantity and whole-sale discount are separate
 * helpers.
 */
#include "slips/sale_totals.h"

#include "core/money_ops.h"

#include <cstdlib>

Currency SaleQuantityTotal;
PaymentWindowMarksRec PaymentWindowMarks;

void ClearPaymentWindowMarks() { PaymentWindowMarks = {}; }

namespace {

constexpr int16_t kKeepDecimals = 1;   // CurDiv leaves the four decimals

int64_t WholeWon(Currency c)
{
    return c.raw() / Currency::kScale;
}

Currency Abs(Currency c)
{
    return c < Currency() ? -c : c;
}

// Whole won down to tens, toward zero.
Currency CutToTens(Currency c)
{
    const int64_t w = WholeWon(c.truncate());
    return Currency::fromInt(w - w % 10);
}

} // namespace

Currency TenRound(Currency amount, int julsa)
{
    const Currency whole = amount.roundHalfEven();
    const int64_t w = WholeWon(whole);
    // The last digit is taken from the magnitude, as % on a negative number gives a negative
    // remainder. With julsa 5, 1235 becomes 1230, 1236 becomes 1240 and -1236 becomes -1240; with
    // 10 the digit is never above the unit, so it is always cut.
    const int64_t magnitude = w < 0 ? -w : w;
    const int64_t d = magnitude % 10;
    if (d == 0)
        return whole;
    const int64_t rounded = d > julsa ? magnitude + 10 - d : magnitude - d;
    return Currency::fromInt(w < 0 ? -rounded : rounded);
}

std::optional<Currency> LineDcPercent(Currency gross, Currency amount)
{
    // Signs are dropped so that a return line shows the same percent as a sale. Gross 2000 and
    // amount 1990 give exactly 0.5, which goes to 0.
    const Currency g = Abs(gross);
    const Currency a = Abs(amount);
    if (g.isZero() || a.isZero() || g == a)
        return std::nullopt;
    // Multiplied first, so that a half is exact in the quotient.
    return CurDiv(CurMul(g - a, Currency::fromInt(100), kKeepDecimals), g, kRoundHalfEven);
}

Currency SupplyValue(Currency total, Currency taxFree)
{
    const Currency net = CurDiv(total - taxFree, Currency::fromRaw(11000), kKeepDecimals);
    return (net + Currency::fromRaw(5000)).roundHalfEven();
}

TotalsLineResult LineTotals(const TotalsLine& l, int julsa, bool writeBack)
{
    TotalsLineResult r;
    r.gross = l.qty.roundHalfEven() * l.price;
    r.amount = l.amount;
    if (!l.bundle) {
        r.amount = TenRound(l.amount, julsa);
        r.rewrite = r.amount != l.amount;
    }
    // The percent must match the amount the cell will show: without write-back the cell keeps the
    // unrounded amount, so that one is compared.
    r.dcPercent = LineDcPercent(r.gross, writeBack && r.rewrite ? r.amount : l.amount);
    return r;
}

void AddToSums(TotalsSums& s, const TotalsLine& l, const TotalsLineResult& r, int sign)
{
    // Taking a line away needs the same line and result that were added; a result recomputed after
    // an edit would leave a remainder in the sums.
    const auto add = [sign](Currency& to, Currency v) { to = sign > 0 ? to + v : to - v; };
    if (l.goods) {
        if (l.freeGoods) {
            add(s.freeQty, l.qty);
            add(s.freeAmount, l.amount);
        }
        add(s.qtySum, l.qty);
        add(s.total, r.amount);
        add(s.gross, r.gross);
        if (l.taxFree)
            add(s.taxFree, r.amount);
    }
    if (!l.deposit.isZero())
        add(s.deposits, l.deposit * l.qty);
}

SaleTotalsFigures FinishTotals(const TotalsSums& s, int julsa)
{
    SaleTotalsFigures f;
    f.freeQty = s.freeQty;
    f.freeAmount = s.freeAmount;
    f.qtySum = s.qtySum;
    f.deposits = s.deposits;
    f.total = TenRound(s.total, julsa);
    f.gross = TenRound(s.gross, julsa);
    f.taxFree = s.taxFree + s.deposits;
    f.supply = SupplyValue(f.total, f.taxFree);
    // VAT is the remainder, so supply, VAT and tax-free part always add up to the total: 10000
    // with nothing tax-free gives 9091 and 909.
    f.vat = f.total - f.supply - f.taxFree;
    f.discount = f.gross - f.total;
    return f;
}

SaleTotalsFigures SumSaleTotals(const std::vector<TotalsLine>& lines, const std::vector<TotalsLineResult>& results,
                                int julsa)
{
    TotalsSums s;
    for (std::size_t i = 0; i < lines.size(); ++i)
        AddToSums(s, lines[i], results[i], 1);
    return FinishTotals(s, julsa);
}

SaleTotalsFigures ComputeSaleTotals(const std::vector<TotalsLine>& lines, int julsa, bool writeBack,
                                    std::vector<TotalsLineResult>* results)
{
    std::vector<TotalsLineResult> own;
    std::vector<TotalsLineResult>& r = results ? *results : own;
    // Entries from an earlier call are wiped, and rows without goods keep an empty result so that
    // indexes still match the rows.
    r.assign(lines.size(), {});
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].goods)
            r[i] = LineTotals(lines[i], julsa, writeBack);
    return SumSaleTotals(lines, r, julsa);
}

Currency FreeGoodsQuantityOf(Currency bought, Currency given, int step)
{
    if (step == 0 || bought.isZero())
        return Currency();
    const Currency sets = CurDiv(bought, Currency::fromInt(step), kKeepDecimals);
    return (-(sets + given)).roundHalfEven();
}

Currency AllDcFactor(Currency rate)
{
    const Currency hundred = Currency::fromInt(100);
    // A rate of 12.5 leaves 87.5, and 0.875 is cut to 0.87.
    return CurDiv(CurSub(hundred, rate, kRoundCutDec2), hundred, kRoundCutDec2);
}

Currency AllDcAmount(Currency base, Currency factor)
{
    const Currency cut = CutToTens(Abs(base) * factor);
    return base < Currency() ? -cut : cut;
}

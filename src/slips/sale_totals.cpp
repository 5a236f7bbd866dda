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
    const int64_t magnitude = w < 0 ? -w : w;
    const int64_t d = magnitude % 10;
    if (d == 0)
        return whole;
    const int64_t rounded = d > julsa ? magnitude + 10 - d : magnitude - d;
    return Currency::fromInt(w < 0 ? -rounded : rounded);
}

std::optional<Currency> LineDcPercent(Currency gross, Currency amount)
{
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

SaleTotalsFigures ComputeSaleTotals(const std::vector<TotalsLine>& lines, int julsa, bool writeBack,
                                    std::vector<TotalsLineResult>* results)
{
    SaleTotalsFigures f;
    if (results)
        results->assign(lines.size(), {});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TotalsLine& l = lines[i];
        if (l.goods) {
            if (l.freeGoods) {
                f.freeQty += l.qty;
                f.freeAmount += l.amount;
            }
            f.qtySum += l.qty;
            const Currency gross = l.qty.roundHalfEven() * l.price;
            TotalsLineResult r;
            r.amount = l.amount;
            if (!l.bundle) {
                r.amount = TenRound(l.amount, julsa);
                r.rewrite = r.amount != l.amount;
            }
            f.total += r.amount;
            f.gross += gross;
            if (l.taxFree)
                f.taxFree += r.amount;
            r.dcPercent = LineDcPercent(gross, writeBack && r.rewrite ? r.amount : l.amount);
            if (results)
                (*results)[i] = r;
        }
        f.deposits += l.deposit * l.qty;
    }
    f.total = TenRound(f.total, julsa);
    f.gross = TenRound(f.gross, julsa);
    f.taxFree += f.deposits;
    f.supply = SupplyValue(f.total, f.taxFree);
    f.vat = f.total - f.supply - f.taxFree;
    f.discount = f.gross - f.total;
    return f;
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
    return CurDiv(CurSub(hundred, rate, kRoundCutDec2), hundred, kRoundCutDec2);
}

Currency AllDcAmount(Currency base, Currency factor)
{
    const Currency cut = CutToTens(Abs(base) * factor);
    return base < Currency() ? -cut : cut;
}

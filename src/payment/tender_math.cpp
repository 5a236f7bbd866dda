/*
 * Computes the tender figures from the arguments alone; no state is kept between calls. SumTender
 * takes the due from TenderDue and may change the signs in the caller's boxes before adding them
 * up. The customer and gift tests work on signed amounts, where a negative total means a return.
 * SpreadRatiosOf yields the two ratios that QuantityShare and AmountShare then apply to a goods
 * line.
 */
#include "payment/tender_math.h"

#include "core/money_ops.h"
#include "core/values.h"

#include <cmath>
#include <limits>

namespace {

Currency Abs(Currency v)
{
    return v < Currency() ? -v : v;
}

bool FitsInt32(Currency v)
{
    // Rounded before comparing, because the whole-unit test later uses the same half-even integer.
    const Currency r = v.roundHalfEven();
    return r >= Currency::fromInt(std::numeric_limits<int32_t>::min())
           && r <= Currency::fromInt(std::numeric_limits<int32_t>::max());
}

} // namespace

Currency ShownAmount(QStringView text)
{
    return CurNz(StripChar(text, u","));
}

Currency TenderDue(Currency total, int julsa)
{
    const QString text = total.toString();
    const QChar last = text.isEmpty() ? QChar(u'0') : text.back();
    const int d = last.isDigit() ? last.digitValue() : 0;
    if (d == 0)
        return total;
    const Currency digit = Currency::fromInt(d);
    if (d > julsa)
        return total + Currency::fromInt(10) - digit;
    if (total > Currency())
        return total - digit;
    // Only a negative total gets here, since 0 ends in the digit 0. With a cut-off of 4, -12,343
    // becomes -(12,343 - 3) = -12,340.
    return -(Abs(total) - digit);
}

TenderSums SumTender(Currency total, int julsa, TenderBoxAmounts& boxes, Currency discount)
{
    TenderSums s;
    s.Due = TenderDue(total, julsa);
    // On a return the cashier may type plain amounts: a due of -5,000 with 5,000 in cash turns the
    // box to -5,000, and the change is 0.
    if (s.Due < Currency())
        for (Currency& b : boxes)
            b = -Abs(b);
    s.Received = discount;
    for (Currency b : boxes)
        s.Received += b;
    s.Change = s.Received - s.Due;
    return s;
}

bool AgainstSaleDirection(Currency total, const TenderBoxAmounts& boxes)
{
    for (Currency b : boxes)
        if ((total > Currency() && b < Currency()) || (total < Currency() && b > Currency()))
            return true;
    return false;
}

std::optional<Currency> SlipDiscount(Currency total, Currency rate)
{
    if (rate < Currency() || rate > Currency::fromInt(100))
        return std::nullopt;
    // The floor goes toward minus infinity, so the two signs can differ: 12,345 at 10 percent
    // gives 1,234 and then 1,230, while -12,345 gives -1,235 and then -1,240.
    const double amount = std::floor(total.toDouble() * rate.toDouble() / 100.0);
    // Halves of ten go to the even ten, as the rounding of the default floating-point mode does.
    return Currency::fromDouble(std::nearbyint(amount / 10.0) * 10.0);
}

Currency ChangeDeduction(Currency total)
{
    return CurNz(total.toString().right(2));
}

bool IsSmallAmount(Currency amount)
{
    const Currency a = Abs(amount);
    return a > Currency() && a < Currency::fromInt(10);
}

bool TenderKeysRefused(const TenderBoxAmounts& boxes)
{
    // Relies on the order of TenderBox: the customer box must stay after kBoxOtherGift to be left
    // out.
    for (int b = kBoxCash; b <= kBoxOtherGift; ++b)
        if (IsSmallAmount(boxes[std::size_t(b)]))
            return true;
    return false;
}

CustomerBalance CustomerBalanceOf(const CustomerBalanceInput& in)
{
    const Currency a = in.Amount;
    const Currency m = in.UnitMoney;
    // An empty box, or one filled beside a change deduction, skips every test below.
    if (a.isZero() || !in.Deduction.isZero())
        return CustomerBalance::Ok;
    const bool bothNegative = a < Currency() && in.Total < Currency();
    if (in.InPoints) {
        // On a return paid in points the balance is not compared; the whole-unit and due tests
        // still apply.
        if (!bothNegative && (a > in.UsablePoints || m > a))
            return CustomerBalance::PointsShort;
    } else if (bothNegative ? (Abs(a) > Abs(in.UsableMoney) || Abs(m) > Abs(a)) : (a > in.UsableMoney || m > a)) {
        return CustomerBalance::MoneyShort;
    }
    // The whole-unit test counts in 32-bit integers: a larger amount is no amount a customer has,
    // and a store without a unit has nothing to divide by.
    if (!FitsInt32(a) || !FitsInt32(m))
        return CustomerBalance::BadAmount;
    // An amount of 2,500 with a unit of 1,000 leaves 500 and is refused.
    const int64_t units = m.toInt64HalfEven();
    if (units != 0 && a.toInt64HalfEven() % units != 0)
        return CustomerBalance::BadAmount;
    if (Abs(a) > Abs(in.Due))
        return CustomerBalance::BadAmount;
    return CustomerBalance::Ok;
}

std::optional<Currency> OwnGiftPoints(Currency amount, Currency total, Currency memberPoints)
{
    const Currency ten = Currency::fromInt(10);
    // The cut comes first, so the sign and balance tests judge the amount that is returned, not
    // the one typed.
    const Currency r = CurMul(CurDiv(amount, ten, kRoundFloor), ten, kRoundFloor);
    if (total > Currency()) {
        if (r > Currency() && r <= memberPoints)
            return r;
        return std::nullopt;
    }
    if (r < Currency())
        return r;
    return std::nullopt;
}

Currency UsableAmount(Currency balance, Currency perUnit, Currency unitMoney)
{
    if (perUnit.isZero())
        return Currency();
    // Only full units count: a balance of 2,750 at 1,000 per unit with 500 money per unit gives 2
    // x 500 = 1,000.
    return Currency::fromDouble(std::floor(balance.toDouble() / perUnit.toDouble())) * unitMoney;
}

SpreadRatios SpreadRatiosOf(Currency total, Currency card)
{
    if (total.isZero() || card.isZero())
        return {};
    const double r = std::nearbyint(card.toDouble() / total.toDouble() * 100.0) / 100.0;
    // Cash is the rest of the rounded card ratio, so the two add up to 1: 3,333 of 10,000 gives
    // 0.33 and 0.67.
    return {r, 1.0 - r};
}

Currency QuantityShare(Currency quantity, double ratio)
{
    return Currency::fromDouble(std::nearbyint(quantity.toDouble() * ratio * 100.0) / 100.0);
}

Currency AmountShare(Currency amount, double ratio)
{
    return Currency::fromDouble(amount.toDouble() * ratio);
}

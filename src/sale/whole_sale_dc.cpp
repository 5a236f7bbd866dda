/*
 * Lowers the amounts of the eligible grid lines by one store-wide rate, or sets them back to
 * quantity times price. The short ApplyAllDc fetches the rate and the scale prefixes and hands
 * them to the full one, which walks the rows and passes over those that do not qualify. A rate
 * outside 1 to 30 leaves the grid untouched, for a restore as well.
 */
#include "sale/whole_sale_dc.h"

#include "core/amount_read.h"
#include "core/settings.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "platform/grid.h"
#include "sale/sale_grid.h"
#include "slips/sale_totals.h"
#include "ui/grid_routines.h"

#include <algorithm>

namespace {

// Codes of scale goods (20) and of the store's in-house numbering (11 to 15).
bool FixedSkipPrefix(const QString& two)
{
    static const QStringList prefixes = {QStringLiteral("20"), QStringLiteral("11"), QStringLiteral("12"),
                                         QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")};
    // A code that starts with two blanks is skipped too.
    return two.isEmpty() || prefixes.contains(two);
}

bool InRange(Currency rate)
{
    return rate >= Currency::fromInt(1) && rate <= Currency::fromInt(30);
}

} // namespace

QStringList ScalePrefixList(const QString& julBarcode)
{
    QStringList out;
    const auto keep = [&out](const QString& p) {
        if (p.size() == 2 && !p.contains(u' ') && !out.contains(p))
            out << p;
    };
    // A short setting is no problem, since mid gives an empty text past the end and keep drops it.
    // "2122" gives 21 and 22; the last two characters repeat 22 and are not added again.
    for (int i = 0; i < 10; i += 2)
        keep(julBarcode.mid(i, 2));
    keep(julBarcode.right(2));
    return out;
}

void ApplyAllDc(platform::SpreadGrid& grid, int16_t remove)
{
    ApplyAllDc(grid, remove, PosSettings.giVeldaAllDc, ScalePrefixList(GetRegChar(QStringLiteral("PosJulBarcode"))));
}

void ApplyAllDc(platform::SpreadGrid& grid, int16_t remove, Currency rate, const QStringList& scalePrefixes)
{
    if (!InRange(rate))
        return;
    const Currency factor = AllDcFactor(rate);
    const bool restore = rate <= Currency::fromInt(1) || remove != 0;
    const int rows = std::min(grid.maxRows(), kSaleGridRows);
    for (int row = 1; row <= rows; ++row) {
        const QString code = GridGet(grid, row, ColCode);
        if (code.size() != 13 && code.size() != 8)
            continue;
        const QString two = code.left(2).trimmed();
        if (FixedSkipPrefix(two) || scalePrefixes.contains(two))
            continue;
        const Currency amount = CurNz(GridGet(grid, row, ColAmount));
        if (amount.isZero())
            continue;
        const QString flags = GridGet(grid, row, ColFlags);
        if (flags.contains(u'M') || flags.contains(u'X'))
            continue;
        const Currency qty = CurNz(GridGet(grid, row, ColQty));
        // With 2 at 1000 already lowered to 1800, the base is 2000 again and not 1800. Only the
        // amount is set in this loop, so a second call while ColDc is still zero would lower the
        // lowered amount.
        const Currency price = CurNz(GridGet(grid, row, ColPrice));
        // A line that already carries a discount (an earlier End) starts again from its gross.
        const Currency base = CurNz(GridGet(grid, row, ColDc)).isZero() ? amount : qty * price;
        const Currency next = restore ? qty * price : AllDcAmount(base, factor);
        GridSet(grid, row, ColAmount, next.toString());
    }
}

// Text that is no rate gives 0, which ApplyAllDc refuses as out of range.
Currency AllDcRateFromText(const QString& text)
{
    // A typed decimal keeps its whole part ("7.9" is 7); "1a2" or "1e1" is no rate, as one out of
    // range is none.
    return ReadAmountBox(text, {Currency::fromInt(1), Currency::fromInt(30), 0, true}).value_or(Currency());
}

/*
 * Works out a goods item's unit price in three steps: a base price by sale period, a timed offer
 * where the customer qualifies, and last the chosen price level, which may set both aside.
 * ApplySpecialPrices runs them in that order on the shared records GdsCodeRec, CurrentCstRec,
 * SalePeriod and GdsLookupResult, so the goods must be in place before the call. It tests the
 * offer twice, without a customer for the row's marks and with one for the price.
 */
#include "sale/special_prices.h"

#include "core/values.h"
#include "db/connection.h"
#include "platform/services.h"
#include "sale/price_memory.h"
#include "sale/sale_grid.h"
#include "sale/sale_periods.h"
#include "screen/screen_state.h"
#include "slips/goods_customer_records.h"
#include "slips/goods_lookup.h"
#include "ui/grid_routines.h"

#include <functional>

namespace {

using LevelTest = std::function<bool(int32_t, int32_t)>;

// The times are references into the goods row, so a window must not outlive that row.
struct OfferWindow {
    const QString& start;
    const QString& end;
    int16_t first;
    int16_t second;
};

// The offer's days and hours, compared as numbers; `level` is the pair test of this pass.
bool OfferOpen(const GdsCodeRow& g, Currency date, int32_t hhmm, const LevelTest& level)
{
    if (!(CurNz(g.GcdStdtsale) <= date && date <= CurNz(g.GcdEddtsale)))
        return false;
    // The offer's own pair must pass before the pair of a window counts.
    if (!level(g.GcdSaleGbn1, g.GcdSaleGbn2))
        return false;
    const OfferWindow windows[] = {
        {g.GcdSttmsale1, g.GcdEdtmsale1, g.GcdSaleGbn11, g.GcdSaleGbn12},
        {g.GcdSttmsale2, g.GcdEdtmsale2, g.GcdSaleGbn21, g.GcdSaleGbn22},
        {g.GcdSttmsale3, g.GcdEdtmsale3, g.GcdSaleGbn31, g.GcdSaleGbn32},
    };
    const Currency now = Currency::fromInt(hhmm);
    bool timed = false;
    for (const OfferWindow& w : windows) {
        const Currency start = CurNz(w.start);
        const Currency end = CurNz(w.end);
        // A window with both times zero counts as not set. With 1000 to 1200 as the only window an
        // offer is open at 1130 and 1200 but closed at 1201; with no window set it is open all
        // day.
        if (!start.isZero() || !end.isZero())
            timed = true;
        if (start <= now && now <= end && level(w.first, w.second))
            return true;
    }
    return !timed;
}

} // namespace

bool LevelCodeValid(int32_t first, int32_t second)
{
    return (first == 0 && second == 0) || (first == 1 && second >= 0 && second <= 4);
}

bool LevelCodePasses(int32_t first, int32_t second, Currency customerKey, int32_t grade)
{
    if (first == 0 && second == 0)
        return true;
    // A customer of grade 3 passes (1, 2) and (1, 3) but not (1, 4).
    return first == 1 && second >= 0 && second <= 4 && !customerKey.isZero() && grade >= second;
}

Currency BasePrice(const GdsCodeRow& goods, bool inSalePeriod)
{
    if (inSalePeriod && !goods.GcdMech2.isZero())
        return goods.GcdMech2;
    return goods.GcdMech;
}

Currency PriceForLevel(int32_t level, Currency p, const GdsCodeRow& g, Currency accountPrice)
{
    const auto orRegular = [&g](Currency v) { return v.isZero() ? g.GcdMech : v; };
    // A special price can lower p but not raise it. With p 900 and a regular price of 1000, a
    // special price of 800 gives 800, 950 gives 900, and 0 stands for the regular price and gives
    // 900. A p of 0 is left out of the comparison.
    const auto special = [&](Currency spmech) {
        if (p.isZero())
            return orRegular(spmech);
        return std::min(p, orRegular(spmech));
    };
    // The A, B, C and account levels do not look at p, so a period price or an offer has no effect
    // on them.
    switch (level) {
    case kLevelSaleA:
        return g.GcdMech;
    case kLevelSaleB:
        return orRegular(g.GcdMech2);
    case kLevelSaleC:
        return orRegular(g.GcdMech3);
    case kLevelSpecialA:
        return special(g.GcdSpmech);
    case kLevelSpecialB:
        return special(g.GcdSpmech2);
    case kLevelSpecialC:
        return special(g.GcdSpmech3);
    case kLevelAccount:
        return orRegular(accountPrice);
    default:   // the standard price, or no selection
        return p;
    }
}

int32_t ClockHhmm()
{
    const QTime t = platform::Now().time();
    // 9:05 becomes 905 and 23:59 becomes 2359, so the numbers order as the times do.
    return t.hour() * 100 + t.minute();
}

Currency ApplySpecialPrices(platform::SpreadGrid& grid, int row)
{
    // The lookup that found the goods has read the period in its own statement.
    Recordset carried;
    if (TakeLookupSalePeriod(carried))
        TakeSalePeriodRead(carried);
    else
        LoadSalePeriods();
    // SalePeriod must be loaded by here. The day comes from WorkDateNumber, while the offer's
    // hours are held against the computer's clock.
    const Currency today = WorkDateNumber();
    const GdsCodeRow& g = GdsCodeRec;
    Currency p = BasePrice(g, InSalePeriod(SalePeriod, today));

    if (g.GcdSaleSel == 1) {
        const int32_t hhmm = ClockHhmm();
        const Currency sp = g.GcdSalega;
        // The line is marked with the offer whoever the customer is: the marks tell the later
        // steps of the sale that the goods has an offer at all.
        if (OfferOpen(g, today, hhmm, LevelCodeValid) && !sp.isZero() && !p.isZero() && sp < p) {
            GridSet(grid, row, ColSpecialPrice, sp.toString());
            GridSet(grid, row, ColSpecialLevel,
                    QString::number(g.GcdSaleGbn1) + u',' + QString::number(g.GcdSaleGbn2));
        }
        const Currency cstKey = CurrentCstRec.CcdKey;
        const int32_t grade = CurrentCstRec.CcdDegree;
        const LevelTest forCustomer = [&](int32_t first, int32_t second) {
            return LevelCodePasses(first, second, cstKey, grade);
        };
        // This pass decides the price, and it overwrites the special price column written by the
        // pass above.
        if (OfferOpen(g, today, hhmm, forCustomer) && !p.isZero() && sp < p) {
            if (!sp.isZero())
                p = sp;
            GridSet(grid, row, ColSpecialPrice, p.toString());
        }
    }
    return PriceForLevel(SalePriceLevel, p, g, GdsLookupResult.TpsMech1);
}

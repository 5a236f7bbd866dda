/*
 * Decides which customer grades earn a sale price and applies that price to the grid's lines in
 * place. Each line is judged on its own from its cells and CurrentCstRec, which must already hold
 * the customer.
 */
#include "sale/customer_repricing.h"

#include "core/values.h"
#include "sale/sale_grid.h"
#include "slips/goods_customer_records.h"
#include "ui/grid_routines.h"

bool CustomerQualifies(const QString& condition, int16_t degree)
{
    const QString c = condition.trimmed();
    if (c == u"0,0")
        return true;
    if (c == u"1,0")
        return degree >= 0;
    // Grade 1 passes "1,1" but not "1,2"; a condition outside the four known texts qualifies
    // nobody.
    if (c == u"1,1")
        return degree >= 1;
    if (c == u"1,2")
        return degree >= 2;
    return false;
}

void ReplaceDangaToCust(platform::SpreadGrid& grid)
{
    for (int row = 1; row <= kSaleGridRows; ++row) {
        if (CurNz(GridGet(grid, row, ColGoodsKey)).isZero())
            continue;
        if (!CustomerQualifies(GridGet(grid, row, ColSpecialLevel), CurrentCstRec.CcdDegree))
            continue;
        const Currency q = CurNz(GridGet(grid, row, ColQty));
        const Currency p = CurNz(GridGet(grid, row, ColSpecialPrice));
        const Currency a = CurNz(GridGet(grid, row, ColAmount));
        // With quantity 3 and sale price 900, an amount of 3000 becomes 2700, while 2500 is
        // already cheaper and stays.
        if (a.isZero() || p.isZero() || a < q * p)
            continue;
        GridSet(grid, row, ColPrice, p.toString());
        GridSet(grid, row, ColAmount, (q * p).toString());
    }
}

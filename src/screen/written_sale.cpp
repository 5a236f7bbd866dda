/*
 * Empties the global records a finished sale has filled, by calling each record's own clear
 * function and then zeroing two amounts directly. Whatever is still needed from them, such as the
 * change, must be copied out before the call.
 */
#include "screen/written_sale.h"

#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"

void ClearSaleRecordsInOrder()
{
    ClearPanChitRec();
    ClearPanGodsRec();
    ClearPanChitTRec();
    ClearPanGodsTRec();
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    ClearBdlChitRec();
    ClearBdlGodsRec();
    ClearBdlGodsSpeedRec();
    ClearPanListRec();
    ClearPanListTRec();
    ClearCurrentCstRec();
    ClearGdsCodeRec();
    ClearPanMoneyRec();
    ClearCardResult();
    PointsExcludedAmount = Currency();
    CashReceiptAmount = Currency();
}

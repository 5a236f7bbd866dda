/*
 * Defines the globals through which windows opened from the sales grid hand back picks, and resets
 * four of them together.
 */
#include "screen/sale_window_results.h"

GdsQuickResultRec GdsQuickResult;
int16_t PickedPriceLevel = 0;
Currency CreditPickTrsNo;
int16_t CstPaddMode = 0;
CustPickResultRec CustPickResult;

void ClearSaleWindowResults()
{
    GdsQuickResult = {};
    PickedPriceLevel = 0;
    CreditPickTrsNo = Currency();
    CstPaddMode = 0;
}

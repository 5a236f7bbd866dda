#pragma once
// The cash that should be in the drawer, one rule for every window that shows it: the closing's
// 실 현 금, the cash-drop window's 현재잔액 (the limit of a drop) and the totals by cashier and
// hour's 실 잔 액, which counts the same for the whole terminal.
#include "slips/closing_totals.h"

// The float, the cash the sales took (less their change, plus change credited to a customer, less
// the gift certificates PctMoney holds), the cash of the collections, less the drops. Card sales,
// credit and company use are no cash.
Currency DrawerCash(Currency initGum, const SlipSums& s, Currency collectedCash, Currency midGum);

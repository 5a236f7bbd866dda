#pragma once
// Price levels of the sale (the list index of the price-level chooser, also held in
// SalePriceLevel) and the unit price remembered per trading account (table TrsPris).
#include "core/currency.h"

#include <cstdint>

enum PriceLevel : int32_t {
    kLevelStandard = 0,   // "": the standard price
    kLevelSaleA = 1,      // "판매#A가격(정상)"
    kLevelSaleB = 2,      // "판매#B가격(할인)"
    kLevelSaleC = 3,      // "판매#C가격"
    kLevelSpecialA = 4,   // "특판#A가격"
    kLevelSpecialB = 5,   // "특판#B가격"
    kLevelSpecialC = 6,   // "특판#C가격"
    kLevelAccount = 7,    // "지정#A가격(지정)": the account's own price
};

// True when a unit price the cashier changed is remembered for the sale's account: online, an
// account with a key and a number other than 0 and the walk-in 88000, at the account price level.
bool RemembersAccountPrice(int32_t priceLevel);

// Remembers price as the account's (SaleTrs) price of the goods on MainConn, in a transaction of
// its own: a new row is stamped with the computer's date and time, an existing one only gets the
// new price. Errors are shown as "[WriteTrsPris:<number>:<description>]" and the sale goes on.
void WriteTrsPris(Currency goodsKey, Currency price);

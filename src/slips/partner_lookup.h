#pragma once
// The sale account's credit limit and what it owes in the work month, for the tender window.
// Both read on MainConn; a failed query reaches the caller as PosError.
#include "core/currency.h"

#include <cstdint>

struct TrsLimitResultRec {
    int16_t TcdSss5 = 0;   // 1: the partner's credit sales are limited
    Currency TcdVelda;     // the limit
};
extern TrsLimitResultRec TrsLimitResult;

// TrsLimitResult of the partner; 0 and 0 when TrsCode does not hold the key.
void LoadTrsMisuLimit(Currency trsKey);
// Sales receivable less purchase payable over the partner's ledger rows of the work month.
Currency GetTrsMonthMisu(Currency trsKey);
// What the partner owes now: the work month's ledger balance, plus the credit parts of the
// month's slips already on the store server, less the collections among them.
Currency AccountBalance(Currency trsKey);

#pragma once
// A credit sale repaid at the tender window: the customer ledger row (CstWnjg) of the repayment,
// and the points figures of the credit slip's tender list, which the points accrual takes back.
#include "core/currency.h"

#include <QString>
#include <cstdint>

class Connection;

// The cashier of a ledger row (CwjPsn): "ID(name)", each part cut to 10 columns.
QString LedgerCashierText();

// The ledger number a new row of this customer and date takes: counting from 1 along the stored
// numbers in order, the first one missing (1 and 3 stored give 2).
int32_t NextLedgerNo(Connection& conn, Currency cstKey, const QString& date);

// Inserts the ledger row of the credit slip that PanChitRec and PanListRec hold into CstWnjg on
// MainConn, under a savepoint so that the caller's transaction goes on when it fails. A failure
// shows "기록중 오류발생...... !" and writes nothing; false then.
bool WriteCreditRepayment();

// PclGum01 (points base) and PclGum02 (points) of the tender list of slip chtNo of the work date,
// in the work month's table on MainConn; both kept as they are when the slip has none. Errors
// reach the caller.
void ReadChitTenderList(const QString& workDateText, int32_t chtNo, Currency& base, Currency& points);

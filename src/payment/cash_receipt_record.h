#pragma once
// What an approved cash receipt leaves behind: the money slip record the commit (or the sales
// screen's code 7777) writes, the identity and approval number for the sale's receipt, the slip
// on the receipt printer and the audit row. And the customer's stored identity number, offered
// again on the next visit.
#include "core/currency.h"
#include "van/cash_receipt_requests.h"

#include <QString>

class QLabel;

// PanMoneyRec from the work date, the terminal, the cashier and the clock, with the member number
// as the network returned it. The amounts and the approval are left as they are.
void FillCashReceiptRecord(const QString& memberNo);

// After an approval: the record is completed first (PmoCmitNo and PmoCmitDate already set by
// the request, then FillCashReceiptRecord and PmoHab), the receipt's identity and approval
// number and the result flag of HelpParams are set, and only then is the slip printed and the
// audit row written. The receipt is issued whatever happens to those two: a printer failure
// shows "프린트실패", an audit failure its error, and the approval stands either way.
void CompleteCashReceipt(const CashReceiptReply& reply, Currency amount, bool business);

// Stores the typed identity number as the current customer's cash-receipt number: on MainConn
// while online without a customer server, on the customer server while connected, else
// nowhere. Only a number the dialog can offer again is stored (under 16 characters, no "="); an
// empty box clears the stored number. `screenLabel` (the sales screen's lblCcdBank, may be null)
// shows what was stored. True when stored; a database failure reaches the caller.
bool SaveCustomerIdNo(const QString& typed, QLabel* screenLabel);

// A stored number the dialog may offer: shorter than 16 characters and without "=" (a phone-like
// number, not a card's track).
bool IsPrefillableIdNo(const QString& stored);

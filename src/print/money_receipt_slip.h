#pragma once
// The cash-receipt slip on the receipt printer: a double-width title for the consumer or the
// business copy, the store, then the network, terminal, member (masked), approval date, number and
// amount, each value right-aligned in 28 columns.
#include "core/currency.h"
#include "print/receipt_composer.h"

#include <QString>

class PrinterSink;

struct MoneyReceiptSlip {
    bool business = false;    // "[사업자용현금영수증]" instead of "[소비자용현금영수증]"
    QString date;             // "yyyymmdd"
    QString vanName;
    QString terminalNo;
    QString memberNo;         // as the network returned it; printed masked
    QString approvalDate;
    QString approvalNo;
    Currency amount;
};

void ComposeMoneyReceipt(ReceiptOutput& out, const StoreHeading& store, const MoneyReceiptSlip& slip);

// Reads the store's ComCode row on MainConn and prints the slip on the sink. A store without a
// row, a port that cannot be opened or written throw PosError; the port is closed in every case.
void PrintMoneyReceiptTo(PrinterSink& sink, const MoneyReceiptSlip& slip);
// The same on the port of "gsSetPrnPort".
void PrintMoneyReceiptOnPort(const MoneyReceiptSlip& slip);

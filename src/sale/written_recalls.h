#pragma once
// Written sales taken up again on the sales screen: by the slip's identification (slip number of
// the work date, date and slip, the receipt's number, or a screen-print list's number) and by a
// card sale's approval number. Each enters the sale as the cashier would (customer, then every
// line by its goods code and Enter, the slip's own figures written over the priced line) and
// restores its account, price level and discount toggle. And the reload of a credit sale picked
// for repayment (PanGodsRec) onto the grid.
#include "core/session.h"

#include <QString>
#include <cstdint>

class frmMain;

// The forms of a slip identification (lengths in code page 949 bytes).
enum class SlipIdForm {
    None,          // recalls nothing
    DateAndSlip,   // "yymmdd-n"
    WorkDateSlip,  // at most 6 bytes: slip n of the work date
    Receipt,       // 14 bytes: yymmdd, six-digit slip number, two check digits
    ScreenPrint,   // 13 bytes: yymmdd, print time hhmmss, a terminal digit
};
struct SlipIdentification {
    SlipIdForm form = SlipIdForm::None;
    QString date;        // "yyyymmdd" (the work date's century)
    int32_t chtNo = 0;
};
// A date whose six characters are not all digits names no month table: None.
SlipIdentification DecodeSlipIdentification(const QString& id, const WorkDateRec& workDate);

// Find and enter the slip, or leave the grid empty (nothing found is no message). A failing
// statement is shown and leaves no part of the slip on the screen; either way the inputs, the
// return entry and the active cell are back.
void RecallBySlipNo(frmMain& w, const QString& id);
// The approval number is bound as typed; several sales of the work date open the pick list.
void RecallByApproval(frmMain& w, const QString& approvalNo);

// PanGodsRec's lines into their rows with the slip's quantities, prices and amounts, the credit
// repayment marked. Stops at once when the first line is not taken while the last sale's change
// is still shown.
void LoadSaleLinesToGrid(frmMain& w);

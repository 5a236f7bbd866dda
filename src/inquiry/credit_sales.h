#pragma once
// The day's credit sales of the logged-in cashier on this terminal, and the pick of one for its
// repayment under the same slip number.
#include "core/currency.h"

#include <QString>
#include <vector>

struct CreditSaleRow {
    QString WrtTime, Date, CardNo, CdGubun, CmitNo, CmitDate, GaMyNo;
    QString TcdName, CcdName, CcdEmail;
    int32_t ChtNo = 0;
    Currency Hab, RGum, CGum, Money, Card, TcdNo;
};

// On MainConn, the work date's slips with a credit part (PctOisang not 0, PctSss2 0) of this
// terminal (giSetPosNo) and cashier, newest first; a slip without partner or customer has their
// names empty. Errors reach the caller.
std::vector<CreditSaleRow> CreditSalesOfDay();

// Loads slip chtNo of the work date into PanChitRec and PanGodsRec (lines from 1). A slip with no
// card part is picked: PresetChtNo set to it (flag 1) and CreditPickTrsNo to trsNo, true. A slip
// with a card part, or none found, is refused: the records are cleared again, false.
bool PickCreditSale(int32_t chtNo, Currency trsNo);

#pragma once
// What the windows that the grid's keys open leave behind for the sales screen. The windows
// belong to other parts of the program, which fill these when they are built.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// The quick goods search (F1): the goods code picked in its grid ("" when none) and the kind of
// search the text was handed on to: 0 none, 1 name, 2 barcode, 3 partner, 4 customer.
struct GdsQuickResultRec {
    int16_t QuickKind = 0;
    QString QuickText;
    QString QuickCode;
};
extern GdsQuickResultRec GdsQuickResult;
// The price level picked with a partner in the quick goods search: 0 none, 1 to 7.
extern int16_t PickedPriceLevel;
// The account number the credit-sales window leaves for the sale (code 3000); 0 for none.
extern Currency CreditPickTrsNo;
// frmCust's pick besides HelpParams: the customer key and the barcode ("" when nothing was picked).
struct CustPickResultRec {
    Currency Key;
    QString Text;
};
extern CustPickResultRec CustPickResult;
// The customer points window's mode (F5): 0 local, 1 on the customer server.
extern int16_t CstPaddMode;

void ClearSaleWindowResults();

#include "slips/sale_totals.h"

Currency SaleQuantityTotal;
int16_t SalePaidFlag = 0;
PaymentWindowMarksRec PaymentWindowMarks;

void ClearPaymentWindowMarks() { PaymentWindowMarks = {}; }

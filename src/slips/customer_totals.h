#pragma once
// The customer's totals as they were read from the database. The windows add a sale to
// CurrentCstRec's totals in memory; the sale write applies only the difference to the stored row,
// so two terminals selling to one customer at the same time both count.
#include "core/currency.h"

#include <QString>

struct CstTotalsRec {
    Currency CcdKey;
    Currency CcdTcnt, CcdTvelda, CcdTjumsu, CcdCnt, CcdVelda, CcdJumsu;
};
extern CstTotalsRec CstTotalsAsRead;

// Remembers CurrentCstRec's key and totals as read (the customer reader and clear call it).
void NoteCstTotalsAsRead();

// The update of the customer's last purchase date and totals as increments over the stored row.
// When the totals read belong to another customer, the absolute update gsCstCodeUptSql.
QString gsCstCodeIncSql();

#pragma once
// The customer's totals as they were read from the database. The windows add a sale to
// CurrentCstRec's totals in memory; the sale write applies only the difference to the stored row,
// so two terminals selling to one customer at the same time both count.
#include "core/currency.h"

#include <QString>

class Connection;

struct CstTotalsRec {
    Currency CcdKey;
    Currency CcdTcnt, CcdTvelda, CcdTjumsu, CcdCnt, CcdVelda, CcdJumsu;
};
extern CstTotalsRec CstTotalsAsRead;

// Remembers CurrentCstRec's key and totals as read (the customer reader and clear call it).
void NoteCstTotalsAsRead();

// The totals added to CurrentCstRec since they were read (or last sent).
CstTotalsRec CstTotalsChange();

// The update of the customer's last purchase date and totals as increments over the stored row.
// Refused (a PosError) when the totals read belong to another customer: an update of the absolute
// totals would undo what other terminals added meanwhile.
QString gsCstCodeIncSql();

// The increments of gsCstCodeIncSql have just been sent on conn: from now on they count as stored,
// so writing the same record again adds only what was added to it since. Should the transaction
// open on conn roll back, they count as not stored again.
void CstTotalsSent(Connection& conn);

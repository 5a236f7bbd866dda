#pragma once
// One row found by its key: the row's number is the result, its name is left in CstLookupRec.
// A key with no row gives 0 and an empty name; a failed query reaches the caller.
#include "core/currency.h"

#include <QString>

struct CstLookupRecT {
    QString Name;
    Currency TrsKey;   // the looked-up customer's partner; HelpParams.PartnerKey() is this field
};
extern CstLookupRecT CstLookupRec;

Currency LookupPsnByKey(Currency key);        // PsnCode on MainConn: PcdNo, PcdName
Currency LookupTrsByKey(Currency key);        // TrsCode on MainConn: TcdNo, TcdName
Currency LookupCstOnServer(Currency key);     // CstCode on CstServerConn: CcdNo, CcdName
Currency LookupCstInCstCodeTs(Currency key);  // CstCodeTs on PosConn: CcdNo, CcdName

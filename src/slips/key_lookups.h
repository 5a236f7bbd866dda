#pragma once
// One row found by its key: the row's number is the result, its name is left in CstLookupRec.
// A key with no row gives 0 and an empty name; a failed query reaches the caller.
#include "core/currency.h"

#include <QHash>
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

// While one lives, the reads a run of many slips (a day re-posted) would repeat answer from the
// run's own earlier reads: LookupPsnByKey and LookupTrsByKey a key read before on the same link,
// and FirstFreeNumber (slip_numbering.h) starts where it answered last for the same table, key
// and start. Nested ones share the outermost's run.
class KeptRunReads {
public:
    KeptRunReads();
    ~KeptRunReads();
    KeptRunReads(const KeptRunReads&) = delete;
    KeptRunReads& operator=(const KeptRunReads&) = delete;
    // 0 while none lives; another number for every outermost one.
    static quint64 run();
};

// The answers a run keeps of one kind (Tag), by key: nullptr outside a run, emptied when a new
// run begins.
template <class Tag, class Value>
QHash<QString, Value>* RunKept()
{
    static quint64 run = 0;
    static QHash<QString, Value> kept;
    const quint64 now = KeptRunReads::run();
    if (now == 0)
        return nullptr;
    if (run != now) {
        kept.clear();
        run = now;
    }
    return &kept;
}

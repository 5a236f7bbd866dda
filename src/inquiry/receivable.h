#pragma once
// A trading partner's receivable of the work date's month, as the credit collection window shows
// it: the ledger's base plus the credit sales at the main database, less the collections.
#include "core/currency.h"

#include <QString>

struct TrsReceivable {
    Currency Before;      // 이전미수: the base and the month's credit sales before the work date
    Currency Today;       // 금일미수: the credit sales of the work date
    Currency Collected;   // 외매누계: the collection slips of the month
    Currency Current;     // 현재미수
};

// On MainConn, for partner trsKey and the work date "yyyymmdd": only slips already at the main
// database count. A month without its ledger table has base 0, without its slip table no sales
// and no collections. Other failures reach the caller.
TrsReceivable ReadTrsReceivable(Currency trsKey, const QString& workDateText);

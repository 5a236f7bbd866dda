#pragma once
// What a finished sale leaves behind and hands back: the records it cleared, and the sales screen
// as the windows it opens see it (they are below it and do not know its class).
#include "core/currency.h"

class QLabel;
namespace platform {
class CommPort;
class SpreadGrid;
}

// The records a paid or finished sale leaves behind, in the order the commit clears them: the
// sale and its copies, held and delivery records, lists, customer, goods, money slip, card
// result, the points-excluded and cash-receipt amounts.
void ClearSaleRecordsInOrder();

// What the commit hands back once a paid sale is written: the change that stays on show and
// whether the price level stays as it is ("giSetDangaStop").
struct WrittenSale {
    Currency Change;
    bool KeepPrices = false;
};

// The sales screen to the windows it opens. A window finds it among its parents
// (dynamic_cast<SalesScreenLink*>); a window opened by anything else finds none and leaves it be.
class SalesScreenLink {
public:
    virtual ~SalesScreenLink() = default;
    // A paid sale was written and the tender window closed: the screen clears its grid and goes
    // back to its start for the next customer.
    virtual void SaleWritten(const WrittenSale& sale) = 0;
    // The customer pole display's port, which the tender window writes to.
    virtual platform::CommPort* PoleDisplayPort() = 0;
    // The customer panel's bank label, which the cash receipt's identity-number step fills.
    virtual QLabel* CustomerBankLabel() = 0;
    // The grid enabled and focused again (after the card log viewer).
    virtual void GridBackInUse() = 0;
    // The sales grid, which a credit collection empties for the next customer.
    virtual platform::SpreadGrid& SalesGrid() = 0;
};

#pragma once
// The collection of a trading partner's credit account written as a slip of its own: a sale
// header with PctSss2 9 and no goods lines, its tender list and, with a customer on the sale, the
// customer's totals and points. It is written like a paid sale (both databases, nothing or all),
// then sent to the customer server, printed as the collection receipt and, on the cash road,
// logged; a failure after the write is told and never undoes it.
#include "core/currency.h"

#include <QString>
#include <cstddef>
#include <cstdint>

class SalesScreenLink;

// What the collection window hands the commit.
struct CollectionEntry {
    QString WorkDateText;   // yyyymmdd
    Currency Cash;          // txtOiIpgum
    Currency Card;          // txtOiIpCard
    int16_t SignFlag = 0;   // the card dialog's signature flag
    QString PartnerName;    // lblTsName
    bool CardRoad = false;  // Enter in the card box (or a card dialog's result)
    std::size_t ApprovalsFrom = 0;   // where the window's own approvals start in PendingApprovals
};

// The records of the collection slip (PanChitRec, PanListRec) from the entry, the sale's account,
// the cashier and CardApprovalResult.
void SetOiReturnChit(const CollectionEntry& e);
void SetOiReturnList(const CollectionEntry& e);
// The customer's totals and points in CurrentCstRec and PclGum01..04, unless the rules give none.
void SetOiReturnPoint(const CollectionEntry& e);

enum class CollectionOutcome { Nothing, Failed, Written };
struct CollectionResult {
    CollectionOutcome Outcome = CollectionOutcome::Nothing;
    QString ErrorText;   // Failed: the writer's error text
};

// The whole commit. Nothing: the road's own amount is 0. Failed: nothing is written, the records
// stay as the attempt filled them and the customer's totals as they were before it, so that Enter
// again counts the collection once. Written: the slip is on the main database and holds its card
// approval (no window cancels it any more); what followed it has run (each failure told), and the
// records, the card result, the preset slip number and the screen's grid are cleared for the next
// customer.
CollectionResult CommitCollection(const CollectionEntry& e, SalesScreenLink* screen);

#pragma once
// The journal's roads: each way a request that moves money or points leaves the terminal, by what
// it is for. A request names its road on its ticket; the tests sweep every road listed here with
// the database's and the network's faults, and a road without its sweep fails them.
#include <QString>
#include <span>

namespace journal {

enum class RoadId {
    None = 0,
    CardApproval,        // a card approval for a sale, a collection or a repayment
    CardCancelReturn,    // a return's card cancellation, carried by its reversal
    CardCancelCollection,// a cancellation typed in the credit collection, carried by its slip
    CardCancelRelease,   // an approval whose sale was not stored, taken back (no slip)
    ReceiptIssueSale,    // a cash receipt for the sale on the tender window, carried by its money slip
    ReceiptIssueAlone,   // a cash receipt without a sale (code 7777), carried by its money slip
    ReceiptCancelAlone,  // a cash receipt cancelled without a sale (code 7777), carried by its money slip
    ReceiptCancelReturn, // a return's cash-receipt cancellation, carried by its reversal's money slip
    ReceiptCancelRelease,// a cash receipt whose sale was not stored, taken back (no slip)
    MemberReport,        // the membership service told of a member's sale, carried by the sale
    MemberReversal,      // the service told of a repaid slip's reversal, carried by the repayment
    MemberRegistration,  // a member registered with the service (no slip)
};

struct Road {
    RoadId id;
    const char* name;     // as the sweeps name it
    bool carried;         // a slip carries what it gives
};

// Every road, in the order above (None left out).
std::span<const Road> Roads();
const Road& RoadOf(RoadId id);

} // namespace journal

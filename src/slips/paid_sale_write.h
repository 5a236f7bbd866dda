#pragma once
// The database part of the sale commit: the paid sale in the records (PanChitRec, PanGodsRec,
// PanListRec, PanMoneyRec, CurrentCstRec) written in one transaction on MainConn and one on
// PosConn (offline, where the two share one database, in one shared transaction): in a credit
// repayment the credit slip's rows taken out first, then the sale write, the terminal's copy, the
// sale's queue row for the customer server (a sale naming a customer) and the money slip of an
// approved cash receipt.
//
// A failure before or during the main database's commit rolls both back and puts the three sale
// records back as they were: nothing is written. Once the main database has committed the sale
// is written, whatever becomes of the terminal's copy. A commit whose answer was lost (the link
// went down during COMMIT, or its answer did not come within the bound) gets the server's verdict
// before anything is decided. A sale whose verdict stays unknown is kept in doubt: it leaves the
// screen as written (never paid twice), its copy is committed on the terminal unsent with a note
// (slips/sale_doubt.h), and the next link or login asks main for it and sends it up when main lacks
// it (never lost). Offline the one COMMIT is the terminal's own, looked up on its own file.
#include "core/currency.h"
#include "slips/net_carry.h"
#include "slips/sale_records.h"
#include "slips/slip_reversal.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct PaidSaleWrite {
    QString WorkDateText;             // yyyymmdd
    int16_t CreditRepaymentMode = 0;  // 1: the credit slip RepaidChtNo of the work date is rewritten
    int32_t RepaidChtNo = 0;
    QString AuditText;                // text 1 of the audit row (kinds 1 and 9)
    // A collection slip: the header and tender list only, no gift amounts added, no held sale
    // deleted, no money slip and no audit row inside the transaction.
    bool Collection = false;
    // The caller's probe of the customer server, run before a customer's queue row is written (a
    // dead link is switched offline and the cashier told). Empty: no probe.
    std::function<void()> ProbeCustomerServer = {};
    // The journal's notes of the requests this slip carries (its card approvals and cancellations,
    // its cash receipt), written with the slip in main's transaction.
    std::vector<NoteKey> Carried = {};
    // A return: the slip it reverses, whose key the reversal writes in main's transaction (a slip
    // reversed already refuses the write).
    std::optional<ReversedSlip> Reverses = {};
};

// AlreadyReversed: the slip was reversed meanwhile (ErrorText: the message to show); nothing written.
enum class PaidSaleOutcome { Written, Failed, RepaidSlipMissing, AlreadyReversed };

struct PaidSaleResult {
    PaidSaleOutcome Outcome = PaidSaleOutcome::Failed;
    QString ErrorText;         // Failed: what failed, for the log; RepaidSlipMissing: the message to show
    QString LocalCopyError;    // Written, but the terminal's copy did not commit: why
    QString InDoubtText;       // Kept in doubt: the main commit's answer was lost and its verdict is unknown
    QString AuditError;        // Written without its audit row: why
    bool CancelKeyTaken = false;   // repayment: the membership cancellation key below is the slip's
    QString CancelKey;
};

PaidSaleResult WritePaidSale(const PaidSaleWrite& in);

// The credit slip a repayment rewrites, read as the write will take it out (the records put back
// after): what the membership service's reversal is noted with before the commit.
struct RepaidSlipRead {
    bool Found = false;
    PanChitRow Chit;
    PanGodsLines Gods;
    QString CancelKey;   // the member code of its tender list; empty: none
};
RepaidSlipRead ReadRepaidSlip(const QString& workDateText, int32_t repaidChtNo);

// Whether the sale written under saleId is stored on MainConn (its id beside its slip), by the
// verdict on MainConn's commit in doubt, with what waited for that commit settled by it; nullopt
// when it cannot be told, even on a new link.
std::optional<bool> PaidSaleStored(const QString& saleId);

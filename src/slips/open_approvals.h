#pragma once
// Approvals the card network gave for a sale that was then not stored. From the moment the
// network answers until the sale is stored or the approval cancelled, the approval is held in
// PendingApprovals (process-wide, not in any window; a sale may hold a card approval and a cash
// receipt at once). One whose cancellation failed is kept in the
// terminal's CardOpen table as an open approval until a later cancellation closes it.
#include "core/currency.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a cancellation of the approval needs, and what the cashier is shown of it.
struct PendingApprovalRec {
    int16_t Kind = 0;          // 0 card, 10 cash receipt (the CardLog kinds' bases)
    int16_t VanGbn = 0;        // the road that approved it
    QString ApprovalNo;
    QString ApprovalDate;      // as the network gave it
    Currency Amount;           // positive
    int16_t Instalments = 0;
    QString CardNo;            // masked
    QString CardName;
    Currency Vat;
    Currency TaxFree;
    QString IdNo;              // a cash receipt's identity number, as sent
    int16_t Business = 0;      // a cash receipt for a business
    int16_t Simulated = 0;     // given by the approve-everything simulator
};
extern std::vector<PendingApprovalRec> PendingApprovals;
void ClearPendingApprovals();
// A window holds the approvals taken while it is open: those from the position PendingApprovals
// had when it opened. A stored sale keeps all of its own; a stored collection only the card
// approval its slip carries (an earlier one the cashier replaced is still to be cancelled).
void ReleasePendingApprovals(std::size_t from);
void ReleaseCardApproval(std::size_t from, const QString& approvalNo);

// One row of CardOpen: the approval and its key.
struct OpenApprovalRow {
    QString Date;   // the day it was kept (yyyymmdd)
    int32_t Seq = 0;
    PendingApprovalRec Approval;
};

// Keeps the approval as open on PosConn under the next number of today; errors reach the caller.
OpenApprovalRow SaveOpenApproval(const PendingApprovalRec& a);
// The open approvals, oldest first.
std::vector<OpenApprovalRow> LoadOpenApprovals();
// Marks one as cancelled (with the clock's date and time); errors reach the caller.
void CloseOpenApproval(const OpenApprovalRow& row);

// "카드" or "현금영수증", the amount with its commas and the approval number, as the cashier's
// messages name an approval.
QString ApprovalKindName(const PendingApprovalRec& a);
QString ApprovalLine(const PendingApprovalRec& a);

#pragma once
// Cancellations the card network is asked for. A cancellation can no more be taken back than an
// approval: it is noted on the terminal (CardOpen, in the terminal's own transaction) before it
// goes out, and again when it is given. A return's cancellation is then held for its reversal: the
// reversal that follows never asks the network again, whether it is stored at once, after a
// refused insert, or after a stop; the stored reversal takes the note away.
// The note of a cancellation keeps the approval it cancels in the approval's columns.
#include "slips/open_approvals.h"

#include <optional>

// CopState of a cancellation's note, beside the approvals' (0 open, 1 cancelled, 2 and 3 held, 4
// requested, 5 told).
inline constexpr int kCancelAsked = 6;      // asked, its answer not read
inline constexpr int kCancelGiven = 7;      // given, held for the return's reversal
inline constexpr int kCancelAskedTold = 8;  // asked before a stop, answer never read; the cashier told
inline constexpr int kCancelGivenTold = 9;  // given before a stop, reversal not stored; the cashier told

// The cancellation of approval `a` (its kind, number, date and positive amount) noted before it
// goes out; errors reach the caller.
OpenApprovalRow NoteCancelRequest(const PendingApprovalRec& a);
// An open approval (CopState 0) about to be cancelled: noted as asked; false when it is no longer
// open. Errors reach the caller.
bool MarkCancelAsked(const OpenApprovalRow& row);
// An approval without its sale about to be cancelled: its held note (or, without one, a new note)
// noted as asked. Errors reach the caller.
OpenApprovalRow MarkHeldCancelAsked(const PendingApprovalRec& a);
// The network refused, or nothing went out: a return's note goes; an open approval is open again.
void DropCancelRequest(const OpenApprovalRow& row);
void ReopenCancelAsked(const OpenApprovalRow& row);
// The network gave it: held for its reversal with the cancellation's own approval number and date
// (kept in CopIdNo as "number date"), dated by the clock. Errors reach the caller.
void NoteCancelGiven(const OpenApprovalRow& row, const QString& cancelNo, const QString& cancelDate);

// A cancellation of the approval (kind, number, positive amount) whose reversal is not stored.
struct NotedCancel {
    OpenApprovalRow Row;
    int State = 0;
    QString CancelNo;     // given: the cancellation's approval number (empty where not known)
    QString CancelDate;
};
// Given (7, 9) first, then asked with no answer read (6, 8); nothing when none is noted.
std::optional<NotedCancel> FindNotedCancel(int16_t kind, const QString& approvalNo, Currency amount);

// The return on the tender window holds its given cancellations (a card's, a receipt's) until the
// reversal is stored.
void HoldCancellation(const OpenApprovalRow& row);
// Whether a given cancellation of this kind (0 card, 10 cash receipt) is held for the reversal.
bool CancellationHeld(int16_t kind);
// Its reversal is stored: the notes go (a note that cannot go is settled at the next start).
void ReleaseHeldCancellation();
// The return left without its reversal: the note stays for the next return.
void ClearHeldCancellation();

// At a start: a given cancellation whose reversal is stored (a reversal slip of the terminal
// carrying its approval) loses its note; the others, and cancellations asked whose answer was
// never read, are counted, to be told (LoadUntoldCancels). Errors reach the caller.
int SettleHeldCancellations();
std::vector<NotedCancel> LoadUntoldCancels();
void MarkCancelTold(const NotedCancel& c);

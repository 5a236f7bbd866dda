#pragma once
// Cancellations the card network is asked for. A cancellation can no more be taken back than an
// approval: it is noted on the terminal (CardOpen, in the terminal's own transaction) before it
// goes out, and again when it is given. A return's cancellation is then held for its reversal: the
// reversal that follows never asks the network again, whether it is stored at once, after a
// refused insert, or after a stop; the stored reversal carries the note (NetCarry) and marks it
// carried.
// The note of a cancellation keeps the approval it cancels in the approval's columns.
#include "journal/journal_notes.h"

#include <optional>

// A cancellation's note moves through the cancellation states of journal::NoteState (note_book.h):
// asked, given, told after a stop; a return's receipt cancellation the network refused, the
// cashier storing the return without it, is owed (held for the reversal), then carried by the
// stored reversal and asked again at each start until the network gives it; given, its books
// (journal/owed_cancel_books.h) are written by the next start or link and it is carried in the
// same transaction.

// What a cancellation is for, its note's key: a return's, the slip it reverses (RecalledSlip);
// another's (a collection, a receipt cancelled without a sale), the approval it takes back.
QString ReturnCancelKey();
QString ApprovalCancelKey(int16_t van, const QString& approvalNo, const QString& approvalDate);
// Whether the key names a return's slip.
bool IsReturnCancelKey(const QString& key);

// The cancellation of approval `a` (its kind, number, date, positive amount and key) noted before it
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
    journal::NoteState State = journal::NoteState::CancelAsked;
    QString CancelNo;     // given: the cancellation's approval number (empty where not known)
    QString CancelDate;
};
// The cancellation noted for the same thing as a's (its kind and key: the slip a return reverses,
// or the approval a collection takes back): given (7, 9) first, then asked with no answer read (6,
// 8), then owed with its reversal not stored (12, 13); nothing when none is noted.
std::optional<NotedCancel> FindNotedCancel(const PendingApprovalRec& a);

// The return on the tender window holds its given cancellations (a card's, a receipt's) until the
// reversal is stored.
void HoldCancellation(const OpenApprovalRow& row);
// Whether a given cancellation of this kind (0 card, 10 cash receipt) is held for the reversal.
bool CancellationHeld(int16_t kind);
// The notes of the held cancellations: what the slip about to be stored carries.
std::vector<NoteKey> HeldCancellationNotes();
// A refused cancellation the return goes on without: its note owed and held for the reversal, which
// then stores the receipt as not cancelled. Errors reach the caller.
void HoldOwedCancellation(const OpenApprovalRow& row);
// Whether the held cancellation of this kind is owed (refused, to be asked again after the return).
bool CancellationOwed(int16_t kind);
// The next return of the same slip asks an owed one again (never a second note): noted as asked
// and no longer held; false when it is no longer owed. Errors reach the caller.
bool ReaskOwedCancel(const NotedCancel& c);
// Its reversal is stored: the notes go (a note that cannot go is settled at the next start); an
// owed one stays, carried, to be asked again.
void ReleaseHeldCancellation();
// The return left without its reversal: the note stays for the next return.
void ClearHeldCancellation();

// At a start: a given cancellation whose reversal is stored (a slip carrying its note) loses its
// note; the others, and cancellations asked whose answer was
// never read, are counted, to be told (LoadUntoldCancels). Errors reach the caller.
// An owed one whose reversal is stored becomes due to be asked again; one whose reversal is known
// not stored goes (the network refused it: nothing was cancelled). The due ones are counted.
int SettleHeldCancellations();
std::vector<NotedCancel> LoadUntoldCancels();
void MarkCancelTold(const NotedCancel& c);
// The owed cancellations of a state (CancelOwedCarried: to ask again; CancelOwedGiven: given, the
// books to write), oldest first.
std::vector<NotedCancel> LoadOwedCancels(journal::NoteState state = journal::NoteState::CancelOwedCarried);
// An owed one about to be asked again: noted as asked, so that a stop before its
// answer leaves it to the cashier, never asked twice; false when it is no longer owed.
bool MarkOwedAsked(const NotedCancel& c);
// Its answer: given, its own approval kept on the note (once) with the money slip's fields the
// network gave (money: its identity as returned, approval number and date), the books still to
// write; refused, owed again.
void NoteOwedGiven(const NotedCancel& c, const QString& cancelNo, const QString& cancelDate, const QString& money);
void NoteOwedRefused(const NotedCancel& c);

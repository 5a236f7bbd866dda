#pragma once
// Approvals the card network gave for a sale that was then not stored. From the moment the
// network answers until the sale is stored or the approval cancelled, the approval is held in
// PendingApprovals (process-wide, not in any window; a sale may hold a card approval and a cash
// receipt at once). One whose cancellation failed is kept in the
// terminal's CardOpen table as an open approval until a later cancellation closes it.
#include "core/currency.h"
#include "journal/note_book.h"
#include "slips/net_carry.h"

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
    // Its note in CardOpen while it is held for its sale (NoteHeldApproval); empty when not noted.
    QString NoteDate;
    int32_t NoteSeq = 0;
    QString NoteTime;          // hhmmss the request was noted
    QString NoteId;            // the note's own id (empty: noted before notes had ids)
    // What its request is for (CopKey): the next try for the same thing finds the note by it.
    QString Key;
    // Noted before the slips carried their requests (CopKey NULL): found the old way, by its
    // approval, amount and terminal.
    bool Legacy = false;
};
// The note's key as a slip carries it (net_carry.h); not valid when it was not noted.
NoteKey NoteKeyOf(const PendingApprovalRec& a);
extern std::vector<PendingApprovalRec> PendingApprovals;
void ClearPendingApprovals();
// A window holds the approvals taken while it is open: those from the position PendingApprovals
// had when it opened. A stored sale keeps all of its own; a stored collection only the card
// approval its slip carries (an earlier one the cashier replaced is still to be cancelled).
void ReleasePendingApprovals(std::size_t from);
// The approvals held from position from on, taken out to be settled (their notes stay).
std::vector<PendingApprovalRec> TakePendingApprovals(std::size_t from);
void ReleaseCardApproval(std::size_t from, const QString& approvalNo);
// The notes of the approvals held from position from on: what a slip about to be stored carries.
std::vector<NoteKey> HeldApprovalNotes(std::size_t from);
// The note of the card approval held from position from on that gave approvalNo (the one a
// collection's slip carries); none when it was not noted.
std::vector<NoteKey> HeldCardApprovalNote(std::size_t from, const QString& approvalNo);

// One row of CardOpen: the approval and its key.
struct OpenApprovalRow {
    QString Date;   // the work date it was kept under (yyyymmdd), the clock's before one is set
    int32_t Seq = 0;
    PendingApprovalRec Approval;
};
NoteKey NoteKeyOf(const OpenApprovalRow& row);

// The columns of a CardOpen row (its state last), and the row read from a recordset selecting them.
class Recordset;
QString OpenApprovalColumns();
OpenApprovalRow ReadOpenApproval(const Recordset& rs);

// Keeps the approval as open (or in the state given) on PosConn under the next number of the work
// date (its sale's month tables are that date's) and an id of its own; errors reach the caller.
OpenApprovalRow SaveOpenApproval(const PendingApprovalRec& a, journal::NoteState state = journal::NoteState::Open);
// The open approvals, oldest first.
std::vector<OpenApprovalRow> LoadOpenApprovals();
// Marks one as cancelled (with the clock's date and time); errors reach the caller.
void CloseOpenApproval(const OpenApprovalRow& row);

// An approval held for its sale is noted on the terminal at once (CardOpen, CopState 2 online,
// 3 offline), so that a terminal stopped before the sale was stored still knows it: the note is
// marked carried when the sale holding it is stored (the sale carries it in NetCarry), becomes a
// cancelled row when the approval is cancelled, and an open one (CopState 0) when its
// cancellation fails. Errors reach the caller.
// requested: the note of the request that gave it (NoteApprovalRequest), taken over; else a new one.
void NoteHeldApproval(PendingApprovalRec& a, const OpenApprovalRow* requested = nullptr);
// The note (date, seq) in one of fromStates takes a's approval and the new state; false when no
// such note is there. Errors reach the caller.
bool FillNote(const QString& date, int seq, std::initializer_list<journal::NoteState> fromStates, const PendingApprovalRec& a,
              journal::NoteState state);
// Before a request goes to the network (CopState 4): a terminal stopped before the answer was read
// knows that an approval may have been given, for that amount, and its cashier is told to ask.
OpenApprovalRow NoteApprovalRequest(const PendingApprovalRec& a);
void DropApprovalRequest(const OpenApprovalRow& requested);
// The sale holding the approval is stored: its note is marked carried.
void DropHeldApprovalNote(const PendingApprovalRec& a);

// At the next start, each approval still noted as held: a stored slip that carries its note
// (NetCarry; a note kept before the slips carried their requests: a slip with its terminal, kind,
// amount and approval, in the month of the note's work date or either side) marks it carried;
// without one, the approval is made open, to be put before the cashier and cancelled. A note taken online whose
// sale may be on the main database only waits while the terminal is offline. Requests whose
// answer was never read are counted, to be told (TellAskedApprovals). The verdicts are written in
// one transaction of the terminal's. Errors reach the caller.
// A note whose id a slip carries for another request (another terminal, amount or approval) is
// no match: its approval is made open and the cashier told of the slip that carries the id.
struct HeldApprovalsSettled {
    int Opened = 0;   // open, to be put before the cashier: made open now (no stored sale carries
                      // them) or before and not yet cancelled
    int Asked = 0;    // requested, answer never read; and cancellations left by a stop (open_cancels.h)
    int Conflicts = 0;   // of those made open now, ids carried for another request (told now)
};
HeldApprovalsSettled SettleHeldApprovals();
// The requests whose answer was never read, and marking them told (CopState 5).
std::vector<OpenApprovalRow> LoadAskedApprovals();
void MarkApprovalTold(const OpenApprovalRow& row);
// The notes the cashier may still have to act on, oldest first, with their states: open approvals
// (0), requests whose answer was never read (told or not), and cancellations asked without an
// answer or given without their reversal. Errors reach the caller.
struct NoteToSettle {
    OpenApprovalRow Row;
    journal::NoteState State = journal::NoteState::Open;
};
std::vector<NoteToSettle> LoadNotesToSettle();
// Whether the note (date, seq) holds a request (an approval's or a cancellation's) that went out
// and whose answer was never read, the cashier told or not: it may have gone through. Errors reach
// the caller.
bool RequestAnswerUnread(const QString& date, int32_t seq);

// "카드" or "현금영수증", the amount with its commas and the approval number, as the cashier's
// messages name an approval.
QString ApprovalKindName(const PendingApprovalRec& a);
QString ApprovalLine(const PendingApprovalRec& a);

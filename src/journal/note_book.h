#pragma once
// The journal's notes, one row each in the terminal's CardOpen: how a note is written and how it
// moves from state to state. A note's state is one of NoteState (the stored numbers, which files
// already hold); a note moves only along NoteMoves(), through MoveNote / TryMoveNote, which refuse
// any other move with an error and never pass over a move that found no note where one was due.
//
//   approvals   (new) -> 4 requested -> 2 held online / 3 held offline -> 11 carried by its slip
//               4 -> 5 told (its answer never read); 2, 3 -> 0 open (no slip carries it) -> 6;
//               4, 5 -> 0 open when the cashier gives the approval the network named
//   cancels     0, 2, 3, 4 or (new) -> 6 asked -> 7 given -> 11 carried by the reversal; 6 -> 1
//               cancelled (no slip), 6 -> 0 open again (refused); 6, 7 -> 8, 9 told after a stop;
//               6 -> 12, 13 owed (refused, the return goes on) -> 14 carried, to ask again -> 6
//               -> 15 given, its books to write -> 11
//   membership  (new) -> 20 noted -> 21 due -> 22 asking -> 23 given, 24 refused, 25 no answer ->
//               26 told; 20 -> 27 dropped (its sale not stored); a registration (new) -> 21
//
// A note is known on this file by its date and number (CopDate, CopSeq: an order for the cashier's
// lists); everywhere else by its id (CopId), which no other file gives again.
#include "core/currency.h"
#include "db/connection.h"
#include "slips/net_carry.h"

#include <QString>
#include <initializer_list>
#include <span>
#include <vector>

namespace journal {

enum class NoteState : int {
    Open = 0,               // an approval without its sale, its cancellation still to ask
    Cancelled = 1,          // cancelled at the network, no slip carries it
    HeldOnline = 2,         // held for the sale on the tender window, taken online
    HeldOffline = 3,        // the same, taken offline
    Requested = 4,          // asked of the network, its answer not yet read
    Told = 5,               // asked, its answer never read: the cashier was told
    CancelAsked = 6,        // a cancellation asked, its answer not read
    CancelGiven = 7,        // given, held for the return's reversal
    CancelAskedTold = 8,    // asked before a stop, answer never read; the cashier told
    CancelGivenTold = 9,    // given before a stop, reversal not stored; the cashier told
    Carried = 11,           // a stored slip carries it
    CancelOwed = 12,        // a receipt cancellation refused, the return stored online without it
    CancelOwedOffline = 13, // the same offline
    CancelOwedCarried = 14, // its reversal stored: asked again at each start
    CancelOwedGiven = 15,   // given at a later start, its books not yet written
    MemberNoted = 20,       // a membership request whose sale's commit is not yet known
    MemberDue = 21,         // to send
    MemberAsking = 22,      // sent, its answer not yet noted
    MemberGiven = 23,       // the service answered yes
    MemberRefused = 24,     // the service answered no
    MemberUnknown = 25,     // sent, no answer: the cashier is to be told
    MemberTold = 26,        // and was told
    MemberDropped = 27,     // never sent: its sale was not stored
};
// Every state, in the order above.
std::span<const NoteState> NoteStates();
// A note before it is written and after it is taken off (not a stored state).
inline constexpr int kNoNote = -1;

struct NoteMove {
    int from;   // a NoteState, or kNoNote: the note written in this state
    int to;     // a NoteState, or kNoNote: the note taken off
};
// The allowed moves.
std::span<const NoteMove> NoteMoves();
bool MoveAllowed(int from, int to);
QString NoteStateName(int state);

// The fields of a note as it is written (what is not given is written empty or NULL as the kind of
// note has it: an approval's card fields are written, a membership request's are NULL).
struct NewNote {
    int Kind = 0;          // CopGbn: 0 card, 10 cash receipt, 20-22 membership
    int VanGbn = 0;
    QString CmitNo;
    QString CmitDate;
    Currency Gum;
    int Halbu = 0;
    bool CardFields = true;   // false: CopCardNo..CopSim NULL (a membership request)
    QString CardNo, CdName;
    Currency Buga, Ntx;
    QString IdNo;
    int Saup = 0, Sim = 0;
    SqlValue Key;          // CopKey
    SqlValue Text;         // CopText
};

// Writes the notes on conn (the terminal's own link, inside the caller's transaction) in order,
// each under the next number of the date, a new id and the given state, which must be one a note
// is written in. Their keys, in order. Errors reach the caller.
std::vector<NoteKey> WriteNotes(Connection& conn, const QString& date, const QString& time, const std::vector<NewNote>& notes,
                                NoteState state);

// A note on this file.
struct NoteRef {
    QString Date;
    int32_t Seq = 0;
};
// Columns set with a move (fixed names).
using NoteSets = std::vector<std::pair<const char*, SqlValue>>;

// Moves the note from whichever of `from` it is in to `to`, setting `also` with it, on PosConn.
// A move that is not allowed raises PosError and writes nothing. False when the note is in none of
// `from` (another run moved it, or it is gone).
bool TryMoveNote(const NoteRef& note, std::initializer_list<NoteState> from, NoteState to, const NoteSets& also = {});
// The same where the note must be in one of `from`: otherwise PosError.
void MoveNote(const NoteRef& note, std::initializer_list<NoteState> from, NoteState to, const NoteSets& also = {});
// Takes the note off when it is in one of `from`; false when it is not.
bool TryDropNote(const NoteRef& note, std::initializer_list<NoteState> from);
// Every note of those kinds in `from` moved to `to`; how many.
int MoveEveryNote(NoteState from, NoteState to, std::initializer_list<int> kinds);

} // namespace journal

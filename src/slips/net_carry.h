#pragma once
// The requests a slip carries. Every request that moves money or points (a card approval or
// cancellation, a cash receipt issued or cancelled, a membership report) is noted on the terminal
// before it goes out (the journal, src/journal/), and the slip that carries it names that note in
// the slip's own transaction, on the database that holds the slip (main online, the terminal's own
// offline). A note and its slip are matched by the note's id alone (core/unique_id.h): one request,
// one slip. The note's number is only its number on the file that wrote it, which a new or
// restored file gives again; a note kept before notes had ids is matched by it as it always was.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <vector>

class Connection;

// A note of the journal: the terminal that asked, the date it was filed under, its number, its id
// and what the request was for as the slip takes it (the amount and approval number an approval
// or a cancellation names; none for a membership request).
struct NoteKey {
    int32_t PosNo = 0;
    QString Date;
    int32_t Seq = 0;
    QString Id;          // empty: noted before notes had ids
    Currency Amount;
    QString ApprovalNo;
    bool valid() const { return !Date.isEmpty() && Seq != 0; }
    // The same note: by id where either has one, else by terminal, date and number.
    bool operator==(const NoteKey& o) const
    {
        if (!Id.isEmpty() || !o.Id.isEmpty())
            return Id == o.Id;
        return PosNo == o.PosNo && Date == o.Date && Seq == o.Seq;
    }
};

// The slip that carries the notes: its table (the month's PanChit or PanMoney), date, number and
// write stamp.
struct CarryingSlip {
    QString Table;
    QString Date;
    int32_t ChtNo = 0;
    QString Wrtdate;
    QString Wrttime;
};

// One carry row per note on conn, inside the slip's transaction. A note another slip carries
// already fails the write (the key's unique violation): a request is never carried twice.
void CarryNotes(Connection& conn, const std::vector<NoteKey>& notes, const CarryingSlip& slip);

// What a look for the note's carrier found on conn: no slip; the slip that carries it; or its id
// carried for another request (another terminal, amount or approval number): a conflict to tell,
// never a match.
struct NoteCarrier {
    enum class Found { None, Carried, Conflict } found = Found::None;
    CarryingSlip slip;      // Carried, Conflict: the slip the row names
    int32_t posNo = 0;      // Conflict: what the row says the request was
    Currency amount;
    QString approvalNo;
};
// Errors reach the caller.
NoteCarrier FindNoteCarrier(Connection& conn, const NoteKey& note);
// Whether a slip on conn carries the note (a conflict does not). Errors reach the caller.
bool NoteCarried(Connection& conn, const NoteKey& note);

#pragma once
// The requests a slip carries. Every request that moves money or points (a card approval or
// cancellation, a cash receipt issued or cancelled, a membership report) is noted on the terminal
// before it goes out (the journal, src/journal/), and the slip that carries it names that note in
// the slip's own transaction, on the database that holds the slip (main online, the terminal's own
// offline). A note and its slip are matched by the note's key alone: one request, one slip.
#include <QString>
#include <cstdint>
#include <vector>

class Connection;

// A note of the journal: the terminal that asked, the date it was filed under and its number.
struct NoteKey {
    int32_t PosNo = 0;
    QString Date;
    int32_t Seq = 0;
    bool valid() const { return !Date.isEmpty() && Seq != 0; }
    bool operator==(const NoteKey& o) const { return PosNo == o.PosNo && Date == o.Date && Seq == o.Seq; }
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
// Whether a slip on conn carries the note. Errors reach the caller.
bool NoteCarried(Connection& conn, const NoteKey& note);

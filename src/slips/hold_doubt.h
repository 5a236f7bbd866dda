#pragma once
// A hold whose COMMIT on the terminal's database lost its answer, and whose look after it could not
// tell either, is kept in doubt instead of told unsaved (the cashier would park the sale a second
// time): the hold as the save built it goes to a note file in the data folder (the database that
// did not answer is no place for it), and the next start settles the note by the hold's write
// stamp. A hold the database holds stays as it is; one it lacks is stored from the note, the
// recalled copy it replaced taken away, in one transaction. Either way there is one hold.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// The stored copy a save replaced (a recalled hold), by its stamp; no copy when wrtdate is empty.
struct ReplacedHold {
    QString wrtdate;
    QString wrttime;
    Currency hab;
    int32_t chtNo = 0;   // a delivery hold's own number (its stamp includes it)
};

// The note of the hold just saved: held, WatChitTRec with WatGodsTRec and WatGodsTSpeedRec; else the
// delivery hold BdlChitRec with its lines. "" when written, else why it could not be.
QString NoteHoldInDoubt(bool held, const ReplacedHold& replaced);

struct HoldsInDoubtSettled {
    int Noted = 0;     // notes found
    int Stored = 0;    // of them, the hold found stored
    int Restored = 0;  // stored now from the note
    int Left = 0;      // still in doubt (the database did not answer again), or unreadable
};

// Each note in turn, on PosConn; a settled note's file is removed. Never throws: what it could not
// settle waits for the next start, and goes to the daily log.
HoldsInDoubtSettled SettleHoldsInDoubt();

// The folder of the notes (in the data folder).
QString HoldDoubtDir();

// Daily-log code of a hold kept in doubt, and of the notes settled.
inline constexpr int16_t kLogCodeHoldsInDoubt = 517;

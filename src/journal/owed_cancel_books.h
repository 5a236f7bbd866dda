#pragma once
// The books of a return's receipt cancellation the network gave only at a later start (owed,
// journal_cancels.h): the reversal flagged as cancelling the receipt (PctSss5 1) on the database
// that counts it and on the terminal's copies, the cancellation's money slip beside it and its
// audit row, as the return writes them when the network gives at once. Written once: the flag goes
// from 0 to 1 in the money slip's own transaction, and the note becomes carried in the terminal's.
// Nothing is printed: the customer the slip would be for left with the return.
#include "core/currency.h"
#include "journal/journal_cancels.h"

#include <QString>
#include <optional>

// Where an owed cancellation's reversal stands now. Online: on main (stored online, or sent up by
// the upload), or on the terminal's file while the upload has not sent it. Offline: on the
// terminal's file while unsent. Nothing when its books cannot be written from here (stored on
// main and the terminal offline, or sent up and not found on main): the network is then not asked.
struct OwedReversal {
    bool onMain = false;    // the books on main (else on the terminal's file, sent up later)
    QString suffix;         // the month of its tables (yymm)
    int32_t chtNo = 0;      // its number where the books go
    int32_t localNo = 0;    // its number on the terminal's file when that holds it too (else 0)
    // Its identity (the terminal's copy shares it) and amounts.
    int16_t year = 0, month = 0, day = 0;
    QString date;
    int32_t posNo = 0;
    Currency psnKey, hab, tax, gum, buga, ntx;
    QString wrtdate, wrttime;
    int16_t junsong = 0;
};
std::optional<OwedReversal> FindOwedReversal(const NotedCancel& c);

// The money slip's fields the network gave (its identity as returned, the cancellation's approval
// number and date), as the note keeps them.
QString OwedMoneyText(const QString& memberNo, const QString& approvalNo, const QString& approvalDate);

// Writes the books of a given owed note (kCancelOwedGiven) and marks it carried. False when they
// are left for the next start: the reversal out of reach, or main's COMMIT in doubt.
// Errors reach the caller (the note stays given, its books unwritten).
bool WriteOwedCancelBooks(const NotedCancel& c);

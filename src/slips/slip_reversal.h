#pragma once
// One reversal per slip. A return's reversal is written with a key row naming the slip it reverses
// (SlipReversal: the slip's date, terminal and write stamp, which hold across the upload's
// renumbering, and the reversal's own date, number, terminal and stamp), in the reversal's own
// transaction on the database that holds it: main online, the terminal's file offline (the upload
// takes the row up with its slip). The key refuses a second reversal of one slip there, and the
// return asks for one before anything goes to the card network. Errors reach the caller as PosError.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <optional>

class Connection;

// The slip a return reverses, as it is stored.
struct ReversedSlip {
    QString Date;   // yyyymmdd
    int32_t ChtNo = 0;
    int32_t PosNo = 0;
    QString Wrtdate, Wrttime;
    Currency Hab;
    bool valid() const { return !Date.isEmpty() && !Wrtdate.isEmpty(); }
};
// The slip the return in progress reverses: set when the return loads it (LoadReturnChit), cleared
// with the return.
extern ReversedSlip ReturnedSlip;

// A reversal stored of a slip.
struct StoredReversal {
    QString Date;
    int32_t ChtNo = 0;
    int32_t PosNo = 0;
    QString Wrtdate, Wrttime;
};

// The reversal conn holds of slip (by its date, terminal and stamp), if any.
std::optional<StoredReversal> FindReversal(Connection& conn, const ReversedSlip& slip);
// The slip stored on conn under date and number, as a return would reverse it; nullopt when none.
std::optional<ReversedSlip> StoredSlip(Connection& conn, const QString& date, int32_t chtNo);

// Thrown by WriteReversalKey: conn holds a reversal of the slip already.
struct SlipAlreadyReversed {
    StoredReversal by;
};

// In conn's open transaction: the key row of reversal (its date, number, terminal, stamp) of slip.
// Refused by SlipAlreadyReversed when another reversal of the slip is there (a row of the same
// reversal, written by an earlier try, is kept as it is).
void WriteReversalKey(Connection& conn, const ReversedSlip& slip, const StoredReversal& reversal);

// What the cashier reads of a slip returned already: the slip and its reversal.
QString AlreadyReversedText(const QString& slipDate, int32_t slipNo, const StoredReversal& by);

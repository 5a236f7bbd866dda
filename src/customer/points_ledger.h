#pragma once
// The customer points ledger: one change of a customer's amount and points, written as a ledger
// row numbered by the first free number of the customer and day, together with the customer's
// totals, in one transaction. The totals change by the amounts added (never by values read
// earlier), so postings of other terminals in between are kept. A number another terminal took
// first is taken again, once, inside the transaction.
#include "core/currency.h"

#include <QString>
#include <cstdint>
#include <optional>

class Connection;

struct LedgerPosting {
    Currency cstKey;
    Currency amount;          // signed amount added
    Currency points;          // signed points added
    QString date;             // "yyyymmdd"
    QString time;             // "hhmmss"
    QString goods;            // CwjGods
    QString person;           // CwjPsn
    QString memo;             // CwjBigo
    int16_t kind = 0;         // CwjSss1: 1 points from a receipt, 3 by hand
    QString table = QStringLiteral("CstWnjg");
    std::optional<int32_t> comNo;   // the customer server's tables carry the store number
    // What the customer's running totals grow by, and whether the last sale date becomes the
    // posting's date.
    Currency runningAmount, runningPoints;
    bool setLastDate = true;
};

struct LedgerResult {
    bool written = false;
    bool inDoubt = false;     // the COMMIT's answer was lost and the row could not be looked up
    bool customerMissing = false;
    int32_t chtNo = 0;
    Currency beforeAmount, beforePoints;   // as read inside the transaction
    Currency afterAmount, afterPoints;
};

// The first number from 1 up that the customer's rows of the date do not hold (not by store).
int32_t FirstFreeLedgerNo(Connection& conn, const QString& table, Currency cstKey, const QString& date);

// Writes the row and the totals; a missing customer rolls back and writes nothing. Database
// errors roll back and reach the caller. A COMMIT whose answer was lost is looked up: the row
// found is written; not found, the failure reaches the caller; when it cannot be looked up, the
// result says inDoubt (nothing is known) with the row's number for LedgerRowStored.
LedgerResult PostLedger(Connection& conn, const LedgerPosting& p);
// Whether the ledger row numbered chtNo of that posting is stored, by the verdict on conn's commit
// in doubt (asked again on a new link when conn's fails), with what waited for that commit settled
// by it; nullopt when it cannot be told.
std::optional<bool> LedgerRowStored(Connection& conn, const LedgerPosting& p, int32_t chtNo);

// The adjustment window's conversions: points to amount (|points x won per unit| / points per
// unit, cut to two decimals, with the points' sign) and amount to points (|amount / won per unit
// x points per unit| plus the rounding addend, its whole part, with the amount's sign).
Currency PointsToAmount(Currency points, int32_t wonPerUnit, int32_t pointsPerUnit);
Currency AmountToPoints(Currency amount, int32_t wonPerUnit, int32_t pointsPerUnit, Currency addend);
// The rounding addend of the store's mode: 0 adds 0.9, 1 adds 0.5, 2 (and any other) nothing.
Currency PointsAddend(int16_t mode);

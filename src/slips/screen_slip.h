#pragma once
// Screen-print slips: the stored copy of a priced list printed from the sales screen (PanChitP
// header, PanGodsP lines, on PosConn), kept under the print's date and time so that the number
// printed on the list calls it back. Not a sale: no tender, no sale number, never sent.
//
// The slip number is the print time "hhmmss" read as a number, and the key holds no more than the
// date and that number. The print therefore takes its time from ChooseScreenSlipTime before it
// prints, so that the number on the paper is one no earlier list of the day holds, and the save
// stores header and lines in one transaction: the paper's number always finds its own lines.
#include "core/currency.h"
#include "slips/slip_values.h"

#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

// What the sales screen shows of the list.
struct ScreenSlipHead {
    int16_t posNo = 0;
    Currency trsKey, psnKey, cstKey;
    // The screen's totals: sale total, VAT, supply value, tax-free amount.
    Currency hab, vat, supply, ntx;
};

// One printed goods line: its grid row, goods key, quantity, unit price, amount, discount rate
// and tax kind (1 tax-free).
struct ScreenSlipLine {
    int32_t row = 0;
    Currency gdsKey, qty, price, amount, dc;
    int16_t tax = 0;
};

// The first time from now on (now itself, then a second later ...) whose number no slip of the
// date holds, as "hhmmss". PosError when the day has no free second left, or the query fails.
QString ChooseScreenSlipTime(const QString& date, QTime now);

// Fill PanChitPRec and PanGodsPRec (entry = grid row, rows without goods left empty).
void BuildScreenSlipHeader(const QString& date, const QString& time, int16_t year, int16_t month, int16_t day,
                           const ScreenSlipHead& head);
void BuildScreenSlipLines(const QString& date, const QString& time, int16_t year, int16_t month, int16_t day,
                          const std::vector<ScreenSlipLine>& lines);
// The header insert of PanChitPRec, and the insert of line n of PanGodsPRec, values bound.
slips::BoundSql PanChitPInsBound();
slips::BoundSql PanGodsPInsBound(int n);

// Stores the slip of date "yyyymmdd" and time "hhmmss": header and every line with a goods key,
// in one transaction on PosConn. Any failure rolls back all of it and reaches the caller as
// PosError (also a date or time that is not digits, and a key that is already taken).
void SaveScreenSlip(const QString& date, const QString& time, const ScreenSlipHead& head,
                    const std::vector<ScreenSlipLine>& lines);

#pragma once
// The running totals of the terminal's open slips (not yet taken in by a cashier closing) in the
// local slip tables of the month before, of and after the work date: a line per cashier, then a
// line per hour and cashier, and the float of the terminal. Read on PosConn; nothing is written.
#include "core/currency.h"
#include "core/session.h"
#include "slips/closing_totals.h"

#include <QString>
#include <vector>

struct HabGumLine {
    bool cashier = false;   // a cashier line; else an hour line
    QString hour;           // the hour line's two-character hour text
    Currency psnNo;         // 0 for slips of a cashier missing from PsnCode
    QString psnName;
    Currency count, hab, rGum, money, card, cSobi, oiSang;
    Currency cash;      // cash sales, slip by slip (HabGumCash of each)
    Currency notCash;   // change credited to customers less gift certificates taken (tender lists)
};

// Every open slip of the existing months' tables counts, whatever its date. Cashier lines first,
// by number and name; then hour lines by hour, number and name. No month: no line.
std::vector<HabGumLine> QueryHabGumLines(const ClosingMonthsRec& months);

// The terminal's float: the opening floats of its cashiers, and the drops still open on it (the
// float row's own drops total is only what had been dropped when the float was entered).
struct HabGumFloat {
    Currency initGum, midGum;
};
HabGumFloat QueryHabGumFloat(int32_t posNo);

// Cash sales of one slip: cash tendered less the change; a slip without a sale total (a
// collection) took its whole tender in cash. Summed rows cannot tell a collection from a sale, so
// the query applies it slip by slip.
Currency HabGumCash(const HabGumLine& l);
// The cash that should be in the drawer: the cash of the cashier lines, with their tender-list
// corrections, plus the float, less the drops; as the closing's DrawerCash counts it.
Currency HabGumDrawerCash(const std::vector<HabGumLine>& lines, const HabGumFloat& cashFloat);
// Average per slip, whole won rounded half to even; 0 when the count or the total is 0.
Currency HabGumAverage(Currency hab, Currency count);
// The label of the whole hour h falls in ("09:00 ~ 09:59"); empty outside 0 to under 24.
QString HabGumHourLabel(Currency h);

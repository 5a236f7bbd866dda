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
};

// Every open slip of the existing months' tables counts, whatever its date. Cashier lines first,
// by number and name; then hour lines by hour, number and name. No month: no line.
std::vector<HabGumLine> QueryHabGumLines(const ClosingMonthsRec& months);

// The terminal's float: the sums of the opening floats and the mid-day withdrawals of its rows.
struct HabGumFloat {
    Currency initGum, midGum;
};
HabGumFloat QueryHabGumFloat(int32_t posNo);

// Cash sales of a line: cash tendered less the change (PctMoney alone when the sale total is 0).
Currency HabGumCash(const HabGumLine& l);
// Average per slip, whole won rounded half to even; 0 when the count or the total is 0.
Currency HabGumAverage(Currency hab, Currency count);
// The label of the whole hour h falls in ("09:00 ~ 09:59"); empty outside 0 to under 24.
QString HabGumHourLabel(Currency h);

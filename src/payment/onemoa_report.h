#pragma once
// A written sale reported to the membership service: the sale and each service goods line, the
// slip's marks (PctSss1 2 while the report runs, 1 when every request went through, else 2; the
// member code on the tender list and the lines), and the reversal of a re-written slip with its
// amounts negated, one second earlier. Nothing here reaches the commit: the sale is written by
// then, so a failure is logged and the slip keeps the mark it has.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// The earlier slip's member code of a reversal (7 + 6 digits from its tender list); empty: none.
extern QString OneMoaEarlierCode;

void WriteOneMoaChit();
void DeleteOneMoaChit(Currency unused);

// The member code split into its first seven and last six digits, only for a code of exactly
// 13 digits; (0, 0) otherwise.
std::pair<int32_t, int32_t> SplitOneMoaCode(const QString& code);
// "hhmmss" one second before date and time ("yyyymmdd", "hhmmss"); the date goes back a day
// past midnight.
std::pair<QString, QString> OneSecondEarlier(const QString& date, const QString& time);

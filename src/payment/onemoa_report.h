#pragma once
// A written sale reported to the membership service: the sale and each service goods line, the
// slip's marks (PctSss1 2 while the report runs, 1 when every request went through, else 2; the
// member code on the tender list and the lines), and the reversal of a re-written slip with its
// amounts negated, one second earlier. The requests are noted in the journal before the sale's
// commit and carried by the sale; after it they go from their notes. Nothing here reaches the
// commit once the sale is written: a failure is logged and the slip keeps the mark it has.
#include "core/currency.h"
#include "slips/net_carry.h"

#include <QString>
#include <cstdint>
#include <vector>

// The earlier slip's member code of a reversal (7 + 6 digits from its tender list); empty: none.
extern QString OneMoaEarlierCode;

// Before the sale's commit, in a store of the service: the report of the sale in the records (a
// member's) and the reversal of the repaid slip repaidChtNo of the work date (0: none; one with a
// member code) noted; the notes the sale carries. Errors reach the caller (the sale is then not
// written).
std::vector<NoteKey> NoteOneMoaReport(int32_t repaidChtNo, const QString& workDateText);
// After the commit: the notes go with an unstored sale, become due with a stored one, and wait
// for the verdict of one in doubt.
void OneMoaReportStored(bool stored, bool inDoubt);
// Earlier sales' requests the service never received, sent before this sale's.
void SendEarlierOneMoaReports();

void WriteOneMoaChit();
void DeleteOneMoaChit(Currency unused);

// The member code split into its first seven and last six digits, only for a code of exactly
// 13 digits; (0, 0) otherwise.
std::pair<int32_t, int32_t> SplitOneMoaCode(const QString& code);
// "hhmmss" one second before date and time ("yyyymmdd", "hhmmss"); the date goes back a day
// past midnight.
std::pair<QString, QString> OneSecondEarlier(const QString& date, const QString& time);

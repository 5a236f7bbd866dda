#pragma once
// The store's sale period (table SleDate) and the caption of the period label on the sales screen.
// The period is read again before every priced line, so a changed table counts from the next line.
#include "core/currency.h"
#include "screen/screen_state.h"

#include <QString>
#include <cstdint>
#include <functional>

class Recordset;

// The record (SalePeriod) lives with the sale's other switches; this clears it and the label.
void ClearSalePeriod();

// What the period label shows: its caption and its text colour (0x00BBGGRR).
struct SalePeriodLabel {
    QString caption;
    uint32_t color = 0;
};
inline constexpr uint32_t kSalePeriodRunningColor = 0x000000FF;   // red

// The work date as the number yyyymmdd.
Currency WorkDateNumber();
// True when the period is switched on and the date lies in it, both ends included.
bool InSalePeriod(const SalePeriodRec& period, Currency date);
// "2021.07.01~2021.07.31", with "(세일중임)" in red while the date is in the period; empty when
// both ends are 0.
SalePeriodLabel SalePeriodLabelFor(const SalePeriodRec& period, Currency date);

// Reads the first SleDate row into SalePeriod and returns the label for the work date; the label
// is also handed to the sink, when the sales screen has set one. Query failures reach the caller.
SalePeriodLabel LoadSalePeriods();
// The same with the row another statement read (a goods lookup reads it beside the goods): rs
// stands on a row with SleDate's columns, SldNo null when the table had no row.
SalePeriodLabel TakeSalePeriodRead(const Recordset& rs);

// The sales screen shows the label through this; an empty function removes it.
void SetSalePeriodLabelSink(std::function<void(const SalePeriodLabel&)> sink);

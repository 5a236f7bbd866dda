#pragma once
// The sales of one cashier on this terminal on one day, from the month's sale tables on MainConn:
// per slip a summary row (the sums of its lines, the tenders it used) before its goods lines, slips
// in ascending number. Slips without lines are not listed; a line whose goods are gone is, with
// an empty name.
#include "core/currency.h"

#include <QString>
#include <optional>
#include <vector>

struct SalesSearchRow {
    QString date;          // PctDate "yyyymmdd"
    int32_t chtNo = 0;
    int32_t seqNo = 0;     // 0 for the summary row
    QString name;          // the goods name, or the summary's write time
    QString barcode;
    Currency gcdNo;
    QString kyg;
    Currency su, danga, gum;
    int16_t tax = 0;
    Currency money, card, oiSang, cSobi;   // summary rows only; only whether 0 counts
    QString wrtTime;
};

struct SalesSearchQuery {
    QString date;          // "yyyymmdd"
    int32_t posNo = 0;
    Currency psnKey;
    bool creditOnly = false;
    bool summaryOnly = false;
};

// nullopt when the month has no sale tables on MainConn (the list then stays as it was).
std::optional<std::vector<SalesSearchRow>> QuerySalesSearch(const SalesSearchQuery& q);

// The tenders a summary row used: "현금", "카드", "사내", "외상" in that order, each when not 0.
QString SalesSearchTenders(const SalesSearchRow& r);
// A write time taken as a number ("093005" is 93005) in the form "##:##:##": 9:30:05.
QString SalesSearchTime(const QString& wrtTime);

// The totals of the goods lines (quantity, unit price, amount, tax kind): quantity, amount,
// supply value, tax, tax-free amount and discount (gross at unit prices less the amount).
struct SalesSearchTotals {
    Currency qty, amount, supply, tax, taxFree, discount;
};
struct SalesSearchLine {
    Currency su, danga, gum;
    int16_t tax = 0;
};
SalesSearchTotals SumSalesSearchLines(const std::vector<SalesSearchLine>& lines);

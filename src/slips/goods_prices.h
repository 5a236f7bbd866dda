#pragma once
// What the goods edit and the price-check windows compute and write about a goods item's prices:
// whether its event is in force now, the margin rates of a price, the lookup of a code scanned
// only to see its prices, and the one write of the two selling prices.
#include "core/currency.h"
#include "db/connection.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct GdsCodeRow;

// A goods item's event: switch (1 = has an event), dates "yyyymmdd" and three time windows
// "hhmm" to "hhmm", all as stored (blank or null reads 0).
struct GoodsEvent {
    int16_t saleSel = 0;
    QString startDate, endDate;
    std::array<QString, 3> fromTime, toTime;
    static GoodsEvent of(const GdsCodeRow& row);
};

// today: yyyymmdd as a number; now: hhmm as a number (930 for 09:30). In force when the switch
// is 1, today lies within the dates and, when any time is set, one window holds now (ends
// included). An empty end date is always past; an empty window holds only at 00:00.
bool EventInForce(const GoodsEvent& event, int64_t today, int now);
// The work date as yyyymmdd and a clock time as hhmm, as EventInForce takes them.
int64_t DateNumber(int year, int month, int day);
int TimeNumber(int hour, int minute);

// (price - purchase) / divisor x 100 to four decimals (halves to even); 0 when the divisor is 0
// or the result does not fit. The margin on the price divides by the price, the markup by the
// purchase price.
Currency MarginRate(Currency price, Currency purchase, Currency divisor);
inline Currency MarginOnPrice(Currency price, Currency purchase) { return MarginRate(price, purchase, price); }
inline Currency MarkupOnPurchase(Currency price, Currency purchase) { return MarginRate(price, purchase, purchase); }

// Both selling prices of one goods item in one statement on MainConn. A failure, or a goods item
// that is no longer there, reaches the caller as a PosError: nothing is reported saved that
// was not. A price that is not a whole amount from 0 up is refused the same way, unwritten.
void SaveSellingPrices(Currency goodsKey, Currency mech, Currency mech2);

// A selling price as typed: a whole number of won, thousands separators and full-width digits
// allowed, a decimal part only of zeros, from 0 to the largest whole amount a money column holds.
// nullopt for anything else (a sign, a fraction, letters, an empty box, too many digits).
std::optional<Currency> ReadSellingPrice(QStringView text);
// What the cashier is told when the price box named label ("판매가", "판매가2") holds no such price.
QString SellingPriceRefusedText(const QString& label);

// The digits of a price-check entry in order, every other character dropped, at most the first 13.
QString PriceCheckDigits(const QString& entry);
// The statement that looks up the goods of a price-check code by its length (a short code
// typed without its check digit finds the 8-digit barcode it begins); nullopt where the code can
// find nothing (12 digits not beginning with 0).
struct PriceCheckQuery {
    QString sql;
    SqlArgs args;
};
std::optional<PriceCheckQuery> PriceCheckStatement(const QString& digits);
// Runs the lookup into GdsCodeRec (cleared first; the first row found). True when found.
bool LookupPriceCheck(const QString& digits);

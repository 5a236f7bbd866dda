#pragma once
// Delivery slips: the paper that travels with goods the shop delivers. One to three copies on the
// receipt printer ("(배송용)" with the goods, "(접수증)" for the customer, "(보관용)" for the shop),
// each with the customer's number, name, phones and address, the slip number, the total, a
// payment field ticked by hand, the content lines, the shop and the cashier; the first copy can
// carry the sale's goods lines. Printing is all this does: recording the slip is the caller's.
//
// Each copy holds the port from its opening to its end and releases it on every path. A failure
// (port, query, a ComCode without its row) ends the call there and reaches the caller as
// PosError; copies already written stay printed. The call leaves the slip's customer in
// CurrentCstRec: callers keep their own and put it back.
#include "core/currency.h"

#include <QString>
#include <cstdint>

class PrinterSink;

// Set by each caller before it prints. 1: a held sale's slip (goods from the held-sale lines,
// content heading "내용: 카드판매"); any other non-zero value takes the held lines alone.
extern int16_t DeliverySlipHeldSale;
// The content lines as pieces joined by "'"; each piece prints as two double-width lines of 20
// columns (at most 40 columns of it).
extern QString DeliverySlipContent;

// The number of copies a stored "giBadalPrintSu" text asks for: the nearest whole number (halves
// to even), and 2 for anything outside 1 to 3, a missing value or text that is no number.
int DeliverySlipCopies(const QString& stored);

// One 40-column goods line: the name with "[size]" cut to 20 columns (empty when both are empty),
// then quantity (4), unit price (8) and amount (8) as "###,###,###", right-aligned; a zero is
// blank and a number too wide for its field fills it with "*".
QString DeliveryGoodsLine(const QString& name, const QString& kyg, Currency qty, Currency price, Currency amount);
// The goods lines of a written sale (the sale month's lines on MainConn) and of a held sale
// (WatGodsT on PosConn), in sequence order, joined by "'"; "" without lines. PosError for a
// date that is not "yyyymmdd" and for a failing query.
QString GetChitGoodsText(const QString& chitDate, int32_t chitNo);
QString GetHeldGoodsText(const QString& chitDate, int32_t chitNo);

// Prints the copies on the port of "gsSetPrnPort" (or on the caller's sink). Customer key 0 or
// one that finds nobody prints empty customer fields; chit number 0 is a blank slip, which never
// carries goods; printGoods 1 puts the goods block on the first copy.
void PrintDeliverySlip(Currency cstKey, const QString& chitDate, int32_t chitNo, Currency total, int16_t printGoods);
void PrintDeliverySlipTo(PrinterSink& sink, Currency cstKey, const QString& chitDate, int32_t chitNo, Currency total,
                         int16_t printGoods);

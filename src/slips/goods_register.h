#pragma once
// A goods item registered at the terminal: the goods row with its barcode and name-search rows,
// all written in one transaction on MainConn or none of them. The key comes from the date and
// time, the number is the first free item of class 099-099.
#include "core/currency.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

class Connection;

// What the cashier typed, as the window reads its boxes.
struct NewGoodsInput {
    QString barcode;   // trimmed
    QString name;
    QString kyg;
    Currency boxSu;
    int16_t tax = 0;   // 0 taxable, 1 tax-exempt
    Currency meip;     // purchase price
    Currency danga;    // sale price
};

inline constexpr int kNewGoodsClass = 99;   // class 1 and class 2 of every goods registered here
inline constexpr int kMaxGoodsItem = 9999;

// The purchase price with tax: the price itself when tax-exempt (1), else price x 1.1 + 0.5 to
// the nearest whole number, halves to even (1000 -> 1100, 1001 -> 1102, 1010 -> 1112).
Currency PurchaseWithTax(Currency meip, int16_t tax);
// The first key yymmdd + hhmm (+1 while taken) that no goods row has.
Currency ChooseGoodsKey(Connection& conn, const QDateTime& now);
// The first item at or above start with no goods row in class 099-099; kMaxGoodsItem + 1 when
// every item from start up is taken.
int NextFreeGcdNo(Connection& conn, int start);
// The goods number of an item of class 099-099 (0990990003 is 990990003).
Currency NewGoodsNumber(int item);

// Refuses (PosError) what cannot be stored whole: a text wider than its column in code page 949
// bytes, a barcode longer than the barcode table's 13 characters.
void CheckNewGoods(const NewGoodsInput& in);

struct NewGoodsRegistered {
    Currency key;
    // The barcode was on the main database already (another terminal's, or a save of this one
    // whose answer was lost): nothing was written, key is the goods that carry it.
    bool already = false;
};

// Writes the goods: checks, then key, number, the GdsCode row, its BarCode row (a barcode that is
// not blank) and GdsName row (a name that is not blank), then COMMIT. item is the item to search
// from and comes back as the item the search found (also when a later step failed). Any failure
// rolls everything back and reaches the caller; a full class is refused with nothing written.
// A barcode is registered once: one the goods or barcode table holds already is not written
// again (registrations wait for each other's end). A COMMIT whose answer was lost is looked up:
// found, the goods are registered; not found, the failure reaches the caller; when it cannot be
// looked up, a PosError of kind CommitInDoubt says so (the next save finds the barcode).
// Once main holds them, the goods are copied to the terminal too (CopyGoodsToTerminal; a failure
// there is logged and left to the next copy-down).
NewGoodsRegistered RegisterNewGoods(const NewGoodsInput& in, const QDateTime& now, int& item);

// The goods of key (their GdsCode, BarCode and GdsName rows) from MainConn into the terminal's
// copies on PosConn, replacing what is there, in one transaction on PosConn: the closing and its
// report read the terminal's copy. Nothing when the two share one database or main lacks the
// goods; errors reach the caller.
void CopyGoodsToTerminal(Currency key);

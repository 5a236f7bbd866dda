#pragma once
// The barcode row and the goods-name search row that goods registration at the terminal adds
// beside the goods row, on MainConn. Failed inserts (a barcode already there) reach the caller.
#include "core/currency.h"

#include <QString>
#include <cstdint>

// One BarCode row for a barcode that is not blank, a kind of 0 to 3 and a goods key; otherwise
// nothing. A barcode wider than the column is refused with a PosError rather than stored cut.
// Returns "".
QString InsertBarCode(const QString& barcode, int16_t kind, Currency goodsKey);
// One GdsName row: the name and size text joined by a blank, cut to the column's width;
// nothing for a blank name or goods key 0. Returns "".
QString InsertGdsName(const QString& name, const QString& kyg, Currency meipKey, Currency bmn1Key,
                      Currency bmn2Key, Currency bmn3Key, Currency goodsKey);

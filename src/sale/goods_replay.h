#pragma once
// What every loader that enters a written or parked sale again shares: the code a stored goods line
// is entered by, the goods read for it, the account and price level of the sale, and the one
// message for lines whose goods are gone.
#include "core/currency.h"
#include "sale/goods_entry.h"

#include <QString>

class frmMain;
struct GdsCodeRow;

// The code a stored line is entered by: its barcode (a scale barcode of a prefix set to the
// rebuilt form cut to the goods part), or without one its goods number in the ten digits the
// dispatcher reads as a goods number.
QString ReplayCode(const GdsCodeRow& g, const ScalePrefixes& prefixes);

// Reads the goods of key on MainConn into GdsCodeRec. False when GdsCode no longer holds it: the
// line is then skipped, never entered as the goods read before it.
bool ReadReplayGoods(Currency key);

// Account (its lost-focus handler shows name and balance), price level and the discount toggle
// of a sale taken up again: the toggle ends off for a named account at level 7, and on with
// level 0 for every other sale.
void RestoreAccountAndPriceLevel(frmMain& w, Currency trsKey, Currency gaSel);

// Lets the screen paint between two lines entered. Keys and clicks typed meanwhile wait for the
// loaded sale, in the order typed: delivered now they would reach whatever control holds the
// focus while the screen's inputs are disabled (the price-level box, whose Space opens its list).
void PaintBetweenLines();

// Tells the cashier once how many lines could not be restored (nothing for 0).
void ReportLinesNotRestored(int count);
inline const QString kLinesNotRestoredTitle = QStringLiteral("상품 없음");

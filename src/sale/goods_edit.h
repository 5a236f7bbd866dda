#pragma once
// Correcting the goods of a sale line from the sales screen: the goods registration window for the
// line's goods, and, after a save, the line entered again from its code so that it takes the
// goods' new data and price.
#include <QString>

class frmMain;

// row: the grid's active row; col: the goods-key column. After a save the line is re-entered
// (quantity back to 1, or -1 in return mode) and an audit row of kind 2 keeps the old values.
// Failures reach the caller.
void EditLineGoods(frmMain& w, int row, int col);

// The code that re-enters a line: the code cell as it stands, or, for goods without a barcode
// (the code cell holds the goods number), the goods number padded to ten digits, which the
// dispatcher reads as a goods number whatever its length.
QString ReentryCode(const QString& codeCell, const QString& goodsNo);

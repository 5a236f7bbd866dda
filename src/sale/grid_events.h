#pragma once
// The sales grid's design and its own small events: headers, widths and cell types of the 22
// columns, and the number-cell filter that runs while the cashier types a quantity, unit price or
// amount.
#include "core/amount_read.h"

#include <QString>
#include <cstdint>

namespace platform { class SpreadGrid; }

// Headers, widths and cell types of the 22 columns as the form designs them. The load adds the
// row height, the locked columns and the hidden ones.
void LayOutSaleGrid(platform::SpreadGrid& grid);

// The filter's rule for the text of a number cell after a keystroke. While `started` is 0 the
// last character decides: a digit or "-" replaces the old number (and sets `started` to 1), any
// other character is taken back. Then only digits and "-" are kept, in their order.
QString FilterNumberCellText(const QString& text, int16_t& started);

// What the quantity, unit price and amount cells (columns 3 to 5) take.
AmountBoxRange NumberCellRange(int col);

// The cell (col, row) changed while the cashier typed. Columns 3 to 5 only: a row without a code
// takes no number and is wiped. One key goes through FilterNumberCellText with CellEditStarted
// (a letter typed later is dropped); text put in at once (a paste) is read by the guarded amount
// reader (full-width digits folded) and taken whole, or refused with the amount boxes' message,
// the cell keeping its text. Typing goes on at its end.
void NumberCellChanged(platform::SpreadGrid& grid, int col, int row);

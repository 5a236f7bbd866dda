#pragma once
// Re-pricing the sale's lines for the customer just chosen by a card in the grid: a line whose
// goods carry a sale price the customer qualifies for takes it, unless the line would cost more.
#include <QString>
#include <cstdint>

namespace platform { class SpreadGrid; }

// The sale-price condition of column 21 ("0,0", "1,0", "1,1", "1,2") against the customer's grade.
bool CustomerQualifies(const QString& condition, int16_t degree);

// Every goods line whose condition the current customer (CurrentCstRec) meets, with an amount and
// a sale price, and an amount at least quantity x sale price, gets the sale price (column 4) and
// that amount (column 5). The totals are not recomputed here.
void ReplaceDangaToCust(platform::SpreadGrid& grid);

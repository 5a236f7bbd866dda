#pragma once
// The layout of the sales grid that every routine of the sale shares, and its two row rules.
// Row 0 is the header; rows 1 to 150 are goods lines. All cells hold text.
#include <cstdint>

namespace platform { class SpreadGrid; }

inline constexpr int kSaleGridRows = 150;
inline constexpr int kSaleGridCols = 22;

enum SaleCol : int {
    ColCode = 1,           // what was typed or scanned; after pricing the barcode or goods number
    ColName = 2,           // name, then the goods' size text in brackets
    ColQty = 3,            // negative on a return line
    ColPrice = 4,
    ColAmount = 5,
    ColDc = 6,             // line discount in whole percent
    ColFlags = 7,          // flag letters T M C X B % O
    ColGoodsKey = 8,       // "0" or empty: no goods on the row
    ColTax = 9,            // 1 tax-free
    ColBundleNo = 10,
    ColLinkKey = 11,       // key of the linked (free) goods
    ColKind = 12,          // 9 = linked-count (free goods) line
    ColPSel1 = 13,
    ColPSel2 = 14,
    ColPSel3 = 15,         // no rate points, no whole-sale discount
    ColPSel4 = 16,
    ColUnused17 = 17,
    ColGoodsNo = 18,
    ColDeposit = 19,       // empty-bottle deposit per unit
    ColSpecialPrice = 20,
    ColSpecialLevel = 21,  // "<first>,<second>"
    ColCompany = 22,       // company index for the multi-company card split
};

// 1 when any row 1..150 holds a goods line (goods key not 0), else 0.
int16_t GridHasLines(platform::SpreadGrid& grid);
// The first row 1..150 without a goods line; 0 when all 150 hold goods.
int32_t FirstFreeRow(platform::SpreadGrid& grid);

// Points the grid at a cell and runs a grid action there: 0 makes it the active cell (the cursor
// moves there), 5 deletes the row (the rows below move up), 12 clears the cell's text.
void SetGridCell(platform::SpreadGrid& grid, int row, int col, int action);

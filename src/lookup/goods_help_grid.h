#pragma once
// The goods lookup's result grid without its window: the rows a search result gives (texts,
// colours, bold, hidden), the row the go-directly box lands on, the four sort orders, and the
// seven remembered options.
#include "core/currency.h"
#include "db/connection.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class SpreadGrid;
}

constexpr int kGoodsCols = 23;
constexpr uint32_t kNoColor = 0xFFFFFFFFu;   // the grid's own colour

struct GoodsGridRow {
    std::array<QString, kGoodsCols + 1> cell;   // 1-based
    std::array<uint32_t, kGoodsCols + 1> fore;
    std::array<uint32_t, kGoodsCols + 1> back;
    bool numberBold = false;   // column 1
    bool nameBold = false;     // column 3
    bool hidden = false;
    bool marked = false;       // column 2's check
    GoodsGridRow()
    {
        fore.fill(kNoColor);
        back.fill(kNoColor);
    }
};

struct GoodsGridFill {
    std::vector<GoodsGridRow> rows;
    int firstMarked = 0;        // first row with a P or G mark (1-based), 0 none
    bool pricedNotice = false;  // "지정가 있는 상품만 조회됨"
};

// The rows of a search result for the request's side (1 purchase, 2 sale). With pricedOnly the
// rows without the partner's price or mark are hidden, unless no row has one: then all show.
// kPricedOnlyListed hides them whatever these rows hold: a part of a list known to have such a row.
inline constexpr int16_t kPricedOnlyListed = 2;
GoodsGridFill FillGoodsRows(const Recordset& rs, int side, int16_t optPrice, int16_t pricedOnly);

// The grid's columns as designed (headers, widths, cell types); hidden key column 22.
void DesignGoodsGrid(platform::SpreadGrid& grid);
// Writes the rows into the grid (its row count becomes theirs) and puts the cursor on the first
// marked row when there is one.
void ShowGoodsRows(platform::SpreadGrid& grid, const GoodsGridFill& fill);
// Writes the rows after the grid's last one (a page further down the same list).
void AppendGoodsRows(platform::SpreadGrid& grid, const GoodsGridFill& fill);

// Sorts rows by the order mode's keys: 0 number; 1 name, size, number; 2 barcode,
// number; 3 last trade descending, number.
void SortGoodsRows(std::vector<GoodsGridRow>& rows, int mode);

// The first row (1-based) at or after the typed value in the grid's order mode, 0 none: number
// mode compares column 1 with the parsed number, name and barcode modes cut columns 3 and 5 to
// the text's display width and compare in lookup sort order; last-trade mode never finds one.
int DirectGoRow(int rowCount, const std::function<QString(int row, int col)>& cell, int mode,
                const QString& text, Currency parsedNumber);

// The remembered options; a stored value outside its range reads 0.
struct GoodsHelpOptions {
    int16_t OptOrder = 0;
    int16_t OptStartName = 0;
    int16_t OptMulti = 0;
    int16_t OptStartBar = 0;
    int16_t OptNormalOnly = 0;
    int16_t OptStock = 0;
    int16_t OptPrice = 0;
};
GoodsHelpOptions LoadGoodsHelpSettings(const QString& user);
// Stored "GdsHelpOrder" 0 is name order (mode 1) and 1 number order (mode 0), so that a user
// without a stored row starts in name order; 2 and 3 are the same in both.
int16_t ModeOfStoredOrder(int16_t stored);
int16_t StoredOrderOfMode(int16_t mode);

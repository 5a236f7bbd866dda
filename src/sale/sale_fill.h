#pragma once
// Filling the slip layer's records from the sales screen: the sale records before payment
// (header, goods lines, tender list, with the sale's points figures), and the held-sale and
// delivery-hold records (header, lines 1..150 with the audit row, and one text per grid row from
// which the grid is rebuilt). None of them writes a slip; none traps its errors.
#include "core/currency.h"
#include "screen/screen_state.h"
#include "slips/record_fields.h"

#include <QString>
#include <array>
#include <cstdint>

class frmMain;
namespace platform { class SpreadGrid; }

// What the builders read of the screen besides the grid: the terminal number box and the total
// labels (through ParseAmount, as the cashier sees them).
struct SaleScreenFigures {
    int16_t PosNo = 0;
    Currency Hab;    // lblHabGum: the sale total
    Currency Kong;   // lblKongSum: supply value of the taxed goods
    Currency Buga;   // lblBugaSum: VAT
    Currency Ntx;    // lblNtxSum: tax-free amount
    Currency Dc;     // lblDCSum: discount total
};
SaleScreenFigures ReadSaleScreenFigures(frmMain& w);

// The lines' code and name texts for the membership-points reports (OneMoaLineCodes and
// OneMoaLineNames) live with the screen's state.

// PanChitRec, every field; slip number 0, the clock's date and time.
void BuildSaleHeader(const SaleScreenFigures& f);
// PanGodsRec line n for every grid row n holding goods, with PointsExcludedAmount,
// GoodsBonusPoints and the OneMoa line texts. Reads the goods' prices on MainConn.
void BuildSaleLines(platform::SpreadGrid& grid);
// PanListRec, every field.
void BuildSaleList(const SaleScreenFigures& f);
// The three in their order, from the screen.
void BuildSaleRecords(frmMain& w);
// A whole slip loaded for its return (LoadReturnChit): the lines its sale kept out of the points
// base and the goods' own points it gave, negated, so that the return takes back exactly what the
// sale gave. Sets PointsExcludedAmount and GoodsBonusPoints.
void TakeBackSlipPoints();

// Points of a goods item carrying a rate (a negative GcdSss5): the whole part of
// amount x |rate| / 100 + 0.5; 0 on any arithmetic failure.
int32_t PointsByRate(int16_t rate, Currency amount);

// The held sale: WatChitRec (its number kept when recalled, else the next of the work date over
// WatChit), lines 1..150 with the audit row of kind 4, and the grid-row texts.
void BuildWatHeader(const SaleScreenFigures& f);
void BuildWatLines(platform::SpreadGrid& grid);
void BuildWatSpeedRows(platform::SpreadGrid& grid);
// The delivery hold alike (BdlChitRec, audit kind 301, numbers from BdlChit).
void BuildBdlHeader(const SaleScreenFigures& f);
void BuildBdlLines(platform::SpreadGrid& grid);
void BuildBdlSpeedRows(platform::SpreadGrid& grid);

// The text a grid row is stored as: for a row holding goods every cell from column 1 to the last,
// trimmed and followed by ";"; "" for any other row. A ";" inside a cell is stored as "," so the
// fields stay in their columns.
QString GridRowText(platform::SpreadGrid& grid, int row);

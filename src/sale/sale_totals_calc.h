#pragma once
// The sale's totals on the sales screen: every change of the grid recomputes them from the lines
// (ten-rounding, discount, supply value, tax-free total, VAT), shows them in the total labels and
// on the second-monitor display, runs the work-date guard and signals a new sale to the speech
// program; and the check before payment that the total shown is the sum of the line amounts.
#include "slips/sale_totals.h"

#include <cstdint>

class frmMain;
namespace platform { class SpreadGrid; }

// Reads rows 1..150 and writes their discount percent (column 6) and, with writeBack, the
// ten-rounded amounts (column 5) of lines whose amount changed.
SaleTotalsFigures TotalsFromGrid(platform::SpreadGrid& grid, int16_t writeBack);

// writeBack 1 after a key the grid dispatcher handled, 0 otherwise. Errors reach the caller.
void RecalcTotals(frmMain& screen, int16_t writeBack);

// False without a message when the grid holds no goods line; otherwise the sale's records are
// emptied for the builders and a total that differs from the sum of the amounts is reported.
bool CheckSaleTotal(frmMain& screen);

inline constexpr auto kSaleTotalMismatch = u"* 판매금액(합계) 오류발생 !";

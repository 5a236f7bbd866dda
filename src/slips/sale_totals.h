#pragma once
// Figures of the sale in progress: the quantity total the tender window shows, the marks the
// payment windows leave for the sales screen and the customer display, and the arithmetic of the
// sale's lines and totals (ten-rounding, discount percent, supply value and VAT, free goods and the
// whole-sale discount) over plain values.
#include "core/currency.h"

#include <cstdint>
#include <optional>
#include <vector>

// The sale's quantity total, set before the tender window opens.
extern Currency SaleQuantityTotal;

// 1 while the window is open: the tender window, the card approval, the card cancellation and the
// cash-receipt dialog. The customer display reads them.
struct PaymentWindowMarksRec {
    int16_t TenderWindowOpen = 0;
    int16_t CardApprovalOpen = 0;
    int16_t CardCancelOpen = 0;
    int16_t CashReceiptOpen = 0;
};
extern PaymentWindowMarksRec PaymentWindowMarks;
void ClearPaymentWindowMarks();
// Ten-rounding by the last digit against the store's unit (giSetJulsa, 5 or 10): a last digit
// above the unit takes the magnitude up to the next ten, any other digit cuts it down; the sign
// stays. Amounts are whole won; a fraction is first rounded away, halves to even.
Currency TenRound(Currency amount, int julsa);

// Whole percent by which a line's amount lies below its gross (quantity x price), halves to
// even; nullopt (the cell shows nothing) when the two are equal or either is 0.
std::optional<Currency> LineDcPercent(Currency gross, Currency amount);

// The taxable part without VAT: (total - taxFree) / 1.1 + 0.5, to whole won with halves to even.
Currency SupplyValue(Currency total, Currency taxFree);

// One grid row as the totals read it.
struct TotalsLine {
    bool goods = false;        // goods key not 0
    Currency qty;
    Currency price;
    Currency amount;
    Currency deposit;          // empty-bottle deposit per unit
    bool taxFree = false;
    bool bundle = false;       // in a bundle rule: its amount is never ten-rounded
    bool freeGoods = false;    // line kind 9
};

// What the totals make of a goods line.
struct TotalsLineResult {
    Currency gross;                   // quantity (taken whole) x price
    Currency amount;                  // ten-rounded unless a bundle line
    bool rewrite = false;             // with write-back on: the amount cell takes `amount`
    std::optional<Currency> dcPercent;
};

struct SaleTotalsFigures {
    Currency total;        // ten-rounded sum of the line amounts
    Currency gross;        // ten-rounded sum of quantity x price
    Currency taxFree;      // tax-free lines plus all deposits
    Currency deposits;
    Currency qtySum;
    Currency freeQty;
    Currency freeAmount;
    Currency supply;
    Currency vat;
    Currency discount;     // gross - total
    Currency itemCount() const { return qtySum - freeQty; }
    Currency discountShown() const { return discount - freeAmount; }
};

// The totals of a sale's rows (rows without goods count only for their deposit). With writeBack
// the discount percent is taken against the rounded amount, as the amount cell will then show it.
// `results` (when given) receives one entry per row.
SaleTotalsFigures ComputeSaleTotals(const std::vector<TotalsLine>& lines, int julsa, bool writeBack,
                                    std::vector<TotalsLineResult>* results = nullptr);
// Its two steps: one goods line, and the sums over the lines with their results (one per line;
// those of rows without goods are not read).
TotalsLineResult LineTotals(const TotalsLine& line, int julsa, bool writeBack);
SaleTotalsFigures SumSaleTotals(const std::vector<TotalsLine>& lines, const std::vector<TotalsLineResult>& results,
                                int julsa);

// The sums behind the figures, kept up as lines come and go: a line is added with sign 1 and
// taken away with -1 (the sums are exact, so what was added comes off whole); FinishTotals makes
// the figures of them as SumSaleTotals does.
struct TotalsSums {
    Currency total, gross, taxFree, deposits, qtySum, freeQty, freeAmount;
};
void AddToSums(TotalsSums& sums, const TotalsLine& line, const TotalsLineResult& result, int sign);
SaleTotalsFigures FinishTotals(const TotalsSums& sums, int julsa);

// Quantity of a new free-goods line: -(bought / step + given), halves to even; 0 when the step or
// the bought quantity is 0.
Currency FreeGoodsQuantityOf(Currency bought, Currency given, int step);

// Whole-sale discount: (100 - rate) / 100, each step cut to two decimals.
Currency AllDcFactor(Currency rate);
// |base| x factor cut to whole won, then down to tens, with the sign of base.
Currency AllDcAmount(Currency base, Currency factor);

#pragma once
// The cashier's closing totals: the open slips of the logged-in cashier (PctSss3 = 0) in the local
// slip tables of the month before, of and after the work date, the float and cash drops, and the
// balances derived from them. All statements run on PosConn and change nothing; each query raises
// the database's PosError to its caller, which decides what a failure shows.
#include "core/currency.h"
#include "core/session.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The three month slots of a closing, fixed when the closing window loads.
struct ClosingMonthsRec {
    QString PrevYymm, CurYymm, NextYymm;
    bool PrevExists = false, CurExists = false, NextExists = false;
    // The yymm texts of the slots whose tables exist, previous first.
    QStringList existing() const;
};

// The slots' texts for a work date (January's previous slot is December of the year before,
// December's next one January of the year after); no flag set.
ClosingMonthsRec ClosingMonthsFor(const WorkDateRec& date);
// The same with each flag answered by the local database (PanChitT<yymm> exists on PosConn).
ClosingMonthsRec LoadClosingMonths(const WorkDateRec& date);
// The work date as "yyyymmdd".
QString WorkDateText(const WorkDateRec& date);

// A saved interim closing (TemChit): its slips are those its TemDetail rows name, open or not.
struct InterimKey {
    QString temDate;   // "yyyymmdd"
    int32_t temChtNo = 0;
};

// One cash drop of the open closing, as the closing report and the reset read it.
struct MidGumEntry {
    QString MidGumDate;
    QString MidGumTime;
    Currency MidGumAmount;
};

// The float row of this terminal and the cashier's open cash drops (of any terminal), oldest
// drop first. Every drop is kept: the list has no upper bound.
struct FloatTotals {
    Currency initGum;
    Currency midGum;
    QString floatDate;
    QString floatTime;
    std::vector<MidGumEntry> drops;
};
FloatTotals QueryFloatTotals(Currency psnKey, int32_t posNo);

// The open credit-collection slips (PctSss2 = 9).
struct CollectionTotals {
    Currency oiReturn, oiMoney, oiCard;
};
// With recalled, each query counts the interim closing's slips in place of the open ones.
CollectionTotals QueryCollectionTotals(const ClosingMonthsRec& months, Currency psnKey,
                                       const InterimKey* recalled = nullptr);

// One line of the closing's goods grid: a goods item and a sign over every open slip.
struct ClosingGoodsRow {
    int ord = 0;   // 0 positive amounts, 1 negative
    QString gcdNo, barCode, name, kyg;
    int32_t sel1 = 0;   // 9 marks a coupon
    Currency gdsKey, su, gum;

    bool coupon() const { return sel1 == 9; }
    // Column 1: the barcode, or the goods number when there is none.
    QString barcodeCell() const;
    // Column 2: the name, with its size or standard (GcdKyg) in brackets when it has one.
    QString nameCell() const;
};
struct GoodsTotals {
    std::vector<ClosingGoodsRow> rows;   // by goods name (unknown goods first), then sign
    Currency banSu;    // open return slips (PctHab < 0)
    Currency banGum;   // negative lines of goods that are not coupons
    Currency cmsSu, cmsGum;   // coupon lines
};
// No month table in any slot gives no rows and zeros.
GoodsTotals QueryClosingGoods(const ClosingMonthsRec& months, Currency psnKey, const InterimKey* recalled = nullptr);

// The sums of the open sales slips (collection slips excluded), each joined to its tender-list
// row when it has one.
struct SlipSums {
    Currency PctHab, PctRGum, PctMoney, PclJaSangPum, PclTaSangPum, PclGum05, PclGum06, PctCard,
        PctOiSang, PctCSobi, PctGum, PctBuga, PctNtx, PctSss4;
    // Cash sales: money taken plus sales total minus what was taken.
    Currency cashFigure() const { return PctMoney + PctHab - PctRGum; }
};
SlipSums QuerySlipSums(const ClosingMonthsRec& months, Currency psnKey, const InterimKey* recalled = nullptr);

// The closing window's 26 value boxes.
struct TerminateTotals {
    Currency txtInitGum, txtMidGum, txtPctHab, txtPctMoney, txtPclJa, txtPclTa, txtPctCard,
        txtPctOiSang, txtPctCSobi, txtPclGum05, txtPclGum06, txtOiReturn, txtOiMoney, txtOiCard,
        txtNowMoney, txtRealMoney, txtRealCard, txtRealSang, txtBanSu, txtBanGum, txtPctGum,
        txtPctBuga, txtPctNtx, txtCmsSu, txtCmsGum, txtDcGum;
};

// Writes the float and drops, the collections or the goods figures into the boxes they fill.
void ApplyFloatTotals(TerminateTotals& t, const FloatTotals& f);
void ApplyCollectionTotals(TerminateTotals& t, const CollectionTotals& c);
void ApplyGoodsTotals(TerminateTotals& t, const GoodsTotals& g);
// Writes the slip sums and then the four derived balances, from the float, drop and collection
// boxes as they stand.
void ApplySlipSums(TerminateTotals& t, const SlipSums& s);

// Everything at once, in the window's order (goods, float, collections, slips); errors reach the
// caller. For the benchmark and for callers without a window.
TerminateTotals ComputeTerminateTotals(const ClosingMonthsRec& months, Currency psnKey, int32_t posNo);

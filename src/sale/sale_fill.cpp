/*
 * Copies the sales screen into the global records of the slip layer. For a sale, BuildSaleRecords
 * reads the total labels once and hands those figures to the header and list builders, while the
 * grid feeds the goods lines and the points figures. For a held sale or a delivery hold the header
 * builder must run first, since its number and date are copied into the lines and the grid-row
 * texts. Row n of the grid becomes index n of the line arrays, up to kLastLine. TakeBackSlipPoints
 * starts from loaded records instead of the grid.
 */
#include "sale/sale_fill.h"

#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/connection.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/audit_records.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/sale_records.h"
#include "slips/slip_numbering.h"
#include "slips/text_date_routines.h"
#include "ui/grid_routines.h"

#include <QLabel>
#include <QLineEdit>

using slips::kLastLine;


namespace {

// The business date, not the clock's: records carry it as their slip date, while the write date
// and time come from platform::Now().
QString WorkDateText()
{
    return FormatDateText(WorkDate.Year, WorkDate.Month, WorkDate.Day, 0, 0);
}

// Unsent until written: the sale write marks it by where it goes (the terminal may switch to its
// own file between now and the save).
constexpr int16_t kUnsent = 0;

Currency Cell(platform::SpreadGrid& grid, int row, int col)
{
    return CurNz(GridGet(grid, row, col));
}

// A nonzero goods key is what makes a row count as a goods line; quantity and amount are not
// looked at, so a line with amount 0 still counts.
bool HoldsGoods(platform::SpreadGrid& grid, int row)
{
    return !Cell(grid, row, ColGoodsKey).isZero();
}

// One line of the audit goods list: row, goods key, quantity, unit price, amount.
QString GoodsEntry(int row, Currency key, Currency qty, Currency price, Currency amount)
{
    return QString::number(row) + u',' + key.toString() + u',' + qty.toString() + u',' + price.toString() + u','
           + amount.toString();
}

} // namespace

// Reads the label texts, not the grid, so the header totals are the figures on display and are not
// recomputed from the lines.
SaleScreenFigures ReadSaleScreenFigures(frmMain& w)
{
    SaleScreenFigures f;
    f.PosNo = ToInt16(CurNz(w.txtPosNo->text()));
    f.Hab = ParseAmount(w.lblHabGum->text());
    f.Kong = ParseAmount(w.lblKongSum->text());
    f.Buga = ParseAmount(w.lblBugaSum->text());
    f.Ntx = ParseAmount(w.lblNtxSum->text());
    f.Dc = ParseAmount(w.lblDCSum->text());
    return f;
}

// ---- The sale records before payment ----

void BuildSaleHeader(const SaleScreenFigures& f)
{
    PanChitRow& c = PanChitRec;
    // Starts from an empty row, so no field of the previous sale can survive in this one.
    c = PanChitRow{};
    c.PctYear = WorkDate.Year;
    c.PctMon = WorkDate.Month;
    c.PctDay = WorkDate.Day;
    c.PctDate = WorkDateText();
    c.PctChtNo = 0;
    c.PctPosNo = f.PosNo;
    c.PctPsnKey = LoginUser.LogPsnKey;
    c.PctTrsKey = SaleTrs.TcdKey;
    c.PctHab = f.Hab;
    // For a supply value of 10000 and VAT of 1000 this stores 11000 here, 10000 in PctGum and 1000
    // in PctBuga. The hold headers lay the same figures out differently, see BuildWatHeader.
    c.PctTax = f.Kong + f.Buga;
    c.PctGum = f.Kong;
    c.PctBuga = f.Buga;
    c.PctNtx = f.Ntx;
    c.PctDc = f.Dc;
    c.PctCstKey = CurrentCstRec.CcdKey;
    c.PctGaSel = int16_t(SalePriceLevel);
    c.PctHalSel = int16_t(HalinFlag);
    // Taken once for both fields, so date and time belong to the same moment even around midnight.
    const QDateTime now = platform::Now();
    c.PctWrtdate = now.toString(QStringLiteral("yyyyMMdd"));
    c.PctWrttime = now.toString(QStringLiteral("HHmmss"));
    c.PctJunsong = kUnsent;
}

// The sign of the rate only marks it as a rate and is dropped. Rate -3 on 1250: 0.03 x 1250 =
// 37.5, plus 0.5 is 38, so 38 points.
int32_t PointsByRate(int16_t rate, Currency amount)
{
    try {
        const Currency percent = Currency::fromInt(std::abs(int(rate))) * Currency::fromRaw(Currency::kScale / 100);
        // Adding a half and taking the floor rounds halves upward for either sign: 37.5 becomes
        // 38, but -37.5 becomes -37.
        const Currency points = (amount * percent + Currency::fromRaw(Currency::kScale / 2)).floor();
        // The floor has already removed the fraction, so this division is exact.
        const int64_t whole = points.raw() / Currency::kScale;
        // Checked before the narrowing cast, which would otherwise wrap a large figure into a
        // wrong one; out of range gives 0 points.
        if (whole > INT32_MAX || whole < INT32_MIN)
            return 0;
        return int32_t(whole);
    } catch (const PosError&) {
        return 0;
    }
}

void BuildSaleLines(platform::SpreadGrid& grid)
{
    // Both totals are summed up over the loop, so they start at zero on each build and a repeated
    // call does not count the sale twice.
    PointsExcludedAmount = Currency();
    GoodsBonusPoints = Currency();
    const QString date = WorkDateText();
    // Prepared once on the link and run per line with the key bound; each result is fetched whole,
    // so nothing stays open between lines.
    const QString goodsSql = QStringLiteral(
        "SELECT GcdDanga, GcdMech, GcdDanga2, GcdMech2, GcdSss5 FROM GdsCode WHERE GcdKey = ?");
    PanGodsLines& g = PanGodsRec;
    for (int n = 1; n <= kLastLine; ++n) {
        const Currency key = Cell(grid, n, ColGoodsKey);
        if (key.isZero())
            continue;
        const Currency qty = Cell(grid, n, ColQty);
        const Currency price = Cell(grid, n, ColPrice);
        const Currency amount = Cell(grid, n, ColAmount);
        g.PcgYear[n] = WorkDate.Year;
        g.PcgMon[n] = WorkDate.Month;
        g.PcgDay[n] = WorkDate.Day;
        g.PcgDate[n] = date;
        g.PcgChtNo[n] = 0;
        g.PcgSeqNo[n] = n;
        g.PcgGdsKey[n] = key;
        g.PcgSu[n] = qty;
        g.PcgMoneysu[n] = Currency();
        g.PcgCardsu[n] = Currency();
        g.PcgDanga[n] = price;
        g.PcgGum[n] = amount;
        g.PcgMoneygum[n] = Currency();
        g.PcgCardgum[n] = Currency();
        // The discount is worked out from the line itself: 3 x 1000 with an amount of 2700 gives
        // 300. The hold lines take theirs from the grid's ColDc instead.
        g.PcgDc[n] = qty * price - amount;
        g.PcgTax[n] = Cell(grid, n, ColTax);

        // Remembered for the end of the loop, where goods with points of their own would otherwise
        // add the same amount a second time.
        const bool excluded = !Cell(grid, n, ColPSel3).isZero();
        if (excluded)
            PointsExcludedAmount += amount;

        const Recordset rs = MainConn.queryKept(goodsSql, {key});
        if (rs.recordCount() > 0) {
            g.PcgGdanga[n] = rs.getMoney(0);
            g.PcgGmech[n] = rs.getMoney(1);
            g.PcgGdanga2[n] = rs.getMoney(2);
            g.PcgGmech2[n] = rs.getMoney(3);
            g.PcgSss5[n] = ToInt16(CurNz(rs.value(4)));
        } else {
            // Goods missing from GdsCode get zero prices and no points of their own; the line
            // itself is still recorded.
            g.PcgGdanga[n] = g.PcgGmech[n] = g.PcgGdanga2[n] = g.PcgGmech2[n] = Currency();
            g.PcgSss5[n] = 0;
        }
        g.PcgChk[n] = 0;
        g.PcgJunsong[n] = kUnsent;
        // Set when the flags text ends in a capital O; an O elsewhere in the text does not count.
        g.PcgSss1[n] = GridGet(grid, n, ColFlags).endsWith(u'O') ? 1 : 0;
        g.PcgSss2[n] = 0;
        g.PcgSss3[n] = 0;
        g.PcgSss4[n] = 0;
        // Indexed by grid row like the record lines, so code and name n belong to goods line n.
        OneMoaLineCodes[std::size_t(n)] = GridGet(grid, n, ColCode);
        OneMoaLineNames[std::size_t(n)] = GridGet(grid, n, ColName);

        // Goods with points of their own earn those instead of rate points.
        if (const int16_t own = g.PcgSss5[n]; own != 0) {
            // A positive value is points per unit, so 5 with quantity 2 adds 10. A negative one is
            // a percentage of the line amount, worked out by PointsByRate.
            if (own > 0)
                GoodsBonusPoints += qty * int64_t(own);
            else
                GoodsBonusPoints += Currency::fromInt(PointsByRate(own, amount));
            // Goods that earn their own points also leave the base for rate points, so a sale
            // amount is not rewarded twice.
            if (!excluded)
                PointsExcludedAmount += amount;
        }
    }
}

void BuildSaleList(const SaleScreenFigures& f)
{
    PanListRow& l = PanListRec;
    // The tender fields start empty here; only the date, terminal and staff key are known before
    // payment.
    l = PanListRow{};
    l.PclYear = WorkDate.Year;
    l.PclMon = WorkDate.Month;
    l.PclDay = WorkDate.Day;
    l.PclDate = WorkDateText();
    l.PclPosNo = f.PosNo;
    l.PclPsnKey = LoginUser.LogPsnKey;
}

// Needs PanListRec and PanGodsRec filled by the loader beforehand, and replaces both points totals
// instead of adding to them.
void TakeBackSlipPoints()
{
    PointsExcludedAmount = Currency();
    // The loader keeps the sale's goods points as written.
    GoodsBonusPoints = -PanListRec.PclGum09;
    const QString sql = QStringLiteral("SELECT GcdPSel3 FROM GdsCode WHERE GcdKey = ?");
    const PanGodsLines& g = PanGodsRec;
    for (int n = 1; n <= kLastLine; ++n) {
        if (g.PcgGdsKey[n].isZero())
            continue;
        // As the sale's lines had it: goods out of the points, or with points of their own.
        bool excluded = g.PcgSss5[n] != 0;
        if (!excluded) {
            // BuildSaleLines puts no copy of this flag in the line, so it is looked up by goods
            // key. Goods without a row in GdsCode count as not excluded.
            const Recordset rs = MainConn.queryKept(sql, {g.PcgGdsKey[n]});
            excluded = rs.recordCount() > 0 && !CurNz(rs.value(0)).isZero();
        }
        if (excluded)
            PointsExcludedAmount += g.PcgGum[n];
    }
}

// The label figures are read once and shared, so header and list carry the same terminal number.
void BuildSaleRecords(frmMain& w)
{
    const SaleScreenFigures f = ReadSaleScreenFigures(w);
    BuildSaleHeader(f);
    BuildSaleLines(*w.vaSpread1);
    BuildSaleList(f);
}

// ---- Held sales and delivery holds ----

namespace {

// The two kinds share one layout (W... and B... fields): header, lines and text rows.
// Held and delivery headers keep the VAT in Tax and the taxed amount in Buga.
#define HOLD_HEADER_FILL(h, P, f, number)                                                         \
    do {                                                                                          \
        const QDateTime now = platform::Now();                                                    \
        h.P##ctYear = WorkDate.Year;                                                              \
        h.P##ctMon = WorkDate.Month;                                                              \
        h.P##ctDay = WorkDate.Day;                                                                \
        h.P##ctDate = WorkDateText();                                                             \
        h.P##ctChtNo = number;                                                                    \
        h.P##ctPosNo = f.PosNo;                                                                   \
        h.P##ctTrsKey = SaleTrs.TcdKey;                                                           \
        h.P##ctPsnKey = LoginUser.LogPsnKey;                                                      \
        h.P##ctHab = f.Hab;                                                                       \
        h.P##ctTax = f.Buga;                                                                      \
        h.P##ctGum = f.Kong;                                                                      \
        h.P##ctBuga = f.Kong + f.Buga;                                                            \
        h.P##ctNtx = f.Ntx;                                                                       \
        h.P##ctGaSel = Currency::fromInt(SalePriceLevel);                                         \
        h.P##ctHalSel = Currency::fromInt(HalinFlag);                                             \
        h.P##ctCSTKey = CurrentCstRec.CcdKey;                                                     \
        h.P##ctWrtdate = now.toString(QStringLiteral("yyyyMMdd"));                                \
        h.P##ctWrttime = now.toString(QStringLiteral("HHmmss"));                                  \
        h.P##ctCommit = h.P##ctSss1 = h.P##ctSss2 = h.P##ctSss3 = h.P##ctSss4 = h.P##ctSss5 = 0;  \
    } while (false)

// Shared by both kinds of hold; setLine writes the fields, whose prefixes differ. The result is
// the audit text, with goods rows joined by ";", and is empty when the grid holds no goods.
template <class Lines>
QString FillHoldLines(platform::SpreadGrid& grid, Lines& lines, const QString& date, int32_t number,
                      auto&& setLine)
{
    QStringList goods;
    for (int n = 1; n <= kLastLine; ++n) {
        const Currency key = Cell(grid, n, ColGoodsKey);
        const Currency qty = Cell(grid, n, ColQty);
        const Currency price = Cell(grid, n, ColPrice);
        const Currency amount = Cell(grid, n, ColAmount);
        // Called for empty rows as well, which overwrites whatever an earlier hold left at that
        // index; only the audit text skips them.
        setLine(lines, n, date, number, key, qty, price, amount, Cell(grid, n, ColDc), Cell(grid, n, ColTax));
        if (!key.isZero())
            goods << GoodsEntry(n, key, qty, price, amount);
    }
    return goods.join(u';');
}

} // namespace

QString GridRowText(platform::SpreadGrid& grid, int row)
{
    if (!HoldsGoods(grid, row))
        return QString();
    QString text;
    // Empty cells still give their ";", so the nth field is column n. Cells "A;1", "" and "5" are
    // stored as "A,1;;5;".
    for (int c = 1; c <= grid.maxCols(); ++c) {
        QString cell = GridGet(grid, row, c);
        cell.replace(u';', u',');
        text += cell + u';';
    }
    return text;
}

// Must run before BuildWatLines and BuildWatSpeedRows, which copy its date and number. With supply
// 10000 and VAT 1000 the fill puts 1000 in Tax, 10000 in Gum and 11000 in Buga.
void BuildWatHeader(const SaleScreenFigures& f)
{
    // Zero means the record has no number yet. Keeping a nonzero one lets a recalled hold go on
    // under its own number instead of drawing a new one.
    const int32_t number = WatChitRec.WctChtNo != 0 ? WatChitRec.WctChtNo : NextWatChtNo(WorkDateText(), 0);
    HOLD_HEADER_FILL(WatChitRec, W, f, number);
}

// Same order rule as for the held sale: the delivery lines and row texts take their date and
// number from this header.
void BuildBdlHeader(const SaleScreenFigures& f)
{
    const int32_t number = BdlChitRec.BctChtNo != 0 ? BdlChitRec.BctChtNo : NextBdlChtNo(WorkDateText());
    HOLD_HEADER_FILL(BdlChitRec, B, f, number);
}

// Expands to a lambda for FillHoldLines; P is the field prefix, so W gives WcgYear and B gives
// BcgYear. A field added here must exist in both line records.
#define HOLD_LINE_SETTER(P)                                                                       \
    [](auto& l, int n, const QString& date, int32_t number, Currency key, Currency qty, Currency price, \
       Currency amount, Currency dc, Currency tax) {                                              \
        l.P##cgYear[n] = WorkDate.Year;                                                           \
        l.P##cgMon[n] = WorkDate.Month;                                                           \
        l.P##cgDay[n] = WorkDate.Day;                                                             \
        l.P##cgDate[n] = date;                                                                    \
        l.P##cgChtNo[n] = number;                                                                 \
        l.P##cgSeqNo[n] = int16_t(n);                                                             \
        l.P##cgGdsKey[n] = key;                                                                   \
        l.P##cgSu[n] = qty;                                                                       \
        l.P##cgDanga[n] = price;                                                                  \
        l.P##cgGum[n] = amount;                                                                   \
        l.P##cgDC[n] = dc;                                                                        \
        l.P##cgTax[n] = tax;                                                                      \
        l.P##cgCommit[n] = l.P##cgSss1[n] = l.P##cgSss2[n] = l.P##cgSss3[n] = l.P##cgSss4[n] =    \
            l.P##cgSss5[n] = 0;                                                                   \
    }

void BuildWatLines(platform::SpreadGrid& grid)
{
    // The date and number come from the header record, not from the clock or the numbering again,
    // so header and lines share one key.
    const QString goods =
        FillHoldLines(grid, WatGodsRec, WatChitRec.WctDate, WatChitRec.WctChtNo, HOLD_LINE_SETTER(W));
    WritePosLog(1, kLogSaleHeld, goods);
}

// The audit row is written on each call, even with an empty goods list, so one hold should build
// its lines once.
void BuildBdlLines(platform::SpreadGrid& grid)
{
    const QString goods =
        FillHoldLines(grid, BdlGodsRec, BdlChitRec.BctDate, BdlChitRec.BctChtNo, HOLD_LINE_SETTER(B));
    WritePosLog(1, kLogDeliveryHeld, goods);
}

// Fills all kLastLine rows, with "" as text where the grid row holds no goods, so texts of an
// earlier hold do not remain. The key fields are copied from the header, which must be built by
// then.
#define HOLD_SPEED_ROWS(rows, chit, P)                                                            \
    for (int n = 1; n <= kLastLine; ++n) {                                                        \
        rows.P##cgSYear[n] = chit.P##ctYear;                                                      \
        rows.P##cgSMon[n] = chit.P##ctMon;                                                        \
        rows.P##cgSDay[n] = chit.P##ctDay;                                                        \
        rows.P##cgSDate[n] = chit.P##ctDate;                                                      \
        rows.P##cgSChtNo[n] = chit.P##ctChtNo;                                                    \
        rows.P##cgSSeqNo[n] = int16_t(n);                                                         \
        rows.P##cgSText[n] = GridRowText(grid, n);                                                \
        rows.P##cgSCommit[n] = rows.P##cgSSss1[n] = rows.P##cgSSss2[n] = rows.P##cgSSss3[n] =     \
            rows.P##cgSSss4[n] = rows.P##cgSSss5[n] = 0;                                          \
    }

void BuildWatSpeedRows(platform::SpreadGrid& grid)
{
    HOLD_SPEED_ROWS(WatGodsSpeedRec, WatChitRec, W)
}

// Takes the grid as it stands at the call, so it belongs with BuildBdlLines, before the grid is
// cleared or edited.
void BuildBdlSpeedRows(platform::SpreadGrid& grid)
{
    HOLD_SPEED_ROWS(BdlGodsSpeedRec, BdlChitRec, B)
}

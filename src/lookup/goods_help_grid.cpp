// unity: alone
#include "lookup/goods_help_grid.h"

#include "core/money_ops.h"
#include "core/text_width.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "platform/grid.h"
#include "slips/text_date_routines.h"

#include <QFont>
#include <QHeaderView>
#include <algorithm>

namespace {

// Turns the goods query's result into rows for the lookup grid and finds places in them.
// FillGoodsRows builds plain rows of texts, colours and flags without touching a grid, and
// SortGoodsRows can reorder such rows. ShowGoodsRows replaces the grid's content and
// AppendGoodsRows adds a page below it, both through PutGoodsRows. Cell arrays are indexed by grid
// column from 1, with slot 0 unused, so column numbers mean the same in filling, sorting and
// searching. The last functions read the user's stored options and convert the stored sort order
// to a mode and back.
constexpr uint32_t kDeptFore = 0x00C000C0, kDeptBack = 0x00B0B0B0;
constexpr uint32_t kGroupFore = 0x00C00000, kGroupBack = 0x00E0E0E0;
constexpr uint32_t kTaxFreeFore = 0x00808000;
constexpr uint32_t kBadBarcodeFore = 0x000000FF;
// Colours of the name cell: flagged for the partner, priced for the partner, or both.
constexpr uint32_t kPartnerGoodsFore = 0x000040C0, kPricedFore = 0x00FF00FF, kBothMarksFore = 0x00C000C0;
constexpr uint32_t kDiscontinuedFore = 0x00C0C0FF;
constexpr uint32_t kBoxLinkBack = 0x00C0C0C0;

// The result's columns, resolved once per statement.
enum Field {
    // Has to stay in step with FieldNames, entry by entry: a field's value here is its place in
    // that list, so a new column goes into both at the same position.
    FKey, FNo, FName, FKyg, FBoxSu, FBarcode, FPsel1, FTax, FZtax, FSss4, FDanwi, FMech, FMech2, FMech3,
    FDegree, FBoxNo2, FJego, FLmiDate, FLmiDanga, FLmcDate, FLmcDanga, FTcdName, FMeip1, FMeip2, FMech1P,
    FMech2P, FMiSelt, FMcSelt, kFields
};
QStringList FieldNames()
{
    return {QStringLiteral("GcdKey"),   QStringLiteral("GcdNo"),     QStringLiteral("GcdName"),
            QStringLiteral("GcdKyg"),   QStringLiteral("GcdBoxSu"),  QStringLiteral("GcdBarcode"),
            QStringLiteral("GcdPsel1"), QStringLiteral("GcdTax"),    QStringLiteral("GcdZtax"),
            QStringLiteral("GcdSss4"),  QStringLiteral("GcdDanwi"),  QStringLiteral("GcdMech"),
            QStringLiteral("GcdMech2"), QStringLiteral("GcdMech3"),  QStringLiteral("GabDegree"),
            QStringLiteral("BoxNo2"),   QStringLiteral("GdsJego"),   QStringLiteral("LmiDate"),
            QStringLiteral("LmiDanga"), QStringLiteral("LmcDate"),   QStringLiteral("LmcDanga"),
            QStringLiteral("TcdName"),  QStringLiteral("TpsMeip1"),  QStringLiteral("TpsMeip2"),
            QStringLiteral("TpsMech1"), QStringLiteral("TpsMech2"),  QStringLiteral("TgoMiSelt"),
            QStringLiteral("TgoMcSelt")};
}
// Just the address matters, as the tag for this list of names; the value is not read.
const char kFieldsTag = 0;

// Reads the row its recordset currently stands on, so moving that recordset changes what the
// reader returns. A column with a negative position reads as null, then as empty text or 0, which
// lets a statement leave columns out.
struct RowReader {
    const Recordset& rs;
    const std::vector<int>& pos;
    QVariant v(Field f) const { return pos[std::size_t(f)] < 0 ? QVariant() : rs.value(pos[std::size_t(f)]); }
    QString text(Field f) const { return TextNz(v(f)); }
    Currency money(Field f) const { return CurNz(v(f)); }
    int flag(Field f) const { return int(CurNz(v(f)).toInt64HalfEven()); }
};

QString MoneyCell(Currency c)
{
    return c.isZero() ? QString() : c.toString();
}

// Begins at slot 1, since slot 0 belongs to no column.
void SetAll(std::array<uint32_t, kGoodsCols + 1>& colours, uint32_t c)
{
    std::fill(colours.begin() + 1, colours.end(), c);
}

// One entry per column, in the order of kHeaders. A width of 0, as for columns 10 and 23, is not
// applied by DesignGoodsGrid.
const double kWidths[kGoodsCols] = {11.75, 2, 18, 8, 14, 5, 5, 5, 6, 0, 5, 2, 2, 9, 10, 10, 10, 10, 10, 10, 2, 11, 0};
const char16_t* const kHeaders[kGoodsCols] = {
    u"상품번호", u"S",      u"상품명",   u"규격",     u"바코드",    u"매입",      u"입수",  u"등급",
    u"단위",     u"재고",   u"구분",     u"P",        u"G",         u"최종거래",  u"최종가", u"지정가",
    u"매입단가", u"판매단가", u"판매단가B", u"판매단가C", u"D",         u"GdsKey",    u"비고"};

} // namespace

// Side 1 reads the purchase fields of the partner and side 2 the sales fields; with another side
// nothing is marked or priced. Rows keep the order of the result, and later colour assignments
// override earlier ones, so the order of the steps matters.
GoodsGridFill FillGoodsRows(const Recordset& rs, int side, int16_t optPrice, int16_t pricedOnly)
{
    GoodsGridFill fill;
    const int n = rs.isOpen() ? rs.recordCount() : 0;
    if (n == 0) {
        fill.pricedNotice = pricedOnly != 0;
        return fill;
    }
    const std::vector<int>& pos = rs.fieldPositions(&kFieldsTag, FieldNames);
    // The cursor moves are made on this copy because rs is const; the reader refers to the copy
    // and follows it.
    Recordset cur = rs;
    const RowReader in{cur, pos};
    // Reads the result once ahead to see if a row qualifies. If none does, the filter is dropped
    // and the full list shows instead of an empty one. kPricedOnlyListed skips this check and
    // filters regardless.
    if (pricedOnly == 1) {
        bool any = false;
        for (cur.moveFirst(); !cur.eof() && !any; cur.moveNext()) {
            if (side == 1)
                any = in.flag(FMiSelt) == 1 || !in.money(FMeip1).isZero() || !in.money(FMeip2).isZero()
                      || (optPrice == 1 && !in.money(FLmiDanga).isZero());
            else if (side == 2)
                any = in.flag(FMcSelt) == 1 || !in.money(FMech1P).isZero() || !in.money(FMech2P).isZero()
                      || (optPrice == 1 && !in.money(FLmcDanga).isZero());
        }
        if (!any)
            pricedOnly = 0;
    } else if (pricedOnly == kPricedOnlyListed) {
        pricedOnly = 1;
    }
    // Sized once from the record count; the loop below relies on that count covering all rows it
    // walks.
    fill.rows.resize(std::size_t(n));
    int r = 0;
    for (cur.moveFirst(); !cur.eof(); cur.moveNext(), ++r) {
        GoodsGridRow& row = fill.rows[std::size_t(r)];
        auto& c = row.cell;
        const QString no = in.text(FNo);
        // Seven zeros are tested before four, since such a number also ends in four: 10000000 gets
        // the department colours, 10020000 the group colours.
        if (no.endsWith(QStringLiteral("0000000"))) {
            SetAll(row.fore, kDeptFore);
            SetAll(row.back, kDeptBack);
        } else if (no.endsWith(QStringLiteral("0000"))) {
            SetAll(row.fore, kGroupFore);
            SetAll(row.back, kGroupBack);
        }
        const int tax = in.flag(FTax);
        // Ten digits with leading zeros, 10020003 as 0010020003, so that the text comparison in
        // SortGoodsRows gives the order of the numbers.
        c[1] = (QStringLiteral("0000000000") + no).right(10);
        if (tax == 1)
            row.fore[1] = kTaxFreeFore;
        row.nameBold = in.flag(FSss4) == 1;
        c[3] = in.text(FName);
        c[4] = in.text(FKyg);
        c[5] = in.text(FBarcode);
        if (EanValid(c[5]).endsWith(u'X'))
            row.fore[5] = kBadBarcodeFore;
        // Comes after the check digit test on purpose of order: a 13-character code ending in six
        // zeros gets this colour even when EanValid marks it with X.
        if (c[5].size() == 13 && c[5].endsWith(QStringLiteral("000000")))
            row.fore[5] = kTaxFreeFore;
        c[6] = in.text(FTcdName);
        c[7] = FmtMoneyDecOpt(in.money(FBoxSu), 1);
        c[8] = in.text(FDegree);
        c[9] = in.text(FDanwi);
        c[10] = FmtMoneyDecOpt(in.money(FJego), 1);
        if (tax == 1)
            c[11] = in.flag(FZtax) != 0 ? QStringLiteral("영세") : QStringLiteral("면세");
        bool priced = false, marked = false;
        QString date;
        Currency last;
        if (side == 1) {
            priced = !in.money(FMeip1).isZero() || !in.money(FMeip2).isZero();
            marked = in.flag(FMiSelt) == 1;
            date = in.text(FLmiDate);
        } else if (side == 2) {
            priced = !in.money(FMech1P).isZero() || !in.money(FMech2P).isZero();
            marked = in.flag(FMcSelt) == 1;
            date = in.text(FLmcDate);
            last = in.money(FLmcDanga);
            c[16] = MoneyCell(in.money(FMech1P));
        }
        c[12] = priced ? QStringLiteral("*") : QString();
        c[13] = marked ? QStringLiteral("*") : QString();
        // A missing date becomes eight spaces. Spaces compare lower than digits, so in mode 3,
        // newest first, these rows sink below the dated ones.
        c[14] = CurNz(date).isZero() ? QString(8, u' ') : date;
        c[15] = MoneyCell(last);
        c[18] = MoneyCell(in.money(FMech));
        c[19] = MoneyCell(in.money(FMech2));
        c[20] = MoneyCell(in.money(FMech3));
        const int discontinued = in.flag(FPsel1);
        c[21] = CurToText(Currency::fromRaw(int64_t(discontinued) * Currency::kScale), 1);
        c[22] = in.money(FKey).toString();
        // firstMarked counts from 1 like grid rows, 0 meaning none. A row that gets here is not
        // hidden by the filter below, so the cursor can be put on it.
        if (marked || priced) {
            row.fore[3] = marked && priced ? kBothMarksFore : marked ? kPartnerGoodsFore : kPricedFore;
            if (fill.firstMarked == 0)
                fill.firstMarked = r + 1;
        }
        row.numberBold = !last.isZero();
        // Set after the other text colours, so a discontinued row loses its tax, barcode and mark
        // colours but keeps its backgrounds.
        if (discontinued == 1)
            SetAll(row.fore, kDiscontinuedFore);
        if (!in.money(FBoxNo2).isZero())
            row.back[1] = kBoxLinkBack;
        // Filtered rows are hidden, not left out, so the rows still match the records one to one.
        if (pricedOnly == 1)
            row.hidden = !priced && !marked && (optPrice != 1 || last.isZero());
    }
    // Reports whether the filter is still in force, not whether it was asked for.
    fill.pricedNotice = pricedOnly == 1;
    return fill;
}

// Sets up columns only; rows come from ShowGoodsRows and AppendGoodsRows. Column 22 holds the
// goods key that FillGoodsRows writes and is hidden from the cashier.
void DesignGoodsGrid(platform::SpreadGrid& g)
{
    g.setMaxCols(kGoodsCols);
    for (int c = 1; c <= kGoodsCols; ++c) {
        g.setColHeader(c, QString::fromUtf16(kHeaders[c - 1]));
        if (c >= 15 && c <= 20)
            g.setNumberCell(c, Currency::fromInt(-99999999999999), Currency::fromInt(99999999999999), 0, true);
        if (kWidths[c - 1] > 0)
            g.setColWidthUnits(c, kWidths[c - 1]);
    }
    g.setRow(-1);
    g.setCol(22);
    g.setColHidden(true);
    // The one-letter mark columns may be narrower than the style's least section.
    g.horizontalHeader()->setMinimumSectionSize(12);
}

namespace {

// The rows written from grid row first on.
void PutGoodsRows(platform::SpreadGrid& g, const GoodsGridFill& fill, int first)
{
    // The caller has to have grown the grid to hold these rows already.
    QFont bold = g.font();
    bold.setBold(true);
    for (int r = first; r < first + int(fill.rows.size()); ++r) {
        const GoodsGridRow& row = fill.rows[std::size_t(r - first)];
        g.setRow(r);
        for (int c = 1; c <= kGoodsCols; ++c) {
            // Leaving untouched cells alone is possible because the rows are newly made: there is
            // no old text or colour to clear.
            if (row.cell[std::size_t(c)].isEmpty() && row.fore[std::size_t(c)] == kNoColor
                && row.back[std::size_t(c)] == kNoColor)
                continue;
            g.setCol(c);
            if (!row.cell[std::size_t(c)].isEmpty())
                g.setValue(row.cell[std::size_t(c)]);
            if (row.fore[std::size_t(c)] != kNoColor)
                g.setForeColor(row.fore[std::size_t(c)]);
            if (row.back[std::size_t(c)] != kNoColor)
                g.setBackColor(row.back[std::size_t(c)]);
        }
        if (row.numberBold)
            g.cellItem(r, 1)->setFont(bold);
        if (row.nameBold)
            g.cellItem(r, 3)->setFont(bold);
        // setRowHidden counts rows from 0, while setRow and cellItem are used here with rows from
        // 1.
        g.setRowHidden(r - 1, row.hidden);
        if (row.marked)
            g.cellItem(r, 2)->setCheckState(Qt::Checked);
    }
}

} // namespace

// Going through 0 rows discards the old cells, which PutGoodsRows would not clear where a new cell
// is empty. The cursor moves after the batch has ended; without a marked row it is not set here.
void ShowGoodsRows(platform::SpreadGrid& g, const GoodsGridFill& fill)
{
    {
        platform::GridBatch batch(g);
        g.setMaxRows(0);
        g.setMaxRows(int(fill.rows.size()));
        PutGoodsRows(g, fill, 1);
    }
    if (fill.firstMarked > 0) {
        g.setRow(fill.firstMarked);
        g.setCol(1);
        g.setAction(platform::SpreadGrid::ActionActiveCell);
    }
}

void AppendGoodsRows(platform::SpreadGrid& g, const GoodsGridFill& fill)
{
    // A page read in the middle of the cashier's work leaves the cursor and the cursor cell where
    // they were.
    const int keepRow = g.Row(), keepCol = g.Col();
    {
        platform::GridBatch batch(g);
        // Taken before the grid grows: with 50 rows and a page of 20, writing starts at 51 and the
        // grid ends at 70.
        const int first = g.maxRows() + 1;
        g.setMaxRows(first - 1 + int(fill.rows.size()));
        PutGoodsRows(g, fill, first);
    }
    g.setRow(keepRow);
    g.setCol(keepCol);
}

// Sorts by the cell texts, going to the next key on a tie; full ties keep their order, and an
// unknown mode changes nothing. Only the rows move, so a firstMarked found before the sort does
// not follow them.
void SortGoodsRows(std::vector<GoodsGridRow>& rows, int mode)
{
    struct Key {
        int col;
        bool descending;
    };
    std::vector<Key> keys;
    switch (mode) {
    case 0: keys = {{1, false}}; break;
    case 1: keys = {{3, false}, {4, false}, {1, false}}; break;
    case 2: keys = {{5, false}, {1, false}}; break;
    case 3: keys = {{14, true}, {1, false}}; break;
    default: return;
    }
    std::stable_sort(rows.begin(), rows.end(), [&keys](const GoodsGridRow& a, const GoodsGridRow& b) {
        for (const Key& k : keys) {
            const int c = QString::compare(a.cell[std::size_t(k.col)], b.cell[std::size_t(k.col)], Qt::CaseInsensitive);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
}

// Returns the first row not before the wanted value, or 0. That is the right place only if the
// rows are sorted by the mode's column. Rows come through the callback, so a caller can search
// from an offset, as DirectGoGoods does page by page. Mode 0 compares parsedNumber and the other
// modes the text.
int DirectGoRow(int rowCount, const std::function<QString(int, int)>& cell, int mode, const QString& text,
                Currency parsedNumber)
{
    if (mode < 0 || mode > 2)
        return 0;
    const int width = LenByte(text);
    for (int i = 1; i <= rowCount; ++i) {
        if (mode == 0) {
            if (CurNz(cell(i, 1)) >= parsedNumber)
                return i;
            continue;
        }
        // The cell is cut to the typed width, so a beginning is enough: for "ab" a name "abc" is
        // compared as "ab" and matches.
        const QString s = CutWidth(cell(i, mode == 1 ? 3 : 5).trimmed(), width);
        if (CompareSortText(s, text) != -1)
            return i;
    }
    return 0;
}

GoodsHelpOptions LoadGoodsHelpSettings(const QString& user)
{
    // A stored value outside 0 to top counts as 0, so an order of 4 becomes 0.
    auto read = [&user](const char* key, int top) -> int16_t {
        const int32_t v = GetEnvInt(user, QString::fromLatin1(key));
        return v >= 0 && v <= top ? int16_t(v) : int16_t(0);
    };
    GoodsHelpOptions o;
    // Kept as stored; ModeOfStoredOrder turns it into the mode that SortGoodsRows and DirectGoRow
    // understand.
    o.OptOrder = read("GdsHelpOrder", 3);
    o.OptStartName = read("GdsHelpStName", 1);
    o.OptMulti = read("GdsHelpMulti", 1);
    o.OptStartBar = read("GdsHelpStBar", 1);
    o.OptNormalOnly = read("GdsHelpDelt", 1);
    o.OptStock = read("GdsHelpJego", 1);
    o.OptPrice = read("GdsHelpPrice", 1);
    return o;
}

// Swaps 0 and 1 and leaves the rest: stored 0 is mode 1, by name, and stored 1 is mode 0, by
// number.
int16_t ModeOfStoredOrder(int16_t stored)
{
    return stored == 0 ? 1 : stored == 1 ? 0 : stored;
}

// The swap is its own inverse, so the same function serves both ways; a change that breaks this
// needs a separate reverse here.
int16_t StoredOrderOfMode(int16_t mode)
{
    return ModeOfStoredOrder(mode);
}

#include "sale/grid_events.h"

#include "core/currency.h"
#include "core/values.h"
#include "platform/services.h"
#include "platform/grid.h"
#include "platform/grid_item.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "ui/amount_box_change.h"
#include "ui/grid_routines.h"

namespace {

struct ColumnDesign {
    int col;
    const char16_t* header;
    double width;
};

// Widths in the grid's column-width units.
constexpr ColumnDesign kColumns[] = {
    {ColCode, u"바코드", 21.25},        {ColName, u"상품명 & 규격", 33.75}, {ColQty, u"수량", 6.5},
    {ColPrice, u"단가", 9.87},          {ColAmount, u"합계", 12.87},        {ColDc, u"DC", 4.12},
    {ColFlags, u"구분", 6.62},          {ColGoodsKey, u"GdsKey", 14},       {ColTax, u"면세구분", 14},
    {ColBundleNo, u"묶음No", 14},       {ColLinkKey, u"CmsNo", 14},         {ColKind, u"Cms구분(9)", 14},
    {ColPSel1, u"단종구분", 14},        {ColPSel2, u"재고제외", 14},        {ColPSel3, u"점수제외", 14},
    {ColPSel4, u"할인제외", 14},        {ColUnused17, u"", 14},             {ColGoodsNo, u"GdsNo", 14},
    {ColDeposit, u"공병금액", 14},      {ColSpecialPrice, u"행사가격", 14}, {ColSpecialLevel, u"행사구분", 14},
    {ColCompany, u"멀티카드No", 14},
};

Currency Whole(int64_t n) { return Currency::fromInt(n); }

bool IsNumberChar(QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; }

} // namespace

void LayOutSaleGrid(platform::SpreadGrid& grid)
{
    grid.setMaxCols(kSaleGridCols);
    grid.setMaxRows(kSaleGridRows);
    for (const ColumnDesign& d : kColumns) {
        grid.setColHeader(d.col, QString::fromUtf16(d.header));
        grid.setColWidthUnits(d.col, d.width);
    }
    for (int c : {ColCode, ColName, ColFlags})
        grid.setTextCell(c, 60);
    for (int c : {ColQty, ColPrice, ColAmount}) {
        const AmountBoxRange r = NumberCellRange(c);
        grid.setNumberCell(c, r.min, r.max, 0, true);
    }
    grid.setNumberCell(ColDc, Whole(-99999999), Whole(99999999), 0, false);
}

QString FilterNumberCellText(const QString& text, int16_t& started)
{
    QString t = text;
    if (started == 0 && !t.isEmpty()) {
        const QChar last = t.back();
        if (IsNumberChar(last)) {
            t = QString(last);
            started = 1;
        } else {
            t.chop(1);
        }
    }
    QString kept;
    kept.reserve(t.size());
    for (QChar c : t)
        if (IsNumberChar(c))
            kept += c;
    return kept;
}

AmountBoxRange NumberCellRange(int col)
{
    const int64_t most = col == ColQty ? 9999 : col == ColPrice ? 99999999 : 9999999999999;
    // A cell keeps only its digits and signs: a stray letter or separator in a paste is dropped.
    AmountBoxRange r{Whole(-most), Whole(most), 0};
    r.dropStray = true;
    return r;
}

namespace {

// The number cell's text as last accepted while the cashier types.
const char* const kKeptCellText = "zevposNumberCellKept";

void PutCellText(platform::SpreadGrid& grid, const QString& t)
{
    grid.setEditText(t);
    grid.setProperty(kKeptCellText, t);
    if (!t.isEmpty())
        grid.setSelStart(int(t.size()));
}

} // namespace

void NumberCellChanged(platform::SpreadGrid& grid, int col, int row)
{
    if (col < ColQty || col > ColAmount)
        return;
    const bool noCode = GridGet(grid, row, ColCode).isEmpty();
    grid.setRow(row);
    grid.setCol(col);
    if (noCode) {
        grid.setEditText(QString());
        return;
    }
    const QString typed = FoldWideDigits(grid.value());
    QString kept = grid.property(kKeptCellText).toString();
    QString candidate = typed;
    if (CellEditStarted == 0) {
        // One key: the first keystroke replaces the number (or is taken back). More at once is
        // a paste, read whole below; the editor opens with the caret after the number, so what
        // follows the number is what was pasted.
        kept = platform::grid_item::StoredText(grid.item(row - 1, col - 1));
        const QString added = typed.startsWith(kept) ? typed.mid(kept.size()) : typed;
        if (added.size() <= 1) {
            PutCellText(grid, FilterNumberCellText(typed, CellEditStarted));
            return;
        }
        candidate = added;
    } else if (OnlyNonAmountKeysAdded(kept, typed)) {
        PutCellText(grid, kept);   // a letter is dropped where it was typed
        return;
    }
    const std::optional<Currency> read = ReadAmountBox(candidate, NumberCellRange(col));
    if (!read) {
        // Nothing is read from a misread: the cell keeps its text and the cashier is told.
        PutCellText(grid, kept);
        const AmountBoxRefusal refusal;
        platform::MsgBox(refusal.text, refusal.style, refusal.title);
        return;
    }
    CellEditStarted = 1;
    const QString t = candidate.trimmed();
    PutCellText(grid, t.isEmpty() || t == u"-" ? t : read->toString());
}

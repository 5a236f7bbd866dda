#include "sale/grid_events.h"

#include "core/currency.h"
#include "platform/grid.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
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
    grid.setNumberCell(ColQty, Whole(-9999), Whole(9999), 0, true);
    grid.setNumberCell(ColPrice, Whole(-99999999), Whole(99999999), 0, true);
    grid.setNumberCell(ColAmount, Whole(-9999999999999), Whole(9999999999999), 0, true);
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
    const QString t = FilterNumberCellText(grid.value(), CellEditStarted);
    grid.setEditText(t);
    if (!t.isEmpty())
        grid.setSelStart(int(t.size()));
}

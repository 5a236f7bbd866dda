// The goods lookup's grid tools: finding a text, scrolling, the previous or next marked row, a
// new search text and the move to a typed value through the go-directly box, and the reset of
// the column widths.
#include "lookup/goods_lookup.h"

#include "core/values.h"
#include "lookup/gds_set_fme.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "platform/wait_cursor.h"
#include "screen/screen_state.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

void GdsHelpFrm::FindGoodsText()
{
    const QString t = GdsStartTxt->text().trimmed();
    platform::SpreadGrid& g = *vaSpread1;
    for (int r = std::max(g.activeRow(), 0) + 1; r <= g.maxRows() || MoreGoodsRows(); ++r) {
        QString s;
        for (int c : {1, 3, 4, 5}) {
            g.setRow(r);
            g.setCol(c);
            s += g.value().trimmed() + u' ';
        }
        if (s.contains(t)) {
            MoveTo(r);
            return;
        }
    }
}

void GdsHelpFrm::MoveTo(int row)
{
    vaSpread1->setRow(row);
    vaSpread1->setCol(1);
    vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
}

void GdsHelpFrm::Scroll(int step, int times)
{
    // The rows the move reaches are read first: the end is the whole list's.
    if (step == 0 && times != 0)
        AllGoodsRows();
    else if (step > 0)
        GoodsRowsThrough(std::max(vaSpread1->activeRow(), 1) + step * times);
    const int n = vaSpread1->maxRows();
    if (n > 0) {
        int r = std::max(vaSpread1->activeRow(), 1);
        if (step == 0)
            r = times == 0 ? 1 : n;
        for (int i = 0; i < times && step != 0; ++i)
            r = std::clamp(r + step, 1, n);
        MoveTo(r);
    }
    FocusGrid();
}

void GdsHelpFrm::SeekMarkedRow(int step)
{
    const int a = vaSpread1->activeRow();
    if (a >= 1) {
        platform::WaitCursor wait;
        for (int i = a + step; i >= 1 && (i <= vaSpread1->maxRows() || (step > 0 && MoreGoodsRows())); i += step) {
            auto cell = [this, i](int col) {
                vaSpread1->setRow(i);
                vaSpread1->setCol(col);
                return vaSpread1->value().trimmed();
            };
            if (cell(12) == u"*" || cell(13) == u"*") {
                MoveTo(i);
                break;
            }
        }
    }
    FocusGrid();
}

void GdsHelpFrm::GdsNameCmd_Click()
{
    GdsNameCmd->setEnabled(false);
    if (HelpParams.Guard == 0) {
        QString text;
        Currency parsed;
        if (gdsHelpLinks().DirectGo(this, text, parsed)) {
            SearchText = text;
            RunGoodsSearch();
        } else if (vaSpread1->maxRows() > 0) {
            vaSpread1->setRow(1);
            vaSpread1->setCol(1);
            if (CurNz(vaSpread1->value()).isZero()) {
                SearchText.clear();
                RunGoodsSearch();
            }
        }
    }
    GdsNameCmd->setEnabled(true);
    GdsSetFme->hide();
    FocusGrid();
}

void GdsHelpFrm::GoDirectly()
{
    if (SearchMode > 2 || HelpParams.Guard != 0)
        return;
    QString text;
    Currency parsed;
    if (gdsHelpLinks().DirectGo(this, text, parsed))
        DirectGoGoods(text, parsed);
    FocusGrid();
}

void GdsHelpFrm::DirectGoGoods(const QString& text, Currency parsedNumber)
{
    int mode = 3;
    for (int m = 0; m < 4; ++m)
        if (GdsHelpOpt[std::size_t(m)]->isChecked())
            mode = m;
    // The rows read so far, then each page read after them, until one is at or after the value.
    for (int from = 0;;) {
        const int row = DirectGoRow(
            vaSpread1->maxRows() - from,
            [this, from](int r, int c) {
                vaSpread1->setRow(from + r);
                vaSpread1->setCol(c);
                return vaSpread1->value();
            },
            mode, text, parsedNumber);
        if (row > 0) {
            MoveTo(from + row);
            return;
        }
        from = vaSpread1->maxRows();
        if (!MoreGoodsRows())
            return;
    }
}

namespace {

// Puts a grid's designed widths back when the cashier says yes.
bool ResetColumnWidths(platform::SpreadGrid& grid, const std::array<double, 101>& widths, const QString& title)
{
    if (platform::MsgBox(QStringLiteral("칼럼 사이즈를 초기화할까요 ?"), platform::vbYesNo | platform::vbQuestion, title)
        != platform::vbYes)
        return false;
    for (int c = 1; c <= grid.maxCols() && c <= 100; ++c)
        grid.setColumnWidth(c - 1, int(widths[std::size_t(c)]));
    return true;
}

} // namespace

void GdsHelpFrm::InitColsRtn_Click()
{
    // As a list opened without stored widths: fitted to what it holds.
    if (ResetColumnWidths(*vaSpread1, ColWidths1, windowTitle()))
        FitColumns(vaSpread1);
}

void GdsHelpFrm::InitCol2Rtn_Click()
{
    if (ResetColumnWidths(*vaSpread2, ColWidths2, windowTitle()))
        FitColumns(vaSpread2);
}

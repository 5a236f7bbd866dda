/*
 * Gives the key roads one shared way to do small grid steps, most of them guarded by Skip so that
 * one failure does not stop the next, and to build audit texts straight from the cells, which is
 * why callers log before deleting a line and after recalculating one.
 */
#include "sale/key_steps.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "platform/grid.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/key_dispatch.h"
#include "sale/sale_grid.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "slips/audit_records.h"
#include "ui/grid_routines.h"

#include <QDebug>

namespace salekeys {

void ScannerOff(frmMain& w)
{
    // The timer stops before the port closes, so no tick meets a closed port; ScannerOn goes the
    // other way round.
    Skip([&] { w.ScanTimerOff(); });
    Skip([&] { w.ScannerPortClose(); });
}

void ScannerOn(frmMain& w)
{
    Skip([&] { w.ScannerPortOpen(); });
    Skip([&] { w.ScanTimerOn(); });
}

void ClearCode(frmMain& w, int row)
{
    Skip([&] { SetGridCell(*w.vaSpread1, row, ColCode, platform::SpreadGrid::ActionClearText); });
}

void ClearCodeAndStay(frmMain& w, int row)
{
    ClearCode(w, row);
    Skip([&] { SetGridCell(*w.vaSpread1, row, ColCode, platform::SpreadGrid::ActionActiveCell); });
}

QString LineText(platform::SpreadGrid& grid, int row)
{
    QStringList cells;
    for (int col : {int(ColGoodsKey), int(ColQty), int(ColPrice), int(ColAmount)})
        cells << GridGet(grid, row, col);
    return cells.join(u',');
}

QString LineChangeText(platform::SpreadGrid& grid, int row)
{
    const LineValues& b = LineValuesBefore;
    // Goods 1001 changed from quantity 1 to 2 at 500 gives "1001,2,500,1000;1,500,500".
    return LineText(grid, row) + u';' + b.Qty.toString() + u',' + b.Price.toString() + u',' + b.Amount.toString();
}

void LogLineEntered(platform::SpreadGrid& grid, int row)
{
    if (GridReloading != 1)
        QueuePosLog(row, kLogLineEntered, LineText(grid, row));
}

void LogLineChanged(platform::SpreadGrid& grid, int row) { WritePosLog(row, kLogLineChanged, LineChangeText(grid, row)); }

void LogLineDeleted(platform::SpreadGrid& grid, int row) { WritePosLog(row, kLogLineDeleted, LineText(grid, row)); }

void DispatchCode(frmMain& w, int row, const QString& code)
{
    platform::SpreadGrid& grid = *w.vaSpread1;
    SetGridCell(grid, row, ColCode, platform::SpreadGrid::ActionActiveCell);
    GridSet(grid, row, ColCode, code);
    // Locals, because the dispatcher zeroes what it is given; the caller's own key stays
    // untouched.
    int key = platform::vbKeyReturn;
    int shift = 0;
    SaleKeyDown(key, shift);
}

} // namespace salekeys

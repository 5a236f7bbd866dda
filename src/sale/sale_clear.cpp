/*
 * Puts the global sale records, the screen marks and the customer panel back to empty. ClearSale
 * does it for the whole sale, including grid and discount; ClearHoldState does it for the held and
 * delivery records and keeps the goods on screen.
 */
#include "sale/sale_clear.h"

#include "db/db_settings.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "sale/account_panel.h"
#include "sale/frm_main.h"
#include "screen/screen_state.h"
#include "slips/audit_queue.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "slips/preset_cht.h"
#include "slips/sale_records.h"
#include "slips/tender_values.h"
#include "ui/grid_routines.h"

#include <QLabel>

namespace {

// The marks are reset together with the preset-slip flag in both callers, so colour and state
// agree.
void WhiteMarks(frmMain& w)
{
    for (QLabel* l : {w.lblWait, w.lblCard, w.lblOiip, w.lblBdl})
        platform::SetBackColor(l, platform::kWinWhite);
}

} // namespace

void ClearSale(frmMain& w)
{
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatGodsSpeedRec();
    ClearGdsCodeRec();
    ClearCardResult();
    ClearGrid(*w.vaSpread1);
    // The sale's audit rows are all written when its screen is cleared.
    WaitForQueuedPosLogs();
    DropRegistrySnapshot();
    // Row and column address the cell the action makes active, so both are set before it.
    w.vaSpread1->setRow(1);
    w.vaSpread1->setCol(1);
    w.vaSpread1->setAction(platform::SpreadGrid::ActionActiveCell);
    PresetChtFlag = 0;
    PresetChtNo = 0;
    WhiteMarks(w);
    HalinFlag = 0;
    w.cmdHalin_Click();
    ClearCstPanel(w, 0);
}

void ClearHoldState(frmMain& w)
{
    ClearWatChitRec();
    ClearWatGodsRec();
    ClearWatChitTRec();
    ClearWatGodsTRec();
    ClearBdlChitRec();
    ClearBdlGodsRec();
    ClearCardResult();
    PresetChtFlag = 0;
    PresetChtNo = 0;
    WhiteMarks(w);
    ClearCstPanel(w, 0);
}

#include "sale/charge_sale.h"

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/settings_store.h"
#include "core/values.h"
#include "db/connection.h"
#include "db/db_settings.h"
#include "platform/colors.h"
#include "platform/grid.h"
#include "platform/services.h"
#include "sale/frm_main.h"
#include "sale/recall_panels.h"
#include "sale/sale_clear.h"
#include "sale/sale_fill.h"
#include "screen/modal_windows.h"
#include "screen/screen_state.h"
#include "slips/card_result.h"
#include "slips/goods_customer_records.h"
#include "slips/hold_records.h"
#include "slips/money_slip.h"
#include "journal/journal_cancels.h"
#include "slips/preset_cht.h"
#include "slips/return_loader.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/slip_reversal.h"
#include "slips/tender_values.h"
#include "slips/text_date_routines.h"
#include "slips/work_mode.h"
#include "ui/grid_routines.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void ChargeSale(frmMain& w)
{
    SalePaidFlag = 0;
    if (GetRegInt(QStringLiteral("PosMultiCardDanSelt")) == 0) {
        ShowModalWindow(QStringLiteral("frmCash"), &w);
        if (SalePaidFlag == 1 && SaleWorkMode == 1)
            FinishModifyJob(w);
    }
    w.FocusGrid();
}

namespace {

// The rewritten sale is written and paid, the slip it replaces is not reversed: it would count
// twice unless the cashier cancels it again.
void ReportUnsavedReversal(const RecalledSlipRec& slip)
{
    const QString date = FormatDateText(slip.Year, slip.Month, slip.Day, 1, 0);
    const QString slipText = date + QStringLiteral(" 전표번호 ") + QString::number(slip.ChtNo);
    platform::MsgBox(QStringLiteral("수정한 판매는 저장되었으나 원래 전표(") + slipText
                         + QStringLiteral(")의 반품이 저장되지 않았습니다.\r\n원래 전표를 다시 거래취소 하십시오."),
                     platform::vbExclamation, QStringLiteral("수정작업"));
    const QString failed = WriteLog(kLogCodeReversalUnsaved, QStringLiteral("수정작업 반품 미저장 ") + slipText);
    if (!failed.isEmpty())
        qWarning().noquote() << "daily log:" << failed;
}

} // namespace

void FinishModifyJob(frmMain& w)
{
    const bool afterRewrite = SaleWorkMode == 1;
    SalePaidFlag = 0;
    SaleWorkMode = 2;
    bool reversedBefore = false;
    try {
        LoadReturnChit();
        // One reversal per slip: a slip returned already (here or on another terminal) is not
        // taken back again, and nothing goes to the card network for it.
        if (const std::optional<StoredReversal> by = FindReversal(MainConn, ReturnedSlip)) {
            reversedBefore = true;
            platform::MsgBox(AlreadyReversedText(ReturnedSlip.Date, ReturnedSlip.ChtNo, *by), platform::vbExclamation,
                             QStringLiteral("반품"));
        } else {
            TakeBackSlipPoints();
            // Unsent until written: the sale write marks the reversal by where it goes.
            PanChitRec.PctJunsong = 0;
            ShowModalWindow(QStringLiteral("frmCash"), &w);
        }
    } catch (const PosError& e) {
        // The reset below runs all the same: after a rewrite the corrected sale is already written
        // and must not be offered for payment again, and a cancel must not leave the next sale in
        // the reversal mode.
        ShowFailure(QStringLiteral("수정할 전표를 불러오지 못했습니다. 다시 시도하십시오."), QStringLiteral("LoadReturnChit"), e, QString(),
                    platform::vbCritical);
        SalePaidFlag = 0;
    }
    // A cancellation given for a reversal not stored stays noted: the next return takes it.
    ClearHeldCancellation();
    ReturnedSlip = ReversedSlip{};
    if (afterRewrite && SalePaidFlag != 1 && !reversedBefore)
        ReportUnsavedReversal(RecalledSlip);

    // The reset runs whether or not the reversal was saved.
    SetWorkMode(w, 0);
    ClearSaleRecordsInOrder();
    ClearGrid(*w.vaSpread1);
    PresetChtFlag = 0;
    PresetChtNo = 0;

    w.txtTrsNo->setText(QString::number(kWalkInAccountNo));
    w.txtTrsNo_LostFocus();
    if (CurNz(GetSetting(QStringLiteral("giSetDangaStop"))).isZero()) {
        HalinFlag = 0;
        w.cmdHalin_Click();
    }

    ClearCustomerMarks(w);
    ClearPaymentWindowMarks();
}

void ClearCustomerMarks(frmMain& w)
{
    for (QLabel* l : {w.lblWait, w.lblOiip, w.lblCard})
        platform::SetBackColor(l, platform::kWinWhite);
    for (QLabel* l : {w.lblCcdNo, w.lblCcdName, w.lblCcdComp, w.lblCcdStat, w.lblCcdDegree, w.lblCcdBarcode,
                      w.lblCcdTele, w.lblCcdHp, w.lblCcdBank, w.lblCcdJuso, w.lblCcdVelda, w.lblCcdJumsu,
                      w.lblCcdLpDate})
        l->clear();
    w.lblTrsMisu->setText(QStringLiteral("0"));
    w.frmTrsMast->hide();
    w.ClearOneMoa();
}

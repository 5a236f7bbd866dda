/*
 * Takes a hand-recorded card from the minimum test to the committed sale or the unloaded window.
 * The test reads PanChitRec and PanListRec, so the tenders must be in those records before
 * ManualCardStep runs; only the change comes from a label. After that the steps share the global
 * CardApprovalResult: the amount goes in before the dialog, and the verdict is read from it and
 * from CardApproved afterwards.
 */
#include "payment/tender_card_step.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "payment/frm_cash.h"
#include "payment/tender_math.h"
#include "platform/services.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/work_mode.h"

#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int64_t kCardMinimum = 100;

bool BelowMinimum(Currency amount)
{
    return (amount < Currency() ? -amount : amount) < Currency::fromInt(kCardMinimum);
}

// An approval number read as a number is not 0 (one too long for money is not 0 either).
bool NonZeroNumber(const QString& text)
{
    try {
        return !CurNz(text).isZero();
    } catch (const PosError&) {
        return true;
    }
}

} // namespace

bool CardMinimumPasses(frmCash& window)
{
    const auto& c = PanChitRec;
    const auto& l = PanListRec;
    bool refused = BelowMinimum(c.PctHab);
    // With no card amount recorded, the card is taken to pay the remainder: 10,000 less 9,950 in
    // cash leaves 50 and is refused.
    if (!refused && c.PctCard.isZero())
        refused = BelowMinimum(c.PctHab - c.PctMoney - c.PctCSobi - c.PctOiSang - l.PclJaSangPum - l.PclTaSangPum);
    else if (!refused)
        refused = BelowMinimum(c.PctCard) || ParseAmountDec(window.lblReGum->text()) < Currency();
    if (refused)
        platform::MsgBox(QStringLiteral("카드최소금액 오류입니다."), platform::vbInformation,
                         QStringLiteral("카드금액오류"));
    return !refused;
}

void SetCardRequestAmount(frmCash& window)
{
    if (SaleWorkMode == 2)
        return;
    CardApprovalResult.ApprovedAmount = ShownAmount(window.lblHabGum->text()) - ShownAmount(window.lblRGum->text());
}

bool CardStepSucceeded()
{
    return !CardApprovalResult.CardNo.isEmpty() && CardApproved == 1 && NonZeroNumber(CardApprovalResult.ApprovalNo);
}

void ManualCardStep(frmCash& window)
{
    if (!CardMinimumPasses(window)) {
        window.Unload();
        return;
    }
    SetCardRequestAmount(window);
    // Copied before the dialog opens, so the box and the commit use the amount asked for, whatever
    // the dialog leaves in the record.
    window.state.CardCommitAmount = CardApprovalResult.ApprovedAmount;
    // Emptied so that a number left by an earlier approval cannot satisfy CardStepSucceeded.
    CardApprovalResult.CardNo.clear();
    window.ShowDialog(QStringLiteral("frmCardOK"));
    if (window.unloaded())
        return;
    if (!CardStepSucceeded()) {
        window.Unload();
        return;
    }
    window.txtCard->setText(window.state.CardCommitAmount.toString());
    window.CommitSaleNow();
}

#include "payment/card_step.h"

#include "core/money_ops.h"
#include "core/values.h"
#include "payment/approval_cancel.h"
#include "payment/frm_card_chk.h"
#include "payment/frm_cash.h"
#include "payment/frm_dis_card.h"
#include "platform/desktop.h"
#include "platform/services.h"
#include "screen/modal_windows.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "slips/work_mode.h"

#include <QLabel>
#include <QLineEdit>

namespace {

Currency Abs(Currency v)
{
    return v < Currency() ? -v : v;
}

bool BelowCardMinimum(const frmCash& w)
{
    const Currency hundred = Currency::fromInt(100);
    const PanChitRow& c = PanChitRec;
    if (Abs(c.PctHab) < hundred)
        return true;
    if (c.PctCard.isZero())
        return Abs(c.PctHab - c.PctMoney - c.PctCSobi - c.PctOiSang - PanListRec.PclJaSangPum
                   - PanListRec.PclTaSangPum)
               < hundred;
    return Abs(c.PctCard) < hundred || ParseAmountDec(w.lblReGum->text()) < Currency();
}

// Opens the dialog of the step for `amount`, the card number emptied first.
void OpenCardDialog(frmCash& w, const QString& name, Currency amount)
{
    w.state.CardCommitAmount = amount;
    CardApprovalResult.CardNo.clear();
    w.ShowDialog(name);
}

void Refuse(frmCash& w, const QString& text, const QString& title = QString(), int icon = platform::vbOKOnly)
{
    platform::MsgBox(text, icon, title);
    w.Unload();
}

} // namespace

void SelectTenderCardStep(frmCash& w, int16_t kind)
{
    // Approvals a failed cancellation left open come first: the cashier may take them back now.
    if (kind == kTenderCard && SaleWorkMode != 2)
        OfferOpenApprovals();
    if (BelowCardMinimum(w))
        return Refuse(w, QStringLiteral("카드최소금액 오류입니다."), QStringLiteral("카드금액오류"), platform::vbInformation);
    Currency& amount = CardApprovalResult.ApprovedAmount;
    // A reversal cancels the amount of the slip it reverses, already in the result.
    if (SaleWorkMode != 2)
        amount = CurNz(StripChar(w.lblHabGum->text(), u",")) - CurNz(StripChar(w.lblRGum->text(), u","));
    const PanChitRow& c = PanChitRec;
    if (kind == kTenderCardByHand) {
        OpenCardDialog(w, QStringLiteral("frmCardOK"), amount);
    } else if (CardApprovalResult.ApprovalNo.isEmpty() && c.PctHab > Currency()) {
        if (!c.PctCard.isZero())
            amount = c.PctCard;
        if (amount <= Currency()) {
            amount = Currency();
            return Refuse(w, QStringLiteral("카드승인금액(승인시는＋금액요함) 오류입니다 !"));
        }
        OpenCardDialog(w, QStringLiteral("frmCardChk"), amount);
    } else {
        if (CardApprovalResult.ApprovalNo.isEmpty() || c.PctHab >= Currency())
            return Refuse(w, QStringLiteral("합계금액이 잘못되었거나 승인번호가 잘못되었습니다."));
        if (amount >= Currency()) {
            amount = Currency();
            return Refuse(w, QStringLiteral("카드승인금액(취소시는－금액요함) 오류입니다 !"));
        }
        OpenCardDialog(w, QStringLiteral("frmDisCard"), amount);
    }
    // The card window has closed: its notice no longer holds, and the print choice comes next.
    w.CardMsgLbl->hide();
    if (w.unloaded())
        return;
    const CardApprovalResultRec& r = CardApprovalResult;
    // An approval refused here is cancelled as the window closes (it is held until the sale is stored).
    if (r.CardNo.isEmpty() || CardApproved != 1 || ReadLeadingNumber(r.ApprovalNo) == 0.0) {
        w.Unload();
        return;
    }
    w.txtCard->setText(w.state.CardCommitAmount.toString());
    w.CommitSaleNow();
}

void RegisterCardWindows()
{
    RegisterModalWindow(QStringLiteral("frmCardChk"), [](QWidget* parent) {
        frmCardChk d(parent);
        d.Form_Load();
        d.txtiGum->setText(CardApprovalResult.ApprovedAmount.toString());
        platform::ShowModal(d);
    });
    // The cancellation loads everything from the result the opener left.
    RegisterModalWindow(QStringLiteral("frmDisCard"), [](QWidget* parent) {
        frmDisCard d(parent);
        d.Form_Load();
        platform::ShowModal(d);
    });
}

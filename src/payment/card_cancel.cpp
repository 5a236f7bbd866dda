#include "payment/card_cancel.h"

#include "core/money_ops.h"
#include "core/values.h"
#include "payment/card_approval.h"
#include "payment/frm_dis_card.h"
#include "platform/services.h"
#include "slips/card_result.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The approval number and date checks; false (the message shown) when one is blank.
bool ApprovalGiven(frmDisCard& d, QWidget*& focus)
{
    const struct {
        QLineEdit* box;
        const char16_t* title;
        const char16_t* text;
    } checks[] = {
        {d.txtiNo, u"승인번호 입력요망", u"* 승인번호가 입력되지 않았습니다 !"},
        {d.txtiDate, u"승인일자 입력요망", u"* 승인일자가 입력되지 않았습니다 !"},
    };
    for (const auto& c : checks) {
        if (!c.box->text().trimmed().isEmpty())
            continue;
        platform::MsgBox(QString::fromUtf16(c.text), platform::vbInformation, QString::fromUtf16(c.title));
        focus = c.box->isEnabled() ? c.box : nullptr;
        return false;
    }
    return true;
}

} // namespace

void RequestCardCancel(frmDisCard& d)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = kCardNoVerdict;
    CardApprovalResultRec before;
    try {
        BeginCardRequest(d);
        before = CardApprovalResult;
        QWidget* focus = nullptr;
        if (!CardBoxAccepted(d.txtiCard->text()))
            return EndCardRequest(d, d.txtiCard);
        if (!ApprovalGiven(d, focus))
            return EndCardRequest(d, focus);
        if (!KisAmountAccepted(d.txtiGum->text()))
            return EndCardRequest(d, d.txtiHalbu);
        result = CardExchange(d, CardRequestTarget{true, d.txtiNo->text(), d.txtiDate->text()});
    } catch (const std::exception& e) {
        ShowCardRequestError(d, e, QStringLiteral("승인취소실패"),
                             QStringLiteral("카드 승인을 취소하지 못했습니다. 카드 단말기와 연결을 확인하고 다시 취소하십시오."));
        CardApprovalResult.CardNo.clear();
        return EndCardRequest(d);
    }
    if (result == kCardApproved) {
        CardApproved = 1;
        // A cancellation always hands back a negative amount, whatever the box shows.
        const Currency amount = CurNz(StripChar(d.txtiGum->text(), u","));
        CardApprovalResult.ApprovedAmount = amount < Currency() ? amount : -amount;
        QApplication::restoreOverrideCursor();
        d.Unload();
        return;
    }
    CardApprovalResult = before;
    CardApprovalResult.CardNo.clear();
    EndCardRequest(d);
}

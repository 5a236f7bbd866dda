#include "payment/card_cancel.h"

#include "core/money_ops.h"
#include "core/values.h"
#include "payment/approval_cancel.h"
#include "payment/card_approval.h"
#include "payment/frm_dis_card.h"
#include "platform/services.h"
#include "slips/card_result.h"
#include "journal/journal_cancels.h"
#include "slips/sale_records.h"
#include "slips/work_mode.h"
#include "van/van_steps.h"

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

Currency Magnitude(Currency v)
{
    return v < Currency() ? -v : v;
}

// The approval a return (or a collection) cancels, as its note keeps it: a return's by the slip it
// reverses, another's by the approval itself.
PendingApprovalRec ReturnedApproval(frmDisCard& d)
{
    PendingApprovalRec a;
    a.Kind = 0;
    a.Key = SaleWorkMode == 2 ? ReturnCancelKey() : ApprovalCancelKey(VanKind(), d.txtiNo->text(), d.txtiDate->text());
    a.VanGbn = VanKind();
    a.ApprovalNo = d.txtiNo->text().trimmed();
    a.ApprovalDate = d.txtiDate->text().trimmed();
    a.Amount = Magnitude(CurNz(StripChar(d.txtiGum->text(), u",")));
    a.Instalments = CardApprovalResult.Instalments;
    a.CardNo = CardApprovalResult.CardNo.trimmed();
    a.CardName = PanChitRec.PctCdComName.trimmed();
    a.Vat = Magnitude(PanChitRec.PctBuga);
    a.TaxFree = Magnitude(PanChitRec.PctNtx);
    return a;
}

// A cancellation given before (the reversal then not stored) stands for the one asked now: the
// result is the cancelled slip's card with the cancellation's approval.
void TakeGivenCancel(const NotedCancel& c)
{
    CardApprovalResultRec& r = CardApprovalResult;
    const PendingApprovalRec& a = c.Row.Approval;
    r.CardNo = a.CardNo.isEmpty() ? PanChitRec.PctCardNo : a.CardNo;
    // A cancellation whose answer was lost never named its card: the slip keeps it masked whole.
    if (r.CardNo.trimmed().isEmpty())
        r.CardNo = QStringLiteral("****");
    r.CardExpiry = PanChitRec.PctCardDate;
    r.AcquirerCode = PanChitRec.PctCdComNo;
    r.AcquirerName = PanChitRec.PctCdComName;
    r.MerchantNo = PanChitRec.PctGamyNo;
    r.Instalments = a.Instalments;
    r.ApprovalNo = c.CancelNo.isEmpty() ? a.ApprovalNo : c.CancelNo;
    r.ApprovalDate = c.CancelNo.isEmpty() ? a.ApprovalDate : c.CancelDate;
}

} // namespace

void RequestCardCancel(frmDisCard& d)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = kCardNoVerdict;
    CardApprovalResultRec before;
    std::optional<OpenApprovalRow> returnNote;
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
        // Every cancellation is held for the slip that follows (a return's reversal, a collection):
        // noted before it goes out, and one given before is taken as it is, never asked again.
        const PendingApprovalRec returned = ReturnedApproval(d);
        std::optional<NotedCancel> given;
        switch (NoteReturnCancel(returned, given, returnNote)) {
        case ReturnCancelNote::Refused: return EndCardRequest(d);
        case ReturnCancelNote::Given:
            TakeGivenCancel(*given);
            result = kCardApproved;
            break;
        case ReturnCancelNote::Ask: break;
        }
        if (result != kCardApproved) {
            const journal::RoadId road =
                SaleWorkMode == 2 ? journal::RoadId::CardCancelReturn : journal::RoadId::CardCancelCollection;
            result = CardExchange(d, CardRequestTarget{true, d.txtiNo->text(), d.txtiDate->text(),
                                                       journal::CancelTicket(road, returnNote->Date, returnNote->Seq)});
            EndReturnCancel(returnNote,
                            result == kCardApproved  ? ReturnCancelAnswer::Given
                            : result == kCardInDoubt ? ReturnCancelAnswer::Unread
                                                     : ReturnCancelAnswer::Refused,
                            CardApprovalResult.ApprovalNo, CardApprovalResult.ApprovalDate);
            if (result == kCardInDoubt)
                TellCancelInDoubt(returned);
        }
    } catch (const std::exception& e) {
        // Raised before the request left: nothing was sent, and the note goes.
        EndReturnCancel(returnNote, ReturnCancelAnswer::Refused, QString(), QString());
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

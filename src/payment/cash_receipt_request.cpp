#include "payment/cash_receipt_request.h"

#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "devices/van_roads.h"
#include "payment/approval_cancel.h"
#include "payment/cash_receipt_record.h"
#include "platform/services.h"
#include "slips/money_slip.h"
#include "slips/open_approvals.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "van/card_requests.h"
#include "van/van_reply.h"
#include "van/van_steps.h"

using namespace van;

CashReceiptRoads::CashReceiptRoads() = default;
CashReceiptRoads::~CashReceiptRoads() = default;

KisPosAgent& CashReceiptRoads::kis()
{
    if (!kis_)
        kis_ = MakeKisPosAgent();
    return *kis_;
}

SmtVcat& CashReceiptRoads::smartro()
{
    if (!vcat_) {
        vcat_ = MakeSmtVcat();
        QObject::connect(vcat_.get(), &SmtVcat::OnReply, vcat_.get(), [this] { readVcatReply(); });
        QObject::connect(vcat_.get(), &SmtVcat::OnError, vcat_.get(), [this] { logVcatError(); });
    }
    return *vcat_;
}

NiceVcat& CashReceiptRoads::nice()
{
    if (!nice_)
        nice_ = MakeNiceVcat();
    return *nice_;
}

void CashReceiptRoads::hideControls()
{
    // Only controls already made can be shown; making one here would fail where it is missing.
    if (kis_)
        kis_->visible = false;
    if (vcat_)
        vcat_->visible = false;
}

void CashReceiptRoads::readVcatReply()
{
    // The fields a cash receipt's answer carries, in the control's order; the rest keep their
    // earlier values.
    for (const int n : {17, 3, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32,
                        33, 34, 35, 36})
        vcatReplyFields[n] = vcat_->ReplyField(int16_t(n));
    vcatResultCode = StrNz(vcatReplyFields[17]);
}

void CashReceiptRoads::logVcatError()
{
    vcatResultCode = QString::number(vcat_->ErrorNumber());
}

namespace {

void ShowRefusal(const CashReceiptReply& reply, int style)
{
    platform::MsgBox(reply.message, style, reply.title);
}

CashReceiptReply KisPath(const CashReceiptInput& in, CashReceiptRoads& roads, const RoadTrace& trace)
{
    KisPosAgent& agent = roads.kis();
    KisPrepare(agent, KisCashReceiptTranCode(in.kind));
    for (const auto& [n, value] : KisCashReceiptProps(in))
        agent.setProp(n, value);
    const bool ok = KisExecute(agent, trace);
    CashReceiptReply reply = KisCashReceiptReply(ok, [&agent](int n) { return agent.prop(n); });
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return reply;
}

// The agent answered after the request went out, but not readably: an issued receipt may stand
// and is settled as an approval in doubt. A cancellation whose answer cannot be read is left to
// the card log.
void KiccReplyInDoubt(const CashReceiptInput& in)
{
    if (in.kind != CashReceiptKind::Issue) {
        platform::MsgBox(QStringLiteral("VAN사의 응답을 읽을 수 없습니다.\r\n취소되었는지 카드로그(8000)에서 확인하십시오."),
                         platform::vbCritical, QStringLiteral("승인취소실패"));
        return;
    }
    PendingApprovalRec a;
    a.Kind = 10;
    a.VanGbn = kVanKicc;
    a.ApprovalNo = TrimBlanks(KiccReply.RS09);
    a.ApprovalDate = TrimBlanks(KiccReply.RS07.left(6));
    a.Amount = in.amount;
    a.IdNo = in.idNo;
    a.Business = in.business;
    SettleApprovalInDoubt(a);
}

CashReceiptReply KiccPath(const CashReceiptInput& in, const RoadTrace& trace)
{
    try {
        KiccRoad(KiccCashReceiptRequest(in), KiccTimeouts::Defaults(), trace);
    } catch (const PosError& e) {
        if (e.number() != kErrVanReplyUnreadable)
            throw;
        KiccReplyInDoubt(in);
        CashReceiptReply unread;
        unread.unread = true;
        return unread;
    }
    CashReceiptReply reply = KiccCashReceiptReply();
    if (!reply.approved)
        ShowRefusal(reply, platform::vbOKOnly);   // the topmost box, as the network's messages go
    return reply;
}

std::optional<CashReceiptReply> SmartroPath(const CashReceiptInput& in, CashReceiptRoads& roads,
                                            const RoadTrace& trace)
{
    SmtVcat& vcat = roads.smartro();
    vcat.ClearRequest();
    if (!VcatCancelDateValid(in)) {
        platform::MsgBox(kVcatCancelDateMessage, platform::vbInformation, kVcatCancelDateTitle);
        return std::nullopt;
    }
    for (const auto& [n, value] : VcatCashReceiptFields(in))
        vcat.SetField(n, value);
    roads.vcatRequestKind = VcatCashReceiptMessageCode(in);
    VcatRoad(vcat, roads.vcatResultCode, roads.vcatWaitMs, trace);
    CashReceiptReply reply = VcatCashReceiptReply(roads.vcatResultCode, [&roads](int n) {
        const auto it = roads.vcatReplyFields.find(n);
        return it == roads.vcatReplyFields.end() ? QString() : it->second;
    });
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return reply;
}

CashReceiptReply NicePath(const CashReceiptInput& in, CashReceiptRoads& roads, const RoadTrace& trace)
{
    NiceRoad(roads.nice(), NiceCashReceiptRequest(in), trace);
    CashReceiptReply reply = NiceCashReceiptReply(in);
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return reply;
}

// The receipt a return cancels, as its note keeps it.
PendingApprovalRec ReturnedReceipt(const CashReceiptInput& in)
{
    PendingApprovalRec a;
    a.Kind = 10;
    a.VanGbn = VanKind();
    a.ApprovalNo = in.cancelNo;
    a.ApprovalDate = in.cancelDate;
    a.Amount = in.amount < Currency() ? -in.amount : in.amount;
    a.IdNo = in.idNo;
    a.Business = in.business;
    return a;
}

// The answer a cancellation given before stands for: its approval, the identity typed now.
CashReceiptReply GivenReply(const CashReceiptInput& in, const NotedCancel& c)
{
    CashReceiptReply r;
    r.approved = true;
    r.memberNo = in.idNo;
    r.approvalNo = c.CancelNo.isEmpty() ? c.Row.Approval.ApprovalNo : c.CancelNo;
    r.approvalDate = c.CancelNo.isEmpty() ? c.Row.Approval.ApprovalDate : c.CancelDate;
    return r;
}

} // namespace

std::optional<CashReceiptReply> SendCashReceipt(const CashReceiptInput& in, CashReceiptRoads& roads)
{
    const RoadTrace trace{true, kTraceCash, in.amount.toString()};
    switch (VanKind()) {
    case kVanKis: return KisPath(in, roads, trace);
    case kVanKicc: return KiccPath(in, trace);
    case kVanSmartro: return SmartroPath(in, roads, trace);
    case kVanNice: return NicePath(in, roads, trace);
    default: return std::nullopt;
    }
}

CashReceiptRequestResult RequestCashReceipt(const CashReceiptTyped& typed, CashReceiptRoads& roads)
{
    CashReceiptRequestResult out;
    CashReceiptInput& in = out.input;
    in.idNo = TrimBlanks(typed.idText);
    Currency amount = ReadLeadingCurrency(StripChar(typed.amountText, u","));
    const int16_t van = VanKind();
    if (van != kVanKis && van != kVanKicc && van != kVanSmartro && van != kVanNice)
        return out;
    roads.hideControls();
    const std::optional<CashReceiptKind> kind = CashReceiptKindOf(amount);
    if (!kind) {
        platform::MsgBox(kCashReceiptTooSmall, platform::vbInformation, kCashReceiptTooSmallTitle);
        out.result = kCashReceiptRefused;
        return out;
    }
    in.kind = *kind;
    in.amount = in.kind == CashReceiptKind::Cancel ? -amount : amount;
    // The KIS amount field holds 8 digits: a larger amount would go without its leading ones.
    if (van == kVanKis && !KisAmountFits(in.amount.toString())) {
        platform::MsgBox(QString::fromUtf16(kKisAmountTooLargeText), platform::vbInformation,
                         QString::fromUtf16(kKisAmountTooLargeTitle));
        out.result = kCashReceiptRefused;
        return out;
    }
    in.vat = in.amount - CashReceiptSupply(in.amount, in.kind);
    in.business = typed.business;
    in.cancelNo = TrimBlanks(typed.cancelNo);
    in.cancelDate = TrimBlanks(typed.cancelDate);
    in.cancelReason = typed.cancelReason;
    in.signButtonShown = typed.signButtonShown;

    // A receipt issued for the sale on the tender window is held for it, one issued alone (code
    // 7777) for its money slip: its request is noted first.
    const bool forSale = in.kind == CashReceiptKind::Issue && (PaymentWindowMarks.CashReceiptOpen == 1 || CashReceiptAlone == 1);
    if (forSale)
        NoteApprovalRequest(10, in.amount);
    struct RequestEnd {
        ~RequestEnd() { EndApprovalRequest(); }
    } requestEnd;
    // A return's cancellation is held for its reversal: noted before it goes out, and one given
    // before is taken as it is.
    std::optional<OpenApprovalRow> returnNote;
    std::optional<CashReceiptReply> reply;
    if (in.kind == CashReceiptKind::Cancel && SaleWorkMode == 2) {
        std::optional<NotedCancel> given;
        switch (NoteReturnCancel(ReturnedReceipt(in), given, returnNote)) {
        case ReturnCancelNote::Refused: out.result = kCashReceiptRefused; return out;
        case ReturnCancelNote::Given: reply = GivenReply(in, *given); break;
        case ReturnCancelNote::Ask: break;
        }
    }
    if (!reply) {
        reply = SendCashReceipt(in, roads);
        EndReturnCancel(returnNote,
                        !reply                ? ReturnCancelAnswer::Refused
                        : reply->approved     ? ReturnCancelAnswer::Given
                        : reply->unread       ? ReturnCancelAnswer::Unread
                                              : ReturnCancelAnswer::Refused,
                        reply ? reply->approvalNo : QString(), reply ? reply->approvalDate : QString());
    }
    out.result = kCashReceiptRefused;
    if (!reply)
        return out;
    out.reply = *reply;
    if (!reply->approved)
        return out;
    PanMoneyRec.PmoCmitDate = reply->approvalDate;
    PanMoneyRec.PmoCmitNo = reply->approvalNo;
    PanChitRec.PctSss5 = 1;
    if (in.kind == CashReceiptKind::Issue)
        TraceSimulatedApproval(kTraceCash);
    // Issued for the sale on the tender window (or alone): held until that sale (its money slip) is
    // stored or it is cancelled.
    if (forSale)
        HoldCashReceiptApproval(in, reply->approvalNo, reply->approvalDate);
    CompleteCashReceipt(*reply, in.amount, in.business != 0);
    out.result = kCashReceiptApproved;
    return out;
}

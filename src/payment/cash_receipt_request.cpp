#include "payment/cash_receipt_request.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/text_width.h"
#include "core/values.h"
#include "payment/approval_cancel.h"
#include "payment/cash_receipt_record.h"
#include "platform/services.h"
#include "slips/money_slip.h"
#include "journal/journal_notes.h"
#include "slips/sale_records.h"
#include "slips/sale_totals.h"
#include "slips/tender_values.h"
#include "slips/work_mode.h"
#include "van/card_components.h"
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

// No answer came, or none that can be read: the network may have done it (never refused).
CashReceiptReply Unread()
{
    CashReceiptReply unread;
    unread.unread = true;
    return unread;
}

CashReceiptReply KisPath(const CashReceiptInput& in, CashReceiptRoads& roads, const RoadTrace& trace,
                         const journal::Ticket& ticket)
{
    KisPosAgent& agent = roads.kis();
    KisPrepare(agent, KisCashReceiptTranCode(in.kind));
    for (const auto& [n, value] : KisCashReceiptProps(in))
        agent.setProp(n, value);
    const journal::RoadOutcome sent = journal::SendKis(ticket, agent, trace);
    CashReceiptReply reply = KisCashReceiptReply(sent.ok, [&agent](int n) { return agent.prop(n); });
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return sent.went == journal::Went::NoAnswer ? Unread() : reply;
}

// The agent answered after an issue went out, but not readably: an issued receipt may stand and
// is settled as an approval in doubt, the request's own note becoming its cancellation's.
void KiccReplyInDoubt(const CashReceiptInput& in, const journal::Ticket& ticket)
{
    PendingApprovalRec a;
    a.NoteDate = ticket.noteDate();
    a.NoteSeq = ticket.noteSeq();
    a.Kind = 10;
    a.VanGbn = kVanKicc;
    a.ApprovalNo = TrimBlanks(KiccReply.RS09);
    a.ApprovalDate = TrimBlanks(KiccReply.RS07.left(6));
    a.Amount = in.amount;
    a.IdNo = in.idNo;
    a.Business = in.business;
    SettleApprovalInDoubt(a);
}

CashReceiptReply KiccPath(const CashReceiptInput& in, const RoadTrace& trace, const journal::Ticket& ticket)
{
    const journal::RoadOutcome sent = journal::SendKicc(ticket, KiccCashReceiptRequest(in), KiccTimeouts::Defaults(), trace);
    if (sent.went == journal::Went::NoAnswer) {
        CashReceiptReply unread = Unread();
        if (sent.errorNumber != kErrVanReplyUnreadable) {
            // A failed exchange shows as a failed request; the requester then says it is in doubt.
            ShowCashReceiptError(PosError(sent.errorNumber, sent.errorText, PosError::Device), QStringLiteral("승인실패"));
        } else if (in.kind == CashReceiptKind::Issue && !TrimBlanks(KiccReply.RS09).isEmpty()) {
            // An answer that came but cannot be read may still name its approval: taken back at once.
            KiccReplyInDoubt(in, ticket);
            unread.settled = true;
        }
        return unread;
    }
    CashReceiptReply reply = KiccCashReceiptReply();
    if (!reply.approved)
        ShowRefusal(reply, platform::vbOKOnly);   // the topmost box, as the network's messages go
    return reply;
}

std::optional<CashReceiptReply> SmartroPath(const CashReceiptInput& in, CashReceiptRoads& roads,
                                            const RoadTrace& trace, const journal::Ticket& ticket)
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
    const journal::Went went = journal::SendVcat(ticket, vcat, roads.vcatResultCode, roads.vcatWaitMs, trace).went;
    CashReceiptReply reply = VcatCashReceiptReply(roads.vcatResultCode, [&roads](int n) {
        const auto it = roads.vcatReplyFields.find(n);
        return it == roads.vcatReplyFields.end() ? QString() : it->second;
    });
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return went == journal::Went::NoAnswer ? Unread() : reply;
}

CashReceiptReply NicePath(const CashReceiptInput& in, CashReceiptRoads& roads, const RoadTrace& trace,
                          const journal::Ticket& ticket)
{
    const journal::Went went = journal::SendNice(ticket, roads.nice(), NiceCashReceiptRequest(in), trace).went;
    CashReceiptReply reply = NiceCashReceiptReply(in);
    if (!reply.approved)
        ShowRefusal(reply, platform::vbCritical);
    return went == journal::Went::NoAnswer ? Unread() : reply;
}

// The receipt a cancellation takes back, as its note keeps it: a return's by the slip it reverses,
// another's by the receipt's approval.
PendingApprovalRec ReturnedReceipt(const CashReceiptInput& in)
{
    PendingApprovalRec a;
    a.Kind = 10;
    a.Key = SaleWorkMode == 2 ? ReturnCancelKey() : ApprovalCancelKey(VanKind(), in.cancelNo, in.cancelDate);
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

void ShowCashReceiptError(const PosError& e, const QString& title)
{
    const QString said = QStringLiteral("현금영수증을 처리하지 못했습니다. 다시 시도하십시오.");
    platform::MsgBox(NumberedFailureText(e.number(), said, NoteFailure(QStringLiteral("frmMoneyChk ") + title, e)),
                     platform::vbCritical, title);
}

std::optional<CashReceiptReply> SendCashReceipt(const CashReceiptInput& in, CashReceiptRoads& roads,
                                                const journal::Ticket& ticket)
{
    const RoadTrace trace{true, kTraceCash, in.amount.toString()};
    switch (VanKind()) {
    case kVanKis: return KisPath(in, roads, trace, ticket);
    case kVanKicc: return KiccPath(in, trace, ticket);
    case kVanSmartro: return SmartroPath(in, roads, trace, ticket);
    case kVanNice: return NicePath(in, roads, trace, ticket);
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

    // Every request is noted before it goes out. An issue for the sale on the tender window (or one
    // alone, code 7777) is held for the slip that will carry it; so is a cancellation (a return's, or
    // one without a sale), and one given before for the same thing is taken as it is, never asked
    // again.
    const bool issue = in.kind == CashReceiptKind::Issue;
    std::optional<journal::Ticket> ticket;
    std::optional<OpenApprovalRow> cancelNote;
    std::optional<CashReceiptReply> reply;
    bool inDoubt = false;
    struct RequestEnd {
        const bool& inDoubt;
        ~RequestEnd() { inDoubt ? KeepApprovalInDoubt() : EndApprovalRequest(); }
    } requestEnd{inDoubt};
    if (issue) {
        if (!RequestsInDoubtSettled(10)) {
            out.result = kCashReceiptRefused;
            return out;
        }
        ticket = NoteApprovalRequest(10, in.amount,
                                     CashReceiptAlone == 1 ? journal::RoadId::ReceiptIssueAlone : journal::RoadId::ReceiptIssueSale);
        if (!ticket) {
            out.result = kCashReceiptRefused;
            return out;
        }
    } else {
        std::optional<NotedCancel> given;
        switch (NoteReturnCancel(ReturnedReceipt(in), given, cancelNote)) {
        case ReturnCancelNote::Refused: out.result = kCashReceiptRefused; return out;
        case ReturnCancelNote::Given: reply = GivenReply(in, *given); break;
        case ReturnCancelNote::Ask:
            ticket = journal::CancelTicket(CashReceiptAlone == 1 ? journal::RoadId::ReceiptCancelAlone
                                                                  : journal::RoadId::ReceiptCancelReturn,
                                            cancelNote->Date, cancelNote->Seq);
            break;
        }
    }
    if (!reply) {
        try {
            reply = SendCashReceipt(in, roads, *ticket);
        } catch (...) {
            // Raised before the request left: nothing was sent.
            EndReturnCancel(cancelNote, ReturnCancelAnswer::Refused, QString(), QString());
            throw;
        }
        // A return's cancellation the network refused: the cashier may give the money back all the
        // same, the cancellation owed by the reversal that carries its note.
        const bool refusedByNetwork = reply && !reply->approved && !reply->unread;
        if (refusedByNetwork && ticket->road() == journal::RoadId::ReceiptCancelReturn && OweReturnCancel(cancelNote)) {
            out.reply = *reply;
            out.result = kCashReceiptOwed;
            return out;
        }
        EndReturnCancel(cancelNote,
                        !reply                ? ReturnCancelAnswer::Refused
                        : reply->approved     ? ReturnCancelAnswer::Given
                        : reply->unread       ? ReturnCancelAnswer::Unread
                                              : ReturnCancelAnswer::Refused,
                        reply ? reply->approvalNo : QString(), reply ? reply->approvalDate : QString());
        if (reply && reply->unread) {
            if (!issue)
                TellCancelInDoubt(ReturnedReceipt(in));
            else
                inDoubt = !reply->settled;
        }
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
    if (issue)
        HoldCashReceiptApproval(in, reply->approvalNo, reply->approvalDate);
    CompleteCashReceipt(*reply, in.amount, in.business != 0);
    out.result = kCashReceiptApproved;
    return out;
}

#include "payment/approval_cancel.h"

#include <optional>

#include "core/daily_log.h"
#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/values.h"
#include "db/connection.h"
#include "payment/card_approval.h"
#include "payment/cash_receipt_request.h"
#include "payment/frm_card_chk.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/card_log.h"
#include "slips/card_result.h"
#include "journal/journal_cancels.h"
#include "journal/owed_cancel_books.h"
#include "slips/sale_records.h"
#include "slips/slip_reversal.h"
#include "van/card_components.h"
#include "van/cash_receipt_requests.h"
#include "van/van_components.h"
#include "van/van_steps.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("승인취소");
// A cancellation whose answer could not be read: whether it went through only the network knows.
const QString kUnreadKept = QStringLiteral("취소되었는지 알 수 없어 다시 취소하지 않도록 기록하였으니 카드사(VAN사)에 확인하십시오.");

QString ErrorOf(const std::exception& e)
{
    const auto* pe = dynamic_cast<const PosError*>(&e);
    return pe ? pe->description() : QString::fromLocal8Bit(e.what());
}

bool Simulated(int16_t road)
{
    return van::SimulatedRoad(road);
}

// The card road's cancellation through a dialog that is never shown, without a signature.
NetworkCancel CancelCard(const PendingApprovalRec& a)
{
    const CardApprovalResultRec result = CardApprovalResult;
    const QString slip1 = SlipMessage1;
    const QString slip2 = SlipMessage2;
    const int16_t signFlag = PanListRec.PclSss2;
    const int16_t padState = SignPadState;
    const CardLogRow logRow = CardLogRec;
    const Currency vat = PanChitRec.PctBuga;
    const Currency taxFree = PanChitRec.PctNtx;
    // The NICE request carries the approved sale's VAT and tax-free amounts, not those on screen.
    PanChitRec.PctBuga = a.Vat;
    PanChitRec.PctNtx = a.TaxFree;
    const auto restore = [&] {
        CardApprovalResult = result;
        SlipMessage1 = slip1;
        SlipMessage2 = slip2;
        PanListRec.PclSss2 = signFlag;
        SignPadState = padState;
        CardLogRec = logRow;
        PanChitRec.PctBuga = vat;
        PanChitRec.PctNtx = taxFree;
    };
    int verdict = kCardNoVerdict;
    try {
        // Gone before the records are put back: its unload clears the result's card number.
        frmCardChk d;
        d.txtiGum->setText(a.Amount.toString());
        d.txtiHalbu->setText(QStringLiteral("%1").arg(a.Instalments, 2, 10, QChar(u'0')));
        d.OverSignLimit = 0;
        verdict = CardExchange(d, CardRequestTarget{true, a.ApprovalNo, a.ApprovalDate,
                                                    journal::CancelTicket(journal::RoadId::CardCancelRelease,
                                                                              a.NoteDate, a.NoteSeq)});
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return verdict == kCardApproved ? NetworkCancel::Given
         : verdict == kCardInDoubt  ? NetworkCancel::Unread
                                    : NetworkCancel::Refused;
}

// given: the network's answer, when it gave the cancellation.
NetworkCancel CancelCashReceipt(const PendingApprovalRec& a, journal::RoadId road = journal::RoadId::ReceiptCancelRelease,
                                CashReceiptReply* given = nullptr)
{
    CashReceiptInput in;
    in.kind = CashReceiptKind::Cancel;
    in.idNo = a.IdNo;
    in.amount = a.Amount;
    in.vat = a.Amount - CashReceiptSupply(a.Amount, in.kind);
    in.business = a.Business;
    in.cancelNo = a.ApprovalNo;
    in.cancelDate = a.ApprovalDate;
    in.cancelReason = 1;
    CashReceiptRoads roads;
    const std::optional<CashReceiptReply> reply =
        SendCashReceipt(in, roads, journal::CancelTicket(road, a.NoteDate, a.NoteSeq));
    if (given && reply && reply->approved)
        *given = *reply;
    return reply && reply->approved ? NetworkCancel::Given
         : reply && reply->unread   ? NetworkCancel::Unread
                                    : NetworkCancel::Refused;
}

void Log(const QString& what, const PendingApprovalRec& a)
{
    WriteLog(kLogCodeApprovalCancel, ApprovalKindName(a) + u' ' + what + QStringLiteral(" (") + ApprovalLine(a)
                                         + QStringLiteral(", %1)").arg(VanName(a.VanGbn)));
}

QString CancelledText(const PendingApprovalRec& a)
{
    return ApprovalKindName(a) + QStringLiteral("승인이 취소되었습니다.\r\n") + ApprovalLine(a);
}

} // namespace

namespace {

// The note of the request under way, until its answer is read.
std::optional<OpenApprovalRow> gRequest;
// The requests of the sale on the tender window (or the collection) whose answer never came.
std::vector<OpenApprovalRow> gUnknown;

// What the cashier is told of a request whose answer never came: its kind, amount, network and
// the time it went.
QString AskedLine(const OpenApprovalRow& r)
{
    const QString time = r.Approval.NoteTime;
    return QStringLiteral("%1 금액 %2원 (%3, %4 %5)")
        .arg(ApprovalKindName(r.Approval), FmtMoney(r.Approval.Amount, 0))
        .arg(VanName(r.Approval.VanGbn))
        .arg(r.Date, time.size() == 6 ? time.left(2) + u':' + time.mid(2, 2) + u':' + time.right(2) : time);
}

// Noted on the terminal before the sale's commit begins (taking over the request's note): a
// terminal stopped before the sale is stored finds it at its next start. Without the note the
// approval is still held in memory.
void NoteHeld(PendingApprovalRec& a)
{
    try {
        NoteHeldApproval(a, gRequest ? &*gRequest : nullptr);
    } catch (const std::exception& e) {
        // The request's note stays: a terminal stopped before the sale is stored tells its cashier
        // at the next start to ask the network. It goes with the approval, though: left behind a
        // stored sale or a cancellation, it would have the cashier cancel a card that is settled.
        if (gRequest) {
            a.NoteDate = gRequest->Date;
            a.NoteSeq = gRequest->Seq;
            a.NoteId = gRequest->Approval.NoteId;
        }
        Log(QStringLiteral("승인 보관 기록 실패: ") + ErrorOf(e), a);
    }
    gRequest.reset();
}

} // namespace

std::optional<journal::Ticket> NoteApprovalRequest(int16_t kind, Currency amount, journal::RoadId road)
{
    EndApprovalRequest();
    PendingApprovalRec a;
    a.Kind = kind;
    a.VanGbn = VanKind();
    a.Amount = amount < Currency() ? -amount : amount;
    try {
        gRequest = NoteApprovalRequest(a);
    } catch (const std::exception& e) {
        // Not noted, not sent: a terminal stopped after an approval nobody knows of would leave the
        // customer charged for nothing.
        Log(QStringLiteral("승인 요청 기록 실패: ") + ErrorOf(e), a);
        ShowFailure(QStringLiteral("승인 요청을 포스에 기록하지 못해 승인을 요청하지 않았습니다. 다시 시도하십시오."),
                    QStringLiteral("NoteApprovalRequest"), e, QStringLiteral("승인실패"), platform::vbCritical);
        return std::nullopt;
    }
    return journal::RequestTicket(road, *gRequest);
}

void KeepApprovalInDoubt()
{
    if (!gRequest)
        return;
    const OpenApprovalRow r = *gRequest;
    gRequest.reset();
    // Its note stays asked unless it was settled on the way (an unreadable answer naming its approval).
    std::vector<OpenApprovalRow> asked;
    try {
        asked = LoadAskedApprovals();
    } catch (const std::exception& e) {
        Log(QStringLiteral("응답 없는 승인 요청 조회: ") + ErrorOf(e), r.Approval);
    }
    for (const OpenApprovalRow& one : asked) {
        if (one.Date != r.Date || one.Seq != r.Seq)
            continue;
        Log(QStringLiteral("응답 없음, 승인 여부 불명"), one.Approval);
        platform::MsgBox(QStringLiteral("카드사(VAN사)의 응답을 받지 못했거나 읽을 수 없어 승인되었는지 알 수 없습니다.\r\n") + AskedLine(one)
                             + QStringLiteral("\r\n다시 승인하기 전에 카드사(VAN사)에 승인 여부를 확인하십시오. 승인되었으면 "
                                              "카드로그(8000)에서 취소하십시오."),
                         platform::vbExclamation, kTitle);
        try {
            MarkApprovalTold(one);
        } catch (const std::exception& e) {
            Log(QStringLiteral("알림 기록 실패: ") + ErrorOf(e), one.Approval);
        }
        gUnknown.push_back(one);
    }
}

void ForgetRequestsInDoubt()
{
    gUnknown.clear();
}

bool RequestsInDoubtSettled(int16_t kind)
{
    // As the journal has them now: one settled meanwhile (cancelled from the card log) asks nothing.
    gUnknown.erase(std::remove_if(gUnknown.begin(), gUnknown.end(),
                                  [](const OpenApprovalRow& r) {
                                      try {
                                          return !RequestAnswerUnread(r.Date, r.Seq);
                                      } catch (const PosError& e) {
                                          Log(QStringLiteral("응답 없는 승인 요청 조회: ") + e.description(), r.Approval);
                                          return false;
                                      }
                                  }),
                   gUnknown.end());
    QString list;
    for (const OpenApprovalRow& r : gUnknown)
        if (r.Approval.Kind == kind)
            list += QStringLiteral("\r\n") + AskedLine(r);
    if (list.isEmpty())
        return true;
    if (platform::MsgBox(QStringLiteral("응답을 받지 못한 승인 요청이 있습니다.") + list
                             + QStringLiteral("\r\n카드사(VAN사)에 확인하여 승인되지 않았으면 [예]를 눌러 다시 승인하십시오. "
                                              "승인되었으면 [아니오]를 누르고 카드로그(8000)에서 취소하십시오."),
                         platform::vbYesNo | platform::vbQuestion, kTitle)
        != platform::vbYes)
        return false;
    for (const OpenApprovalRow& r : gUnknown)
        if (r.Approval.Kind == kind)
            Log(QStringLiteral("응답 없는 승인 요청, 승인되지 않았음을 캐셔가 확인"), r.Approval);
    gUnknown.erase(std::remove_if(gUnknown.begin(), gUnknown.end(),
                                  [kind](const OpenApprovalRow& r) { return r.Approval.Kind == kind; }),
                   gUnknown.end());
    return true;
}

void EndApprovalRequest()
{
    if (!gRequest)
        return;
    const OpenApprovalRow r = *gRequest;
    gRequest.reset();
    try {
        DropApprovalRequest(r);
    } catch (const std::exception& e) {
        Log(QStringLiteral("승인 요청 기록 삭제 실패: ") + ErrorOf(e), r.Approval);
    }
}

namespace {

// A given cancellation of a return whose slip holds a reversal already (another terminal returned
// it): that reversal, for the cashier; "" when none is known.
QString ReversedElsewhere(const NotedCancel& c)
{
    const QString key = c.Row.Approval.Key;
    if (!IsReturnCancelKey(key) || !MainConn.isOpen())
        return QString();
    // "R<yyyymmdd>-<number>": the slip the return took back.
    const QString date = key.mid(1, 8);
    const int32_t no = key.section(u'-', 1, 1).toInt();
    try {
        const std::optional<ReversedSlip> slip = StoredSlip(MainConn, date, no);
        const std::optional<StoredReversal> by = slip ? FindReversal(MainConn, *slip) : std::nullopt;
        if (!by)
            return QString();
        return QStringLiteral(" (원래 전표 %1-%2, 반품 전표 %3-%4, 포스 %5)").arg(date).arg(no).arg(by->Date).arg(by->ChtNo).arg(by->PosNo);
    } catch (const PosError& e) {
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("반품 전표 조회: ") + e.description());
        return QString();
    }
}

// Cancellations a stop left: given with their reversal not stored, or asked with no answer read.
int TellNotedCancels()
{
    std::vector<NotedCancel> untold;
    try {
        untold = LoadUntoldCancels();
    } catch (const std::exception& e) {
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("반품 승인취소 기록 조회: ") + ErrorOf(e));
        return 0;
    }
    if (untold.empty())
        return 0;
    QString given;
    QString asked;
    QString reversed;
    int givenCount = 0;
    int reversedCount = 0;
    for (const NotedCancel& c : untold) {
        const QString line = QStringLiteral("\r\n") + ApprovalKindName(c.Row.Approval) + u' ' + ApprovalLine(c.Row.Approval);
        if (c.State != journal::NoteState::CancelGiven) {
            asked += line;
        } else if (const QString by = ReversedElsewhere(c); !by.isEmpty()) {
            reversed += line + by;
            ++reversedCount;
        } else {
            given += line;
            ++givenCount;
        }
    }
    QString text;
    if (givenCount > 0)
        text = QStringLiteral("승인은 취소되었으나 반품이 저장되지 않은 거래가 %1건 있습니다.").arg(givenCount) + given
               + QStringLiteral("\r\n원래 전표를 다시 반품하십시오. 승인은 다시 취소하지 않습니다.");
    if (reversedCount > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("승인은 취소되었으나 반품이 저장되지 않았고, 원래 전표는 이미 반품된 거래가 %1건 있습니다.").arg(reversedCount)
                + reversed + QStringLiteral("\r\n다시 반품하지 마십시오. 승인이 두 번 취소되었는지 카드사(VAN사)에 확인하십시오.");
    }
    if (givenCount + reversedCount < int(untold.size())) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("승인취소를 요청하는 중에 프로그램이 끝나 취소되었는지 알 수 없는 승인이 %1건 있습니다.")
                    .arg(int(untold.size()) - givenCount - reversedCount)
                + asked + QStringLiteral("\r\n카드사(VAN사)에 취소 여부를 확인하고, 취소되지 않았으면 카드로그(8000)에서 취소하십시오.");
    }
    platform::MsgBox(text, platform::vbExclamation, kTitle);
    for (const NotedCancel& c : untold) {
        Log(c.State == journal::NoteState::CancelGiven ? QStringLiteral("취소되었으나 반품 미저장, 캐셔에게 알림")
                                    : QStringLiteral("응답 없는 취소 요청, 캐셔에게 알림"),
            c.Row.Approval);
        try {
            MarkCancelTold(c);
        } catch (const std::exception& e) {
            Log(QStringLiteral("알림 기록 실패: ") + ErrorOf(e), c.Row.Approval);
        }
    }
    return int(untold.size());
}

// The books of a given owed cancellation; left for the next start when they cannot be
// written now (logged).
void WriteOwedBooks(const NotedCancel& c)
{
    try {
        if (!WriteOwedCancelBooks(c))
            Log(QStringLiteral("반품 때 거절된 취소, 취소되었으나 반품전표 기록은 다음에"), c.Row.Approval);
    } catch (const std::exception& e) {
        Log(QStringLiteral("반품 때 거절된 취소, 취소되었으나 반품전표 기록 실패: ") + ErrorOf(e), c.Row.Approval);
    }
}

// The receipts' cancellations the network refused at a return stored without them: asked again,
// each under its own note (asked first, so that a stop before the answer never asks twice), only
// where the reversal's books can be written now. Given, the note keeps it and the books follow it
// once (the reversal's flag and the money slip, as a return given at once writes them); refused
// again, the cashier is told what is still owed.
int SendOwedCancels()
{
    std::vector<NotedCancel> owed;
    try {
        // Given before, the books not yet written (a stop, a COMMIT in doubt): written first.
        for (const NotedCancel& c : LoadOwedCancels(journal::NoteState::CancelOwedGiven))
            WriteOwedBooks(c);
        owed = LoadOwedCancels();
    } catch (const std::exception& e) {
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("미처리 현금영수증 취소 조회: ") + ErrorOf(e));
        return 0;
    }
    QString still, waiting;
    int stillCount = 0, waitingCount = 0;
    for (const NotedCancel& c : owed) {
        PendingApprovalRec a = c.Row.Approval;
        a.NoteDate = c.Row.Date;
        a.NoteSeq = c.Row.Seq;
        const QString line = QStringLiteral("\r\n") + AskedLine(c.Row) + QStringLiteral(", 승인번호 ") + a.ApprovalNo.trimmed();
        try {
            // Nothing goes out that the books could not then carry: the reversal out of reach
            // (on main while offline) waits for the start that reaches it.
            if (!FindOwedReversal(c)) {
                Log(QStringLiteral("반품 때 거절된 취소, 반품전표에 닿지 않아 다음에 요청"), a);
                waiting += line;
                ++waitingCount;
                continue;
            }
            if (!MarkOwedAsked(c))
                continue;
        } catch (const std::exception& e) {
            Log(QStringLiteral("취소 요청 기록 실패: ") + ErrorOf(e), a);
            still += line;
            ++stillCount;
            continue;
        }
        CashReceiptReply given;
        NetworkCancel answer = NetworkCancel::Refused;
        if (a.VanGbn != VanKind()) {
            Log(QStringLiteral("취소불가: 승인한 VAN이 아님"), a);
        } else {
            try {
                answer = CancelCashReceipt(a, journal::RoadId::ReceiptCancelReturn, &given);
            } catch (const std::exception& e) {
                Log(QStringLiteral("취소실패: ") + ErrorOf(e), a);
            }
        }
        try {
            if (answer == NetworkCancel::Given) {
                Log(QStringLiteral("반품 때 거절된 취소, 다시 요청하여 취소"), a);
                NoteOwedGiven(c, given.approvalNo, given.approvalDate,
                              OwedMoneyText(given.memberNo, given.approvalNo, given.approvalDate));
                WriteOwedBooks(c);
                platform::MsgBox(CancelledText(a), platform::vbInformation, kTitle);
                continue;
            }
            if (answer == NetworkCancel::Unread) {
                TellCancelInDoubt(a);
                continue;
            }
            NoteOwedRefused(c);
        } catch (const std::exception& e) {
            // Left asked: told at the next start, never asked twice.
            Log(QStringLiteral("반품 취소 기록 실패: ") + ErrorOf(e), a);
        }
        Log(QStringLiteral("반품 때 거절된 취소, 다시 거절"), a);
        still += line;
        ++stillCount;
    }
    if (stillCount > 0)
        platform::MsgBox(QStringLiteral("반품하면서 취소하지 못한 현금영수증이 %1건 있습니다.").arg(stillCount) + still
                             + QStringLiteral("\r\n다시 요청하였으나 취소되지 않았습니다. 다음 시작 때 다시 요청합니다."),
                         platform::vbExclamation, kTitle);
    if (waitingCount > 0)
        platform::MsgBox(QStringLiteral("반품하면서 취소하지 못한 현금영수증이 %1건 있습니다.").arg(waitingCount) + waiting
                             + QStringLiteral("\r\n반품 전표가 본부에 있어 본부에 연결된 다음 시작 때 취소를 요청합니다."),
                         platform::vbExclamation, kTitle);
    return stillCount + waitingCount;
}

} // namespace

bool OweReturnCancel(const std::optional<OpenApprovalRow>& note)
{
    if (!note)
        return false;
    const PendingApprovalRec& a = note->Approval;
    if (platform::MsgBox(QStringLiteral("현금영수증 취소가 거절되었습니다.\r\n") + ApprovalKindName(a) + u' ' + ApprovalLine(a)
                             + QStringLiteral("\r\n현금영수증을 취소하지 않은 채 반품하고, 취소는 다음 시작 때 다시 요청하시겠습니까?"),
                         platform::vbYesNo | platform::vbQuestion, QStringLiteral("반품"))
        != platform::vbYes)
        return false;
    try {
        HoldOwedCancellation(*note);
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("현금영수증 취소를 포스에 기록하지 못해 반품하지 않습니다. 다시 시도하십시오."),
                    QStringLiteral("HoldOwedCancellation"), e, QStringLiteral("반품"), platform::vbCritical);
        return false;
    }
    Log(QStringLiteral("반품 취소 거절, 취소를 미처리로 기록하고 반품"), a);
    return true;
}

int TellAskedApprovals()
{
    const int cancels = TellNotedCancels() + SendOwedCancels();
    std::vector<OpenApprovalRow> asked;
    try {
        asked = LoadAskedApprovals();
    } catch (const std::exception& e) {
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("응답 없는 승인 요청 조회: ") + ErrorOf(e));
        return cancels;
    }
    if (asked.empty())
        return cancels;
    QString list;
    for (const OpenApprovalRow& r : asked)
        list += QStringLiteral("\r\n") + AskedLine(r);
    platform::MsgBox(QStringLiteral("승인을 요청하는 중에 프로그램이 끝나 승인되었는지 알 수 없는 요청이 %1건 있습니다.").arg(asked.size())
                         + list
                         + QStringLiteral("\r\n카드사(VAN사)에 승인 여부를 확인하고, 승인되었으면 카드로그(8000)에서 취소하십시오."),
                     platform::vbExclamation, kTitle);
    for (const OpenApprovalRow& r : asked) {
        Log(QStringLiteral("응답 없는 승인 요청, 캐셔에게 알림"), r.Approval);
        try {
            MarkApprovalTold(r);
        } catch (const std::exception& e) {
            Log(QStringLiteral("알림 기록 실패: ") + ErrorOf(e), r.Approval);
        }
    }
    return cancels + int(asked.size());
}

void HoldCardApproval()
{
    const CardApprovalResultRec& r = CardApprovalResult;
    PendingApprovalRec a;
    a.Kind = 0;
    a.VanGbn = VanKind();
    a.ApprovalNo = r.ApprovalNo.trimmed();
    a.ApprovalDate = r.ApprovalDate.trimmed();
    a.Amount = r.ApprovedAmount < Currency() ? -r.ApprovedAmount : r.ApprovedAmount;
    a.Instalments = r.Instalments;
    a.CardNo = r.CardNo;
    a.CardName = r.AcquirerName;
    a.Vat = PanChitRec.PctBuga;
    a.TaxFree = PanChitRec.PctNtx;
    a.Simulated = Simulated(a.VanGbn) ? 1 : 0;
    PendingApprovals.push_back(a);
    NoteHeld(PendingApprovals.back());
    if (a.Simulated)
        PanListRec.PclSss5 = kSimulatedApprovalMark;
}

void HoldCashReceiptApproval(const CashReceiptInput& in, const QString& approvalNo, const QString& approvalDate)
{
    PendingApprovalRec a;
    a.Kind = 10;
    a.VanGbn = VanKind();
    a.ApprovalNo = approvalNo.trimmed();
    a.ApprovalDate = approvalDate.trimmed();
    a.Amount = in.amount;
    a.IdNo = in.idNo;
    a.Business = in.business;
    a.Simulated = Simulated(a.VanGbn) ? 1 : 0;
    PendingApprovals.push_back(a);
    NoteHeld(PendingApprovals.back());
    if (a.Simulated)
        PanListRec.PclSss5 = kSimulatedApprovalMark;
}

void TraceSimulatedApproval(int16_t traceBase)
{
    if (!Simulated(VanKind()))
        return;
    try {
        TraceSimulated(traceBase == kTraceCash ? kTraceCash : kTraceCard);
    } catch (const std::exception& e) {
        WriteLog(van::kLogCodeTraceUnsaved, QStringLiteral("CardLog ") + kSimulatedApprovalLine + QStringLiteral(": ") + ErrorOf(e));
    }
}

NetworkCancel AskNetworkToCancel(const PendingApprovalRec& a)
{
    if (a.VanGbn != VanKind()) {
        Log(QStringLiteral("취소불가: 승인한 VAN이 아님"), a);
        return NetworkCancel::Refused;
    }
    try {
        return a.Kind == 10 ? CancelCashReceipt(a) : CancelCard(a);
    } catch (const std::exception& e) {
        Log(QStringLiteral("취소실패: ") + ErrorOf(e), a);
        return NetworkCancel::Refused;
    }
}

bool CancelAtNetwork(const PendingApprovalRec& a)
{
    return AskNetworkToCancel(a) == NetworkCancel::Given;
}

namespace {

// What the cashier and the daily log are told of a settled approval, by why it is settled.
struct SettleTexts {
    QString cancelledLog;
    QString cancelledLead;
    QString failedLead;
};

void Settle(const PendingApprovalRec& a, const SettleTexts& t)
{
    // Noted as asked before it goes out: a note left so by a failed close or a stop is put before
    // the cashier, never cancelled again. A cancellation that cannot be noted is not sent: the
    // cashier is told to keep the approval and take it back by hand.
    std::optional<OpenApprovalRow> asked;
    try {
        asked = MarkHeldCancelAsked(a);
    } catch (const std::exception& e) {
        Log(QStringLiteral("취소 요청 기록 실패: ") + ErrorOf(e), a);
        const QString ref = NoteFailure(QStringLiteral("MarkHeldCancelAsked"), e);
        platform::MsgBox(t.failedLead + ApprovalKindName(a) + QStringLiteral("승인을 취소하지 못했습니다.\r\n") + ApprovalLine(a)
                             + QStringLiteral("\r\n")
                             + WithFailureRef(QStringLiteral("보관도 하지 못했습니다. 이 승인을 적어 두고 취소하십시오."), ref),
                         platform::vbCritical, kTitle);
        return;
    }
    const NetworkCancel answer = AskNetworkToCancel(asked->Approval);
    if (answer == NetworkCancel::Given) {
        Log(t.cancelledLog, a);
        try {
            CloseOpenApproval(*asked);
        } catch (const std::exception& e) {
            Log(QStringLiteral("취소되었으나 기록 실패: ") + ErrorOf(e), a);
        }
        platform::MsgBox(t.cancelledLead + CancelledText(a), platform::vbInformation, kTitle);
        return;
    }
    QString kept;
    try {
        if (answer == NetworkCancel::Unread) {
            // The network may have cancelled: the note stays asked, to be put before the cashier
            // at the next start, never cancelled again.
            kept = kUnreadKept;
            Log(QStringLiteral("취소 응답 판독 불가, 취소 요청으로 보관"), a);
        } else {
            ReopenCancelAsked(*asked);
            kept = QStringLiteral("미취소 승인으로 보관하였으니 다음 카드결제 때나 카드로그(8000)에서 취소하십시오.");
            Log(QStringLiteral("취소실패, 미취소 승인 보관"), a);
        }
    } catch (const std::exception& e) {
        kept = WithFailureRef(QStringLiteral("보관도 하지 못했습니다. 이 승인을 적어 두고 취소하십시오."),
                              NoteFailure(QStringLiteral("SaveOpenApproval"), e));
        Log(QStringLiteral("취소실패, 보관실패: ") + ErrorOf(e), a);
    }
    platform::MsgBox(t.failedLead + ApprovalKindName(a) + QStringLiteral("승인을 취소하지 못했습니다.\r\n")
                         + ApprovalLine(a) + QStringLiteral("\r\n") + kept,
                     platform::vbCritical, kTitle);
}

void Settle(const PendingApprovalRec& a)
{
    Settle(a, {QStringLiteral("승인취소(판매 미저장)"), QString(), QStringLiteral("판매가 저장되지 않았으나 ")});
}

} // namespace

void SettlePendingApproval(std::size_t from)
{
    if (from >= PendingApprovals.size())
        return;
    // Taken out first: whatever happens below, no approval is ever settled twice.
    const std::vector<PendingApprovalRec> held = TakePendingApprovals(from);
    for (const PendingApprovalRec& a : held) {
        if (a.Simulated)
            PanListRec.PclSss5 = 0;
        Settle(a);
    }
}

OpenCancel CancelOpenApproval(const OpenApprovalRow& r)
{
    // Noted as asked first: a close that fails, or a stop before it, leaves it asked, to be put
    // before the cashier, never offered and cancelled again.
    try {
        if (!MarkCancelAsked(r))
            return OpenCancel::Gone;
    } catch (const std::exception& e) {
        Log(QStringLiteral("취소 요청 기록 실패: ") + ErrorOf(e), r.Approval);
        return OpenCancel::Left;
    }
    const NetworkCancel answer = AskNetworkToCancel(r.Approval);
    if (answer == NetworkCancel::Unread) {
        // It may be cancelled: left asked, told at the next start, never offered again.
        Log(QStringLiteral("취소 응답 판독 불가, 취소 요청으로 보관"), r.Approval);
        platform::MsgBox(ApprovalKindName(r.Approval) + QStringLiteral("승인을 취소하지 못했습니다.\r\n") + ApprovalLine(r.Approval)
                             + QStringLiteral("\r\n") + kUnreadKept,
                         platform::vbCritical, kTitle);
        return OpenCancel::Left;
    }
    if (answer == NetworkCancel::Refused) {
        try {
            ReopenCancelAsked(r);
        } catch (const std::exception& e) {
            Log(QStringLiteral("미취소 승인 기록 실패: ") + ErrorOf(e), r.Approval);
        }
        return OpenCancel::Left;
    }
    Log(QStringLiteral("미취소 승인 취소"), r.Approval);
    try {
        CloseOpenApproval(r);
    } catch (const std::exception& e) {
        Log(QStringLiteral("취소되었으나 기록 실패: ") + ErrorOf(e), r.Approval);
    }
    platform::MsgBox(CancelledText(r.Approval), platform::vbInformation, kTitle);
    return OpenCancel::Cancelled;
}

int OfferOpenApprovals()
{
    std::vector<OpenApprovalRow> open;
    try {
        open = LoadOpenApprovals();
    } catch (const std::exception& e) {
        WriteLog(kLogCodeApprovalCancel, QStringLiteral("미취소 승인 조회: ") + ErrorOf(e));
        ShowFailure(QStringLiteral("취소되지 않은 승인이 있는지 확인하지 못했습니다. 카드로그(8000)에서 확인하십시오."),
                    QStringLiteral("LoadOpenApprovals"), e, kTitle, platform::vbCritical);
        return 0;
    }
    if (open.empty())
        return 0;
    QString list;
    for (const OpenApprovalRow& r : open)
        list += QStringLiteral("\r\n") + ApprovalKindName(r.Approval) + u' ' + ApprovalLine(r.Approval);
    if (platform::MsgBox(QStringLiteral("취소되지 않은 승인이 %1건 있습니다.").arg(open.size()) + list
                             + QStringLiteral("\r\n지금 취소하시겠습니까?"),
                         platform::vbYesNo | platform::vbQuestion, kTitle)
        != platform::vbYes)
        return int(open.size());
    int left = 0;
    for (const OpenApprovalRow& r : open)
        left += CancelOpenApproval(r) == OpenCancel::Left ? 1 : 0;
    return left;
}

void SettleApprovalInDoubt(const PendingApprovalRec& a)
{
    // A cash receipt is answered by the VAN, a card approval by the card company.
    const QString who = a.Kind == 10 ? QStringLiteral("VAN사") : QStringLiteral("카드사");
    if (a.ApprovalNo.isEmpty()) {
        Log(QStringLiteral("응답 판독 불가, 승인번호 없음"), a);
        platform::MsgBox(who + QStringLiteral("의 응답을 읽을 수 없습니다.\r\n승인되었는지 ") + who + QStringLiteral("에 확인하십시오."),
                         platform::vbCritical, kTitle);
        return;
    }
    Settle(a, {QStringLiteral("응답 판독 불가, 승인취소"), who + QStringLiteral("의 응답을 읽을 수 없어 "),
               who + QStringLiteral("의 응답을 읽을 수 없는데 ")});
}

ReturnCancelNote NoteReturnCancel(const PendingApprovalRec& a, std::optional<NotedCancel>& given,
                                  std::optional<OpenApprovalRow>& note)
{
    try {
        std::optional<NotedCancel> noted = FindNotedCancel(a);
        // Refused before, its reversal not stored: asked again under the same note.
        if (noted && (noted->State == journal::NoteState::CancelOwed || noted->State == journal::NoteState::CancelOwedOffline)
            && ReaskOwedCancel(*noted)) {
            note = noted->Row;
            return ReturnCancelNote::Ask;
        }
        if (noted && (noted->State == journal::NoteState::CancelOwed || noted->State == journal::NoteState::CancelOwedOffline))
            noted.reset();
        if (noted && noted->State != journal::NoteState::CancelGiven && noted->State != journal::NoteState::CancelGivenTold) {
            const int answer = platform::MsgBox(
                QStringLiteral("이 승인의 취소를 요청하는 중에 프로그램이 끝나 취소되었는지 알 수 없습니다.\r\n") + ApprovalKindName(a) + u' '
                    + ApprovalLine(a)
                    + QStringLiteral("\r\n카드사(VAN사)에 확인하여 이미 취소되었으면 [예], 취소되지 않았으면 [아니오]를 누르십시오."),
                platform::vbYesNo | platform::vbQuestion, kTitle);
            if (answer != platform::vbYes) {
                note = noted->Row;
                return ReturnCancelNote::Ask;
            }
            NoteCancelGiven(noted->Row, QString(), QString());
            noted->State = journal::NoteState::CancelGiven;
        }
        if (noted) {
            Log(QStringLiteral("반품: 취소된 승인을 다시 취소하지 않음"), a);
            HoldCancellation(noted->Row);
            given = noted;
            return ReturnCancelNote::Given;
        }
        note = NoteCancelRequest(a);
        return ReturnCancelNote::Ask;
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("취소 요청을 포스에 기록하지 못해 취소를 요청하지 않았습니다. 다시 시도하십시오."),
                    QStringLiteral("NoteCancelRequest"), e, QStringLiteral("승인취소실패"), platform::vbCritical);
        return ReturnCancelNote::Refused;
    }
}

void TellCancelInDoubt(const PendingApprovalRec& a)
{
    Log(QStringLiteral("취소 응답 없음, 취소 요청으로 보관"), a);
    platform::MsgBox(ApprovalKindName(a) + QStringLiteral("승인 취소의 응답을 받지 못했거나 읽을 수 없습니다.\r\n") + ApprovalLine(a)
                         + QStringLiteral("\r\n") + kUnreadKept,
                     platform::vbCritical, QStringLiteral("승인취소실패"));
}

void EndReturnCancel(const std::optional<OpenApprovalRow>& note, ReturnCancelAnswer answer, const QString& cancelNo,
                     const QString& cancelDate)
{
    if (!note)
        return;
    const bool given = answer == ReturnCancelAnswer::Given;
    if (answer == ReturnCancelAnswer::Unread) {
        Log(QStringLiteral("반품 취소 응답 판독 불가, 요청 기록 유지"), note->Approval);
        return;
    }
    try {
        if (given) {
            NoteCancelGiven(*note, cancelNo, cancelDate);
            HoldCancellation(*note);
        } else {
            DropCancelRequest(*note);
        }
    } catch (const std::exception& e) {
        // Left as asked: the next return puts it before the cashier rather than cancel twice. Its
        // reversal stored now takes it away all the same.
        Log(QStringLiteral("반품 취소 기록 실패: ") + ErrorOf(e), note->Approval);
        if (given)
            HoldCancellation(*note);
    }
}

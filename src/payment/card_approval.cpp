/*
 * Carries a card request from the payment dialog to one of four networks and turns the outcome
 * into approved, refused, in doubt or no verdict. RequestCardApproval checks the boxes, notes the
 * request and hands its ticket to CardExchange, which picks the road by VanKind. The road's
 * exchange prepares request and signature, sends through the journal and, on success, copies the
 * answer into CardApprovalResult and the dialog. The outcome then settles the note: an approval
 * takes it over, a refusal drops it, a lost answer leaves it standing. The roads share the global
 * result, slip messages, SignPadState and PanListRec, so one exchange must finish before another
 * starts.
 */
#include "payment/card_approval.h"

#include "core/failure_note.h"
#include "core/money_ops.h"
#include "core/pos_error.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"
#include "journal/journal_notes.h"
#include "payment/approval_cancel.h"
#include "payment/frm_card_chk.h"
#include "platform/colors.h"
#include "platform/event_gate.h"
#include "platform/services.h"
#include "screen/screen_state.h"
#include "slips/card_log.h"
#include "slips/card_result.h"
#include "slips/sale_records.h"
#include "ui/window_routines.h"
#include "van/card_components.h"
#include "van/card_requests.h"
#include "van/van_reply.h"
#include "van/van_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using namespace van;

namespace {

const QString kAgainTitle = QStringLiteral("카드재승인요청");

// What every exchange reads from the dialog's boxes and switches.
struct Inputs {
    QString amount;
    QString inst2;
    QString cardBox;
    SignInputs sign;
};

// Read once at the start of an exchange, so that the request, its trace and the reading of the
// reply work from the same amount and instalments.
Inputs InputsOf(const frmCardChk& d)
{
    Inputs in;
    in.amount = CardAmountText(d.txtiGum->text());
    in.inst2 = Inst2(d.txtiHalbu->text());
    in.cardBox = d.txtiCard->text();
    // Only the value 1 counts as over the limit; any other value of OverSignLimit reads as not
    // over.
    in.sign.overLimit = d.OverSignLimit == 1;
    in.sign.switchedOff = d.chkSignNotUse->isChecked();
    in.sign.vanDan = PosSettings.giSetVanDan;
    in.sign.sign0 = PosSettings.giSetSign0;
    return in;
}

// Cancellations are traced under kTraceCard as well: the target plays no part here.
RoadTrace TraceOf(const Inputs& in)
{
    return {true, kTraceCard, in.amount};
}

// Runs first in each exchange, for approvals and cancellations alike, and undoes what the last one
// left on the dialog. The sequence number moves on even when the exchange later stops before
// sending.
void CommonStart(frmCardChk& d)
{
    AdvanceCardSequence();
    d.fraSign->show();
    d.MtCardLbl->hide();
    platform::SetForeColor(d.PlzSignLbl, platform::kWinWhite);
    d.Kis->visible = false;
    d.KisPosAgent1->visible = false;
    d.AxSmtSndRcvVCAT1->visible = false;
    // Starts at 1 and is set to 0 further on when the signature is skipped or the pad gives none,
    // so this has to come before the signature way is handled.
    PanListRec.PclSss2 = 1;
}

// SignPadState is 1 from here until EndSignPhase, PadCapture or ShowCardRequestError sets it to 2.
// The label turns black here after CommonStart made it white.
void ShowSignPrompt(frmCardChk& d)
{
    SignPadState = 1;
    d.fraSign->show();
    d.MtCardLbl->hide();
    platform::SetForeColor(d.PlzSignLbl, platform::kWinBlack);
}

// Called once the send returns, whatever the outcome, and before any message box, so the prompt
// and the signature controls are gone while the cashier reads. It does no harm when no prompt was
// shown.
void EndSignPhase(frmCardChk& d)
{
    d.fraSign->hide();
    SignPadState = 2;
    d.Kis->visible = false;
    d.KisPosAgent1->visible = false;
    d.AxSmtSndRcvVCAT1->visible = false;
}

// QLabel has no signal for a changed text, so the dialog's change handler is called by hand.
// Setting one of these labels directly would skip it.
void SetLabel(frmCardChk& d, QLabel* label, const QString& text)
{
    label->setText(text);
    d.ResultLabel_Change(label);
}

// The answer into the result record (its amount stays: the dialog sets it from its box) and on
// the dialog.
void TakeAnswer(frmCardChk& d, const CardAnswer& a)
{
    // Saved first because the next line replaces the whole record, the amount included.
    const Currency amount = CardApprovalResult.ApprovedAmount;
    CardApprovalResult = a.result;
    CardApprovalResult.ApprovedAmount = amount;
    SlipMessage1 = a.slipMessage1;
    SlipMessage2 = a.slipMessage2;
    d.lblCardName->clear();
    SetLabel(d, d.lblMeipCode, CardApprovalResult.AcquirerCode);
    SetLabel(d, d.lblMeipName, CardApprovalResult.AcquirerName);
    d.txtiNo->setText(CardApprovalResult.ApprovalNo);
    d.txtiDate->setText(CardApprovalResult.ApprovalDate);
    SetLabel(d, d.lblGaM, CardApprovalResult.MerchantNo);
}

// Callers here use it for the clearing and return their own code, since a request that looks
// refused may still turn out to be in doubt.
int Refused()
{
    ClearCardResult();
    return kCardRefused;
}

// No answer came (or none that can be read): the network may have done it. The road's own failure
// is shown as before; the requester then tells the cashier it is in doubt, and its note stays.
int NoAnswer()
{
    ClearCardResult();
    return kCardInDoubt;
}

// The POS's own pad, on the KIS and SMARTRO roads; what the capture left decides the rest.
PadOutcome PadCapture(frmCardChk& d, const Inputs& in)
{
    // Blocks until the pad is done or SignPadWaitMs runs out. The prompt is passed as a callback,
    // so the capture decides when it appears, and the result comes back through d.SignWaitState.
    KisPadCapture(*d.Kis, PosSettings.giSetSignPortNo, [&d] { ShowSignPrompt(d); }, PadCardText(in.cardBox),
                  PadInfoText(PosSettings.gsSetDanId, PosSettings.giSetPosNo, PosSettings.gcSetCdCount,
                              platform::Today(), in.amount),
                  d.SignWaitState, SignPadWaitMs());
    d.fraSign->hide();
    SignPadState = 2;
    const PadOutcome outcome = AfterPadCapture(d.SignWaitState, PosSettings.giSetSign0);
    // No signature does not stop the payment: the cashier is told, PclSss2 records it, and the
    // caller sends the request without an image.
    if (outcome == PadOutcome::NoSignature) {
        PanListRec.PclSss2 = 0;
        platform::MsgBox(QString::fromUtf16(kAskCardCompanyText), platform::vbInformation,
                         QString::fromUtf16(kAskCardCompanyTitle));
    }
    return outcome;
}

// The KICC agent's window may hold the focus after its exchange; the dialog takes it back.
void TakeFocusBack(frmCardChk& d)
{
    platform::PaintWhileWaiting();
    d.raise();
    d.activateWindow();
}

// After a failed approval: the result and the sale's card fields cleared.
void ClearAfterFailure()
{
    // Also runs for a request in doubt: the sale must not carry a card payment that nobody
    // confirmed. What may have been approved is remembered by the journal's note, not by these
    // fields.
    ClearCardResult();
    PanChitRow& c = PanChitRec;
    c.PctCard = Currency();
    for (QString* f : {&c.PctCdComNo, &c.PctCdComName, &c.PctCardNo, &c.PctCardDate, &c.PctCdGubun, &c.PctGamyNo,
                       &c.PctCmitNo, &c.PctCmitDate})
        f->clear();
}

// What the cashier is told of a request that went out and got no answer: what its note in the
// journal says. Still asked, it may have gone through: never to be asked again before the network
// is asked; the note gone another way, the connection is checked and the request made again.
QString NoAnswerAdvice(const CardRequestTarget& t)
{
    bool unread = true;
    try {
        // A ticket whose noteSeq is 0 has no note to look up and counts as unread, without asking
        // the journal.
        unread = t.ticket.noteSeq() == 0 || RequestAnswerUnread(t.ticket.noteDate(), t.ticket.noteSeq());
    } catch (const PosError&) {
        // Unread it is, then: the safe advice.
    }
    if (t.cancel)
        return unread ? QStringLiteral("카드 승인 취소의 응답을 받지 못해 취소되었는지 알 수 없습니다. 다시 취소하지 말고 카드사에 "
                                       "확인하십시오.")
                      : QStringLiteral("카드 승인을 취소하지 못했습니다. 카드 단말기와 연결을 확인하고 다시 취소하십시오.");
    return unread ? QStringLiteral("카드 승인의 응답을 받지 못해 승인되었는지 알 수 없습니다. 다시 승인하지 말고 카드사에 "
                                   "확인하십시오.")
                  : QStringLiteral("카드 승인을 받지 못했습니다. 카드 단말기와 연결을 확인하고 다시 승인하십시오.");
}

// The agent answered after the approval went out, but not readably: an approval may stand. The
// request's own note becomes its cancellation's.
void KiccReplyInDoubt(const Inputs& in, const CardRequestTarget& t)
{
    PendingApprovalRec a;
    // Date and sequence together identify the request's note; carrying them over lets the
    // settlement work on that note instead of opening a second one.
    a.NoteDate = t.ticket.noteDate();
    a.NoteSeq = t.ticket.noteSeq();
    a.Kind = 0;
    a.VanGbn = kVanKicc;
    // Taken from the raw reply, since TakeAnswer has not run on this path and CardApprovalResult
    // holds nothing of this approval.
    a.ApprovalNo = KiccReply.RS09.trimmed();
    a.ApprovalDate = KiccReply.RS07.left(6);
    // The amount is the one that was asked for, not one read from the doubtful reply.
    a.Amount = ReadLeadingCurrency(in.amount);
    a.Instalments = int16_t(in.inst2.toInt());
    a.CardNo = ResultCardNo(KiccReply.RQ04.trimmed());
    a.Vat = PanChitRec.PctBuga;
    a.TaxFree = PanChitRec.PctNtx;
    SettleApprovalInDoubt(a);
}

} // namespace

// The agent is prepared, given its values and then its signature properties, in that order, before
// SendKis. A cancellation differs only in the values, which need the target's approval number and
// date.
int KisExchange(frmCardChk& d, const CardRequestTarget& t)
{
    const Inputs in = InputsOf(d);
    CommonStart(d);
    KisPosAgent& agent = *d.KisPosAgent1;
    const KisApprovalValues values = t.cancel ? KisCancelRequest(in.amount, in.inst2, t.approvalNo, t.approvalDate)
                                              : KisApprovalRequest(in.amount, in.inst2);
    KisPrepare(agent, values.tranCode);
    KisSetApproval(agent, values);
    // Skipped and BlankImage set only the path and leave kKisSignYn as the preparation above left
    // it.
    switch (SignWayFor(kVanKis, in.sign)) {
    case SignWay::NotWanted:
        agent.setProp(kKisSignYn, QStringLiteral("N"));
        agent.setProp(kKisSignPath, QString());
        break;
    case SignWay::Component:
        agent.setProp(kKisSignYn, QStringLiteral("Y"));
        agent.setProp(kKisSignPath, SignImagePath());
        ShowSignPrompt(d);
        agent.visible = true;
        break;
    case SignWay::Skipped:
        PanListRec.PclSss2 = 0;
        agent.setProp(kKisSignPath, QString());
        break;
    case SignWay::BlankImage:
        agent.setProp(kKisSignPath, BlankSignImagePath());
        break;
    case SignWay::PadCapture:
        // Stays N whatever the pad returns: the signature was taken by the POS's own pad, and only
        // the image path tells the three outcomes apart.
        agent.setProp(kKisSignYn, QStringLiteral("N"));
        switch (PadCapture(d, in)) {
        case PadOutcome::Signed: agent.setProp(kKisSignPath, SignImagePath()); break;
        case PadOutcome::NoSignature: agent.setProp(kKisSignPath, QString()); break;
        case PadOutcome::BlankImage: agent.setProp(kKisSignPath, BlankSignImagePath()); break;
        }
        break;
    }
    const journal::RoadOutcome sent = journal::SendKis(t.ticket, agent, TraceOf(in));
    EndSignPhase(d);
    if (sent.ok) {
        TakeAnswer(d, ReadKisApproval(KisAnswerOf(agent), in.inst2));
        return kCardApproved;
    }
    Refused();
    // The texts are read from the agent, not from the result record, so clearing that record just
    // before loses nothing.
    platform::MsgBox(KisRefusalText(agent.prop(kKisReplyCode), agent.prop(kKisMessage1), agent.prop(kKisMessage2)),
                     platform::vbCritical, kAgainTitle);
    // The road's message is shown in both cases; only the code differs. In doubt makes
    // RequestCardApproval keep the note, refused makes it drop it.
    return sent.went == journal::Went::NoAnswer ? NoAnswer() : kCardRefused;
}

// Differs from the other roads in two ways: a sent request can still be refused by its reply code,
// and an unreadable reply may name an approval that has to be taken back.
int KiccExchange(frmCardChk& d, const CardRequestTarget& t)
{
    const Inputs in = InputsOf(d);
    CommonStart(d);
    const QString request = t.cancel ? KiccCancelRequest(in.amount, in.inst2, t.approvalNo, t.approvalDate)
                                     : KiccApprovalRequest(in.amount, in.inst2);
    // The agent takes the signature itself; the prompt only tells the customer.
    const SignWay way = SignWayFor(kVanKicc, in.sign);
    if (way == SignWay::Component)
        ShowSignPrompt(d);
    else if (way == SignWay::Skipped)
        PanListRec.PclSss2 = 0;
    // One wait serves all four of the agent's time-outs.
    const int w = VanReplyWaitMs();
    const journal::RoadOutcome sent = journal::SendKicc(t.ticket, request, KiccTimeouts{w, w, w, w}, TraceOf(in));
    EndSignPhase(d);
    // Tested before sent.ok, because neither the approved nor the refused path below may handle a
    // request whose answer is unknown.
    if (sent.went == journal::Went::NoAnswer) {
        // An answer that came but cannot be read may still name its approval: taken back at once.
        if (sent.errorNumber == kErrVanReplyUnreadable && !t.cancel && !KiccReply.RS09.trimmed().isEmpty()) {
            // Applies to approvals only: an unreadable answer to a cancellation must not set off
            // another cancellation. Without a number in RS09 there is nothing to name to the
            // network, and the plain in-doubt path below is taken.
            Refused();
            KiccReplyInDoubt(in, t);
            return kCardInDoubt;
        }
        // A failed exchange shows as a failed request, its advice as the journal's note has it;
        // the requester then says it is in doubt.
        if (sent.errorNumber != kErrVanReplyUnreadable)
            ShowCardRequestError(d, PosError(sent.errorNumber, sent.errorText, PosError::Device),
                                 t.cancel ? QStringLiteral("승인취소실패") : QStringLiteral("승인실패"), NoAnswerAdvice(t));
        return NoAnswer();
    }
    const bool ok = sent.ok;
    bool approved = ok;
    if (ok) {
        TakeAnswer(d, ReadKiccApproval(KiccReply, in.cardBox));
        // The exchange worked but the network may have said no: any code but 0000 is a refusal.
        // Its text moves to MSG, where the shared refusal box below looks, and Refused then clears
        // the record TakeAnswer filled.
        if (KiccReply.RS04 != u"0000") {
            KiccReply.MSG = KiccReply.RS16;
            approved = false;
        }
        // Replaces the slip messages TakeAnswer has just set, so it has to stay after that call.
        SlipMessage1 = KiccReply.RS17.trimmed();
        SlipMessage2.clear();
    }
    if (approved) {
        TakeFocusBack(d);
        return kCardApproved;
    }
    Refused();
    d.ShowVanMsgBox(kAgainTitle, KiccRefusalText(KiccReply.MSG));
    return kCardRefused;
}

// The request is built in fields on the control. The signature way picks the mode for field 9: 1
// without a signature, 2 when the control takes it, 4 when an image is sent along.
int VcatExchange(frmCardChk& d, const CardRequestTarget& t)
{
    const Inputs in = InputsOf(d);
    CommonStart(d);
    SmtVcat& vcat = *d.AxSmtSndRcvVCAT1;
    // A lambda because the fields may have to be filled twice: AskWorkingKey uses the same
    // control.
    const auto prepare = [&] {
        d.VcatRequestKind = QString::fromUtf16(t.cancel ? kVcatCancelKind : kVcatApprovalKind);
        vcat.ClearRequest();
        SetVcatFields(vcat, t.cancel ? VcatCancelFields(in.amount, in.inst2, t.approvalNo, t.approvalDate)
                                     : VcatApprovalFields(in.amount, in.inst2));
    };
    prepare();
    QString mode = QStringLiteral("1");
    QString image;
    const SignWay way = SignWayFor(kVanSmartro, in.sign);
    if (way == SignWay::PadCapture || way == SignWay::BlankImage
        || (way == SignWay::Skipped && in.sign.vanDan != 0)) {
        // Emptied so that the check after AskWorkingKey sees only what this request received. A
        // key left from an earlier exchange would otherwise pass it.
        d.VcatWorkingKey.clear();
        d.VcatKeyIndex.clear();
    }
    switch (way) {
    case SignWay::NotWanted:
        break;
    case SignWay::Component:
        ShowSignPrompt(d);
        vcat.visible = true;
        mode = QStringLiteral("2");
        break;
    case SignWay::Skipped:
        PanListRec.PclSss2 = 0;
        break;
    case SignWay::BlankImage:
        mode = QStringLiteral("4");
        image = BlankSignImagePath();
        break;
    case SignWay::PadCapture:
        journal::AskWorkingKey(journal::Inquiry(), vcat, d.VcatRequestKind, d.VcatWorkingKey, d.VcatKeyIndex);
        if (d.VcatWorkingKey.isEmpty() || d.VcatKeyIndex.isEmpty()) {
            Refused();
            platform::MsgBox(QStringLiteral("* 승인을 다시 하세요 (워킹키&인덱스받기오류) !"), platform::vbInformation,
                             QStringLiteral("워킹키오류"));
            // Nothing has gone to the network for the approval yet, so this is a plain refusal,
            // and RequestCardApproval drops the note.
            return kCardRefused;
        }
        // The working-key request used the control: the approval's fields go in again.
        prepare();
        switch (PadCapture(d, in)) {
        case PadOutcome::Signed: mode = QStringLiteral("4"); image = SignImagePath(); break;
        // Mode stays 1 and image stays empty, so the approval goes out without a signature.
        case PadOutcome::NoSignature: break;
        case PadOutcome::BlankImage: mode = QStringLiteral("4"); image = BlankSignImagePath(); break;
        }
        break;
    }
    // Set after the switch because prepare clears the request: a mode written earlier would be
    // lost in the pad way.
    vcat.SetField(9, mode);
    // Only mode 4 carries an image. If it cannot be added, the exchange stops before SendVcat, and
    // the cashier can simply try again.
    if (mode == u"4" && !VcatImageSignature(vcat, d.VcatWorkingKey, d.VcatKeyIndex, image)) {
        Refused();
        platform::MsgBox(QStringLiteral("* 승인을 다시 하세요 (사인암호화오류) !"), platform::vbInformation,
                         QStringLiteral("사인오류"));
        return kCardRefused;
    }
    const journal::RoadOutcome sent = journal::SendVcat(t.ticket, vcat, d.VcatResultCode, VanReplyWaitMs(), TraceOf(in));
    EndSignPhase(d);
    if (sent.ok) {
        TakeAnswer(d, ReadVcatApproval(d.VcatReplyFields, in.inst2));
        return kCardApproved;
    }
    Refused();
    platform::MsgBox(VcatRefusalText(d.VcatResultCode, d.VcatReplyFields[VcatReplyFieldsRec::ScreenMessage]),
                     platform::vbCritical, kAgainTitle);
    return sent.went == journal::Went::NoAnswer ? NoAnswer() : kCardRefused;
}

int NiceExchange(frmCardChk& d, const CardRequestTarget& t)
{
    const Inputs in = InputsOf(d);
    CommonStart(d);
    // This road's request also carries the VAT and the tax-free amount, read from the sale's
    // record, so PanChitRec has to be filled before the exchange.
    const QString request = t.cancel ? NiceCancelRequest(in.amount, PanChitRec.PctBuga, PanChitRec.PctNtx, in.inst2,
                                                         t.approvalNo, t.approvalDate)
                                     : NiceApprovalRequest(in.amount, PanChitRec.PctBuga, PanChitRec.PctNtx, in.inst2);
    const SignWay way = SignWayFor(kVanNice, in.sign);
    if (way == SignWay::Component)
        ShowSignPrompt(d);
    else if (way == SignWay::Skipped)
        PanListRec.PclSss2 = 0;
    const journal::RoadOutcome sent = journal::SendNice(t.ticket, *d.NiceVcat1, request, TraceOf(in));
    // The signature phase ends here as on the other roads, so the customer display's prompt goes.
    EndSignPhase(d);
    // Both are needed: the exchange went through and the network's own code is 0000. A delivered
    // reply with another code ends as a refusal, not as in doubt.
    if (sent.ok && NiceReplyFields[3] == u"0000") {
        TakeAnswer(d, ReadNiceApproval(NiceReplyFields, in.cardBox));
        return kCardApproved;
    }
    Refused();
    platform::MsgBox(NiceRefusalText(NiceReplyFields[3], NiceReplyFields[17]), platform::vbCritical, kAgainTitle);
    return sent.went == journal::Went::NoAnswer ? NoAnswer() : kCardRefused;
}

int CardExchange(frmCardChk& d, const CardRequestTarget& target)
{
    switch (VanKind()) {
    case kVanKis: return KisExchange(d, target);
    case kVanKicc: return KiccExchange(d, target);
    case kVanSmartro: return VcatExchange(d, target);
    case kVanNice: return NiceExchange(d, target);
    // No road fits, so nothing is sent and no box is shown. RequestCardApproval treats it like a
    // refusal: the note is dropped and the dialog opened again.
    default: return kCardNoVerdict;
    }
}

// Locks the dialog against keys and clicks while the exchange waits, and empties slip messages and
// log record so nothing of an earlier request reaches this one. Each return that keeps the dialog
// open has to go through EndCardRequest.
void BeginCardRequest(frmCardChk& d)
{
    d.raise();
    d.setKeyPreview(false);
    DisableControls(&d);
    platform::PaintWhileWaiting();
    SlipMessage1.clear();
    SlipMessage2.clear();
    ClearCardLogRec();
}

void EndCardRequest(frmCardChk& d, QWidget* focus)
{
    // Qt stacks override cursors, so each setOverrideCursor needs exactly one restore.
    QApplication::restoreOverrideCursor();
    // Comes before setFocus, since Qt ignores a focus request on a disabled widget.
    EnableControls(&d);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    d.setKeyPreview(true);
}

bool CardBoxAccepted(const QString& cardBox)
{
    // The length is taken with blanks included, so the caller decides whether they count.
    // RequestCardApproval trims first: 15 digits and a trailing blank measure 15 there and are
    // refused, but would pass as 16 untrimmed.
    if (!cardBox.trimmed().isEmpty() && LenAnsi(cardBox) >= 16)
        return true;
    platform::MsgBox(QStringLiteral("* 카드번호가 잘못되었습니다 !"), platform::vbInformation, QStringLiteral("확인요망"));
    return false;
}

bool KisAmountAccepted(const QString& amountBox)
{
    // The limit belongs to the KIS road; on the others any amount passes here.
    if (VanKind() != kVanKis || KisAmountFits(CardAmountText(amountBox)))
        return true;
    platform::MsgBox(QString::fromUtf16(kKisAmountTooLargeText), platform::vbInformation,
                     QString::fromUtf16(kKisAmountTooLargeTitle));
    return false;
}

// May be called at any stage, so SignPadState moves to 2 only if a prompt was up. The reference
// from the log goes into the box, tying what the cashier sees to the logged failure.
void ShowCardRequestError(frmCardChk& d, const std::exception& e, const QString& title, const QString& said)
{
    d.fraSign->hide();
    if (SignPadState == 1)
        SignPadState = 2;
    const QString ref = NoteFailure(QStringLiteral("CardRequest ") + title, e);
    platform::MsgBox(NumberedFailureText(FailureNumber(e), said, ref), platform::vbCritical, title);
}

// Checks come first, then the doubt question, then the note, then the exchange. The early returns
// before the ticket leave no note behind and need only EndCardRequest.
void RequestCardApproval(frmCardChk& d)
{
    int result = kCardNoVerdict;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        BeginCardRequest(d);
        // The approval checks the card number without its blanks.
        if (!CardBoxAccepted(d.txtiCard->text().trimmed()))
            return EndCardRequest(d, d.txtiCard);
        if (!KisAmountAccepted(d.txtiGum->text()))
            return EndCardRequest(d, d.txtiHalbu);
        // Asked before the new request is noted, so a cashier who does not confirm leaves nothing
        // new in the journal.
        if (!RequestsInDoubtSettled(0))
            return EndCardRequest(d);
        // Commas are stripped before the conversion: 12,000 in the box is noted as 12000, the same
        // reading the approved amount gets below.
        const std::optional<journal::Ticket> ticket =
            NoteApprovalRequest(0, CurNz(StripChar(d.txtiGum->text(), u",")), journal::RoadId::CardApproval);
        // Without a note the request must not leave, as a stop during the exchange would leave no
        // trace of a possible approval.
        if (!ticket)
            return EndCardRequest(d);
        CardRequestTarget target;
        target.ticket = *ticket;
        result = CardExchange(d, target);
    } catch (const std::exception& e) {
        // Raised before the request left: nothing was sent.
        EndApprovalRequest();
        ShowCardRequestError(d, e, QStringLiteral("승인실패"),
                             QStringLiteral("카드 승인을 받지 못했습니다. 카드 단말기와 연결을 확인하고 다시 승인하십시오."));
        ClearAfterFailure();
        return EndCardRequest(d);
    }
    if (result == kCardApproved) {
        CardApproved = 1;
        // Has to be set before HoldCardApproval, which takes its amount from this record;
        // TakeAnswer kept the old value.
        CardApprovalResult.ApprovedAmount = CurNz(StripChar(d.txtiGum->text(), u","));
        // The network has charged the card: held until the sale is stored or this is cancelled.
        HoldCardApproval();
        // Must follow HoldCardApproval: the held approval has taken the note over by now, whereas
        // the other way round the note would be dropped while the card is already charged.
        EndApprovalRequest();
        TraceSimulatedApproval(kTraceCard);
        // Restored here because this path closes the dialog and skips EndCardRequest.
        QApplication::restoreOverrideCursor();
        d.Unload();
        return;
    }
    // Refused and no verdict both drop the note; only in doubt keeps it, so that the next card
    // request for this sale asks first.
    if (result == kCardInDoubt)
        KeepApprovalInDoubt();
    else
        EndApprovalRequest();
    ClearAfterFailure();
    EndCardRequest(d);
}

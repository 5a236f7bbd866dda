/*
 * Runs one cheque inquiry on the network VanKind names and reduces each network's answer to a
 * ChequeOutcome. For SMARTRO, ConnectChequeVcat has to be called beforehand with the same control
 * and state, because its event handlers fill in the result code and message that Vcat reads. The
 * other roads read their answer from the agent or from shared reply records.
 */
#include "payment/cheque_check.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "journal/journal_roads.h"
#include "platform/event_gate.h"
#include "van/card_components.h"
#include "van/van_reply.h"
#include "van/van_steps.h"


using namespace van;

namespace {

// Counts as sent but not passed; a message of nullopt leaves the dialog's label alone.
ChequeOutcome Failed(std::optional<QString> message, ChequeOutcome::Box box = ChequeOutcome::Box::Critical)
{
    return {true, false, std::move(message), box};
}

ChequeOutcome Kis(const ChequeInput& in, KisPosAgent& agent)
{
    const bool ok = journal::InquireChequeKis(journal::Inquiry(), agent, in).ok;
    // Read after the inquiry and before the result is judged, since both a pass and a failure show
    // this text.
    const QString message = agent.prop(kKisMessage1).trimmed() + QStringLiteral(" / ") + agent.prop(kKisMessage2).trimmed();
    return ok ? ChequeOutcome{true, true, message} : Failed(message);
}

ChequeOutcome Kicc(const ChequeInput& in)
{
    bool ok = false;
    try {
        ok = journal::InquireChequeKicc(journal::Inquiry(), in).ok;
    } catch (const PosError& e) {
        // A reply that cannot be read says nothing of the cheque; an inquiry has nothing to cancel.
        if (e.number() != kErrVanReplyUnreadable)
            throw;
        return Failed(QString::fromUtf16(kChequeReplyUnreadable));
    }
    // Two levels of failure: an exchange that did not succeed shows the agent's MSG, while a
    // completed one with an RS04 other than 0000 leaves the label's text.
    if (!ok)
        return Failed(KiccReply.MSG, ChequeOutcome::Box::VanMsgBox);
    if (KiccReply.RS04 != u"0000")
        return Failed(std::nullopt, ChequeOutcome::Box::VanMsgBox);
    // The agent's window may have taken the screen: the window system's events run before it goes
    // on; the cashier's keys wait for the step's end.
    platform::PaintWhileWaiting();
    return {true, true, QStringLiteral("조회응답성공")};
}

ChequeOutcome Vcat(const ChequeInput& in, SmtVcat& vcat, ChequeVcatState& state)
{
    state.RequestKind = QString::fromUtf16(kVcatChequeKind);
    const bool ok = journal::InquireChequeVcat(journal::Inquiry(), vcat, in, state.ResultCode, kChequeVcatWaitMs).ok;
    const QString message = state.ScreenMessage.trimmed();
    if (ok)
        return {true, true, message};
    // With message M and code 12 the text is "M / ErrCode [ 12 ] - " followed by the error text
    // for 12.
    return Failed(message + QStringLiteral(" / ErrCode [ ") + state.ResultCode + QStringLiteral(" ] - ")
                  + VanErrorText(state.ResultCode));
}

ChequeOutcome Nice(const ChequeInput& in)
{
    const auto nice = MakeNiceVcat();
    // A library that did not complete leaves the reply fields of the last exchange alone.
    const NiceReplyFieldsRec before = NiceReplyFields;
    if (!journal::InquireChequeNice(journal::Inquiry(), *nice, in).ok) {
        NiceReplyFields = before;
        return Failed(QString::fromUtf16(kChequeFailedTitle));
    }
    const QString text = NiceReplyFields[5].trimmed();
    // A completed exchange can still carry a refusal: only 0000 in field 3 passes.
    if (NiceReplyFields[3] != u"0000")
        return Failed(text + QStringLiteral(" / ErrCode [ ") + NiceReplyFields[3] + QStringLiteral(" ]"));
    return {true, true, text};
}

} // namespace

// The handlers keep a reference to state, so it must outlive the connections, which end when the
// control or context is destroyed.
void ConnectChequeVcat(SmtVcat& vcat, ChequeVcatState& state, QObject* context)
{
    SmtVcat* control = &vcat;
    QObject::connect(control, &SmtVcat::OnReply, context, [control, &state] {
        const QString code = control->ReplyField(17);
        state.ScreenMessage = control->ReplyField(18);
        state.ResultCode = StrNz(code);
    });
    QObject::connect(control, &SmtVcat::OnError, context, [control, &state] {
        state.ResultCode = QString::number(control->ErrorNumber());
    });
}

ChequeOutcome RunChequeCheck(const ChequeInput& in, ChequeControls& c)
{
    const int16_t kind = VanKind();
    // A new network must be added here as well as to the switch below, whose default sends
    // whatever passes this test to Nice.
    if (kind != kVanKis && kind != kVanKicc && kind != kVanSmartro && kind != kVanNice)
        return {};
    if (c.kis)
        c.kis->visible = false;
    if (c.vcat)
        c.vcat->visible = false;
    // The null checks above cover hiding only. KIS needs c.kis set, and SMARTRO needs both c.vcat
    // and c.vcatState; the other two use none of the controls.
    switch (kind) {
    case kVanKis: return Kis(in, *c.kis);
    case kVanKicc: return Kicc(in);
    case kVanSmartro: return Vcat(in, *c.vcat, *c.vcatState);
    default: return Nice(in);
    }
}

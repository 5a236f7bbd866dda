/*
 * Carries values between the card dialogs and the KIS agent, the SMARTRO control and the sign pad.
 * A KIS request runs KisPrepare, then KisSetApproval, and KisAnswerOf copies the answer out after
 * sending. The SMARTRO helpers fill request fields and read what the reply and error events bring.
 * Nothing is kept here between calls; the state lives in the objects the caller passes in.
 */
#include "van/card_components.h"

#include "core/event_wait.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "core/values.h"

namespace van {

void KisPrepare(KisPosAgent& agent, const QString& tranCode)
{
    agent.Reset();
    agent.setProp(kKisServerIp, PosSettings.gsSetServerIp);
    agent.setProp(kKisServerPort, PosSettings.gsSetServerPort);
    agent.setProp(kKisTranCode, tranCode);
}

void KisSetApproval(KisPosAgent& agent, const KisApprovalValues& values)
{
    agent.setProp(kKisTranCode, values.tranCode);
    agent.setProp(kKisInstalments, values.instalments);
    agent.setProp(kKisAmount, values.amount8);
    if (values.cancel) {
        agent.setProp(kKisCancelDate, values.cancelDate6);
        agent.setProp(kKisCancelNo, values.cancelNo8);
    }
}

KisAnswer KisAnswerOf(const KisPosAgent& a)
{
    KisAnswer k;
    k.replyCode = a.prop(kKisReplyCode);
    k.status = a.propNumber(kKisStatus);
    k.cardNo = a.prop(kKisCardNo);
    k.approvalNo = a.prop(kKisApprovalNo);
    k.approvalDate = a.prop(kKisApprovalDate);
    k.acquirerCode = a.prop(kKisAcquirerCode);
    k.acquirerName = a.prop(kKisAcquirerName);
    k.issuerName = a.prop(kKisIssuerName);
    k.merchantNo = a.prop(kKisMerchantNo);
    k.message1 = a.prop(kKisMessage1);
    k.message2 = a.prop(kKisMessage2);
    return k;
}

QString ReadVcatReply(SmtVcat& vcat, const QString& requestKind, VcatReplyFieldsRec& reply)
{
    // Only the fields listed for this request kind are written; the others keep what `reply` held
    // before.
    for (int n : VcatReplyFieldsRead(requestKind))
        reply[n] = vcat.ReplyField(int16_t(n));
    return StrNz(reply[VcatReplyFieldsRec::ReplyCode]);
}

QString VcatErrorCode(SmtVcat& vcat)
{
    return QString::number(vcat.ErrorNumber());
}

void SetVcatFields(SmtVcat& vcat, const VcatFields& fields)
{
    for (const auto& [index, value] : fields)
        vcat.SetField(index, value);
}

bool VcatImageSignature(SmtVcat& vcat, const QString& workingKey, const QString& keyIndex, const QString& imagePath)
{
    QString a;
    QString b;
    // A result of 0 or less returns before any request field is changed.
    if (vcat.EncryptImage(workingKey, keyIndex, imagePath, a, b) <= 0)
        return false;
    // The two outputs go in crosswise: the second to 68, the first to 69.
    vcat.SetField(68, b);
    vcat.SetField(69, a);
    return true;
}

void KisPadCapture(KisSignPad& pad, int16_t portNo, const std::function<void()>& prompt, const QString& cardText,
                   const QString& infoText, int16_t& signWaitState, int waitMs)
{
    pad.OpenPort(portNo);
    pad.SetBaud(57600);
    // Calling an empty std::function throws, so a dialog without a prompt is let through here.
    if (prompt)
        prompt();
    pad.visible = true;
    // Cleared before the pad starts, so an event raised inside the call is not lost.
    signWaitState = 0;
    pad.Start(cardText, infoText);
    // The lambda holds a reference, so it sees a pad event change the caller's variable during the
    // wait. A timeout becomes 2, so the caller need not handle a leftover 0.
    if (!WaitOnEvents([&signWaitState] { return signWaitState != 0; }, waitMs))
        signWaitState = 2;
}

} // namespace van

#pragma once
// What the card dialogs do with the networks' components besides sending: the KIS agent's
// request and answer properties, the SMARTRO control's reply and error events and its image
// signature, the trace a request asks for, and the POS's own sign pad capture with its bounded
// wait. The dialogs (approval, cancellation, cheque, cash receipt) share them; the journal sends.
#include "van/card_requests.h"
#include "van/van_components.h"
#include "van/van_steps.h"
#include "van/vcat_reply.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace van {

// Daily-log code of a trace row written after the call that could not be stored; the request's
// own verdict stands.
inline constexpr int16_t kLogCodeTraceUnsaved = 521;

// Traces are written for card approvals and cancellations (kinds 0-2) and cash receipts (10-12);
// the cheque check writes none.
struct RoadTrace {
    bool on = true;
    VanTraceBase base = kTraceCard;
    QString amount;   // the request's amount, traced as 8 digits
    static RoadTrace None() { return {false, kTraceCard, QString()}; }
};

// KIS, before the request's own properties: method 33, then the server address, port and
// transaction code.
void KisPrepare(KisPosAgent& agent, const QString& tranCode);

// KIS: the approval's own properties (after KisPrepare; a cancellation's also 8 and 9), and the
// answer as read back.
void KisSetApproval(KisPosAgent& agent, const KisApprovalValues& values);
KisAnswer KisAnswerOf(const KisPosAgent& agent);

// SMARTRO reply event: reads the fields of `requestKind` (VcatReplyFieldsRead) into `reply` and
// returns the wait code, the trimmed reply code.
QString ReadVcatReply(SmtVcat& vcat, const QString& requestKind, VcatReplyFieldsRec& reply);
// SMARTRO error event: the control's error number as the wait code ("-3").
QString VcatErrorCode(SmtVcat& vcat);
// Sets the request fields in order (method 3 each).
void SetVcatFields(SmtVcat& vcat, const VcatFields& fields);
// SMARTRO image signature: method 6 with the working key, index and image path; on success the
// encrypted image goes into request fields 68 (B) and 69 (A). False when the encryption failed.
bool VcatImageSignature(SmtVcat& vcat, const QString& workingKey, const QString& keyIndex, const QString& imagePath);

// The POS's own pad (KisvanMS3): opens its port at 57600 baud, lets the dialog show its prompt
// (`prompt`), hands the pad the two texts and runs events until the dialog's pad events move
// `signWaitState` from 0 (1 signed and saved, 2 pad error). A customer who does not sign within
// `waitMs` ends as a pad error does: state 2.
void KisPadCapture(KisSignPad& pad, int16_t portNo, const std::function<void()>& prompt, const QString& cardText,
                   const QString& infoText, int16_t& signWaitState, int waitMs);

} // namespace van

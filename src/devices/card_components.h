#pragma once
// What the card dialogs do with the networks' components besides sending: the KIS agent's
// approval properties and answer, the SMARTRO control's reply and error events and its
// working-key request, and the POS's own sign pad capture with its bounded wait. The dialogs
// (approval, cancellation, cheque, cash receipt) share them.
#include "devices/van_components.h"
#include "van/card_requests.h"
#include "van/vcat_reply.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace van {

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
// The working-key request ("5201", method 1): on a completed exchange the key is bytes 43-58 of
// reply field 25 and the index bytes 59-60, trimmed; otherwise both are emptied. No trace, no
// sequence.
void RequestWorkingKey(SmtVcat& vcat, QString& requestKind, QString& workingKey, QString& keyIndex);

// The POS's own pad (KisvanMS3): opens its port at 57600 baud, lets the dialog show its prompt
// (`prompt`), hands the pad the two texts and runs events until the dialog's pad events move
// `signWaitState` from 0 (1 signed and saved, 2 pad error). A customer who does not sign within
// `waitMs` ends as a pad error does: state 2.
void KisPadCapture(KisSignPad& pad, int16_t portNo, const std::function<void()>& prompt, const QString& cardText,
                   const QString& infoText, int16_t& signWaitState, int waitMs);

} // namespace van

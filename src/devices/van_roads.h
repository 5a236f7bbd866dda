#pragma once
// How a request travels on each network's road and how its answer comes back, with the CardLog
// trace around the call. The dialogs build the requests and read the answers; these steps do the
// sending in between. Every wait has a bound; a wait that runs out ends through the road's own
// failure path.
#include "devices/kicc_client.h"
#include "devices/van_components.h"
#include "van/van_steps.h"

#include <QString>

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

// Each road sets *sent (when given) once its request may have left the terminal: an error raised
// before that sent nothing. Only the journal (src/journal/) calls the roads.

// KIS. Prepare: method 33, then the server address, port and transaction code; the dialog then
// sets the request's own properties. Execute: trace, method 34, trace, verdict (reply code "0000"
// and status 0), which it returns.
void KisPrepare(KisPosAgent& agent, const QString& tranCode);
bool KisExecute(KisPosAgent& agent, const RoadTrace& trace, bool* sent = nullptr);

// KICC: trace, the exchange with the local agent, trace, then ParseVanReply of the reply into
// KiccReply; the verdict (SUC "00") is returned. A failed exchange (refused, broken off, timed out)
// throws after the first trace row; an unreadable reply (kErrVanReplyUnreadable) throws after the
// failed verdict's row.
bool KiccRoad(const QString& request, const KiccTimeouts& timeouts, const RoadTrace& trace, bool* sent = nullptr);

// SMARTRO: trace, the wait code emptied, method 5, events run until the wait code is set by the
// dialog's reply or error handler, trace, verdict (wait code "00"). A terminal silent for
// `waitMs` ends the wait as its own time-out error does: the wait code becomes "-9".
inline constexpr auto kVcatTimedOutCode = u"-9";
bool VcatRoad(SmtVcat& vcat, QString& resultCode, int waitMs, const RoadTrace& trace, bool* sent = nullptr);

// SMARTRO image signature: method 6 with the working key, index and image path; on success the
// encrypted image goes into request fields 68 (B) and 69 (A). False when the encryption failed.
bool VcatImageSignature(SmtVcat& vcat, const QString& workingKey, const QString& keyIndex, const QString& imagePath);

// NICE: trace, NICEVCAT with the request in code page 949 and a 1025-byte area, trace. Result 1:
// "_Ok", the whole area read back from code page 949 and split at FS into NiceReplyFields (up to
// `count` separators). Any other result: "_Err", field 3 "-1" and field 17 "알수없는오류(통신,전문)!".
// Returns whether the library completed (result 1).
inline constexpr auto kNiceUnknownError = u"알수없는오류(통신,전문)!";
bool NiceRoad(NiceVcat& nice, const QString& request, const RoadTrace& trace, int16_t count = 17, bool* sent = nullptr);

} // namespace van

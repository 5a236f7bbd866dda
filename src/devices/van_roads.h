#pragma once
// How a request travels on each network's road and how its answer comes back, with the CardLog
// trace around the call. The dialogs build the requests and read the answers; these steps do the
// sending in between. Every wait has a bound; a wait that runs out ends through the road's own
// failure path. Only the journal's target links them.
#include "devices/kicc_client.h"
#include "van/card_components.h"
#include "van/van_components.h"
#include "van/van_steps.h"

#include <QString>

namespace van {

// Each road sets *sent (when given) once its request may have left the terminal: an error raised
// before that sent nothing.

// KIS (after KisPrepare and the request's own properties): trace, method 34, trace, verdict
// (reply code "0000" and status 0), which it returns.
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

// The working-key request ("5201", method 1): on a completed exchange the key is bytes 43-58 of
// reply field 25 and the index bytes 59-60, trimmed; otherwise both are emptied. No trace, no
// sequence.
void RequestWorkingKey(SmtVcat& vcat, QString& requestKind, QString& workingKey, QString& keyIndex);

// NICE: trace, NICEVCAT with the request in code page 949 and a 1025-byte area, trace. Result 1:
// "_Ok", the whole area read back from code page 949 and split at FS into NiceReplyFields (up to
// `count` separators). Any other result: "_Err", field 3 "-1" and field 17 "알수없는오류(통신,전문)!".
// Returns whether the library completed (result 1).
inline constexpr auto kNiceUnknownError = u"알수없는오류(통신,전문)!";
bool NiceRoad(NiceVcat& nice, const QString& request, const RoadTrace& trace, int16_t count = 17, bool* sent = nullptr);

// The components' members that send, run only by the steps above.
void RunKisExchange(KisPosAgent& agent);
int16_t RunVcatExchange(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds);
void RunVcatSend(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds);
int32_t RunNiceCall(NiceVcat& nice, const QByteArray& request, NiceVcat::Buffer& buffer);

} // namespace van

/*
 * Carries one payment request over each network's component and reports whether it was approved or
 * completed. The traced roads share one order: request row, sent flag, the call, returned row,
 * verdict row. An error in the request row stops the road before anything is sent, while an error
 * in a later row is only logged, because the network has already acted. Server address and port
 * come from the global settings, and the NICE road leaves its answer in the global reply fields.
 */
#include "devices/van_roads.h"

#include "core/cp949.h"
#include "core/daily_log.h"
#include "core/pos_error.h"
#include "core/event_wait.h"
#include "core/settings.h"
#include "core/text_width.h"
#include "van/van_reply.h"

#include <functional>

namespace van {
namespace {

// Not wrapped in AfterCall: an exception here reaches the caller while the sent flag is still
// untouched.
void Request(const QString& tag, const RoadTrace& t)
{
    if (t.on)
        TraceRequest(tag, t.amount, t.base);
}

// Once the network has answered, what it did stands: a trace row that cannot be written is
// bookkeeping lost, not a failed request. It goes to the daily log.
void AfterCall(const QString& row, const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& e) {
        // A PosError is logged with its own description, any other exception with its what() text.
        const auto* pe = dynamic_cast<const PosError*>(&e);
        WriteLog(kLogCodeTraceUnsaved,
                 QStringLiteral("CardLog ") + row + QStringLiteral(": ") + (pe ? pe->description() : QString::fromLocal8Bit(e.what())));
    }
}

void Returned(const QString& tag, const RoadTrace& t)
{
    if (t.on)
        AfterCall(tag + QStringLiteral("_OutRet"), [&] { TraceReturned(tag, t.base); });
}

void Verdict(const QString& tag, bool ok, const RoadTrace& t)
{
    if (!t.on)
        return;
    AfterCall(tag + (ok ? QStringLiteral("_OutRet_Ok") : QStringLiteral("_OutRet_Err")),
              [&] { TraceVerdict(tag, ok, t.base); });
}

// From here on the request may reach the network.
void Leaving(bool* sent)
{
    // The flag is only ever raised here, so the caller must start it at false.
    if (sent)
        *sent = true;
}

int32_t PortNumber()
{
    // toInt gives 0 for an empty or non-numeric setting.
    return PosSettings.gsSetServerPort.trimmed().toInt();
}

} // namespace

void RunKisExchange(KisPosAgent& agent)
{
    agent.Execute();
}

int16_t RunVcatExchange(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds)
{
    return vcat.Exchange(serverIp, port, seconds);
}

// Returns no result: the answer shows up later in the result code that VcatRoad waits for.
void RunVcatSend(SmtVcat& vcat, const QString& serverIp, int32_t port, int32_t seconds)
{
    vcat.Send(serverIp, port, seconds);
}

int32_t RunNiceCall(NiceVcat& nice, const QByteArray& request, NiceVcat::Buffer& buffer)
{
    return nice.NICEVCAT(request, buffer);
}

bool KisExecute(KisPosAgent& agent, const RoadTrace& trace, bool* sent)
{
    const QString tag = QString::fromUtf16(kTagKis);
    Request(tag, trace);
    Leaving(sent);
    RunKisExchange(agent);
    Returned(tag, trace);
    // Both must hold: a "0000" reply code with a non-zero status counts as failed.
    const bool ok = agent.prop(kKisReplyCode) == u"0000" && agent.propNumber(kKisStatus) == 0;
    Verdict(tag, ok, trace);
    return ok;
}

bool KiccRoad(const QString& request, const KiccTimeouts& timeouts, const RoadTrace& trace, bool* sent)
{
    const QString tag = QString::fromUtf16(kTagKicc);
    Request(tag, trace);
    Leaving(sent);
    // If this throws, the flag stays raised, since the request may already have arrived, and no
    // returned or verdict row is written.
    const QString reply = KiccExchange(PosSettings.gsSetServerIp, PosSettings.gsSetServerPort, request, timeouts);
    Returned(tag, trace);
    bool ok = false;
    try {
        ok = ParseVanReply(reply) == u"00";
    } catch (const PosError&) {
        Verdict(tag, false, trace);
        // Rethrown so that the caller can tell an unreadable answer from a refusal.
        throw;
    }
    Verdict(tag, ok, trace);
    return ok;
}

bool VcatRoad(SmtVcat& vcat, QString& resultCode, int waitMs, const RoadTrace& trace, bool* sent)
{
    const QString tag = QString::fromUtf16(kTagSmartro);
    Request(tag, trace);
    // Must be emptied before the send: the wait below ends at the first non-empty code, so one
    // left from an earlier request would pass for this answer.
    resultCode.clear();
    Leaving(sent);
    RunVcatSend(vcat, PosSettings.gsSetServerIp, PortNumber(), 30);
    // The lambda watches the caller's own string, which a handler fills while events run. On a
    // time-out the code set here is not "00", so the verdict below is a failure.
    if (!WaitOnEvents([&resultCode] { return !resultCode.isEmpty(); }, waitMs))
        resultCode = QString::fromUtf16(kVcatTimedOutCode);
    Returned(tag, trace);
    const bool ok = resultCode == u"00";
    Verdict(tag, ok, trace);
    return ok;
}

void RequestWorkingKey(SmtVcat& vcat, QString& requestKind, QString& workingKey, QString& keyIndex)
{
    requestKind = QString::fromUtf16(kVcatWorkingKeyKind);
    vcat.ClearRequest();
    vcat.SetField(1, requestKind);
    // Emptied before the exchange, so the early return cannot leave a key from an earlier request.
    workingKey.clear();
    keyIndex.clear();
    if (RunVcatExchange(vcat, PosSettings.gsSetServerIp, PortNumber(), 30) != 1)
        return;
    const QString field25 = vcat.ReplyField(VcatReplyFieldsRec::Filler1);
    // Positions count bytes from 1: 43 + 16 = 59, where the index begins.
    workingKey = MidByte(field25, 43, 16).trimmed();
    keyIndex = MidByte(field25, 59, 2).trimmed();
}

bool NiceRoad(NiceVcat& nice, const QString& request, const RoadTrace& trace, int16_t count, bool* sent)
{
    const QString tag = QString::fromUtf16(kTagNice);
    Request(tag, trace);
    // Zeroed because the whole area is read back afterwards, including what the library did not
    // write.
    NiceVcat::Buffer buffer{};
    Leaving(sent);
    const int32_t result = RunNiceCall(nice, ToCp949(request), buffer);
    Returned(tag, trace);
    const bool ok = result == 1;
    Verdict(tag, ok, trace);
    if (ok) {
        // The explicit size takes in the full area instead of stopping at the first zero byte.
        SplitVanFields(FromCp949(QByteArray(buffer.data(), NiceVcat::kBufferSize)), kNiceFieldSeparator, count);
    } else {
        // Only these two fields are set on failure; the others are not touched here.
        NiceReplyFields[3] = QStringLiteral("-1");
        NiceReplyFields[17] = QString::fromUtf16(kNiceUnknownError);
    }
    return ok;
}

} // namespace van

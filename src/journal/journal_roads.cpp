/*
 * Sends money requests to the card networks only against a ticket tied to a note this process
 * wrote or read, and sorts what comes back into answered, no answer or not sent. NoteKnown records
 * the notes in a map; RequestTicket and CancelTicket look them up there and hand out tickets. Each
 * Send call checks its ticket, announces the road and makes the exchange. An error from before the
 * request left is rethrown, a later one becomes a no-answer outcome. Inquiries need no ticket and
 * announce no road.
 */
#include "journal/journal_roads.h"

#include "core/pos_error.h"
#include "customer/onemoa_wire.h"
#include "devices/kicc_client.h"
#include "devices/van_roads.h"
#include "journal/journal_notes.h"
#include "journal/journal_road_hook.h"
#include "journal/journal_tickets.h"

#include <algorithm>
#include <map>
#include <utility>

namespace journal {
namespace {

[[noreturn]] void NoTicket()
{
    throw PosError(kErrNoTicket, QStringLiteral("요청이 포스에 기록되지 않아 보내지 않았습니다."), PosError::Device);
}

// The notes this process wrote or read, by date and number: their kind (0 card, 10 cash
// receipt), whether written as a request about to be asked, and whether that request has its
// ticket.
struct KnownNote {
    int kind = 0;
    bool request = false;
    bool ticketed = false;
};
// Kept in memory only: after a restart a note must come through NoteKnown again before a ticket
// can be had for it.
std::map<std::pair<QString, int32_t>, KnownNote>& Known()
{
    static std::map<std::pair<QString, int32_t>, KnownNote> notes;
    return notes;
}

constexpr int kNoteRequested = 4;

// The note kind a road's requests are noted under.
int KindOf(RoadId road)
{
    switch (road) {
    case RoadId::CardApproval:
    case RoadId::CardCancelReturn:
    case RoadId::CardCancelCollection:
    case RoadId::CardCancelRelease: return 0;
    case RoadId::ReceiptIssueSale:
    case RoadId::ReceiptIssueAlone:
    case RoadId::ReceiptCancelAlone:
    case RoadId::ReceiptCancelReturn:
    case RoadId::ReceiptCancelRelease: return 10;
    // The membership roads have no note kind here. CancelTicket refuses a negative kind, and Asks
    // already keeps these roads out of RequestTicket.
    default: return -1;
    }
}

// Splits the roads between the two ticket makers: RequestTicket takes only these, CancelTicket
// refuses them.
bool Asks(RoadId road)
{
    return road == RoadId::CardApproval || road == RoadId::ReceiptIssueSale || road == RoadId::ReceiptIssueAlone;
}

} // namespace

namespace inner {

void NoteKnown(const QString& date, int32_t seq, int kind, int state)
{
    // Replaces an entry already there. A note written as 4 and later read (-1) loses its request
    // mark, so RequestTicket refuses it from then on while CancelTicket still accepts it.
    Known()[{date, seq}] = KnownNote{kind, state == kNoteRequested, false};
}

} // namespace inner

Ticket RequestTicket(RoadId road, const OpenApprovalRow& noted)
{
    const auto it = Known().find({noted.Date, noted.Seq});
    // The end() test has to stand before the uses of it->second. A second call for the same note
    // finds ticketed set and gets an empty ticket, so one note cannot cover two requests.
    if (!Asks(road) || it == Known().end() || !it->second.request || it->second.ticketed || it->second.kind != KindOf(road))
        return Ticket();
    it->second.ticketed = true;
    return Ticket(road, noted.Date, noted.Seq);
}

Ticket CancelTicket(RoadId road, const QString& noteDate, int32_t noteSeq)
{
    const auto it = Known().find({noteDate, noteSeq});
    // Neither request nor ticketed is looked at: a cancellation may be tried again under the same
    // note, each time with a new ticket.
    if (Asks(road) || KindOf(road) < 0 || it == Known().end() || it->second.kind != KindOf(road))
        return Ticket();
    return Ticket(road, noteDate, noteSeq);
}

Went KisWent(const QString& replyCode)
{
    // The agent fills the reply code, four digits, from the network's answer: without one, or with
    // one that is no code (a torn reply), nothing was read, and the network may have done it.
    const QString c = replyCode.trimmed();
    // The size is tested as well because all_of is true of an empty string. "0000" is a code; "",
    // "12" and "00A0" are not.
    const bool code = c.size() == 4 && std::all_of(c.begin(), c.end(), [](QChar d) { return d >= u'0' && d <= u'9'; });
    return code ? Went::Answered : Went::NoAnswer;
}

Went VcatWent(const QString& waitCode)
{
    // Traced: "" gives NoAnswer, "00" Answered, "-30" NotSent and "-31" NoAnswer, since the codes
    // below are compared whole and not by their beginning.
    const QString c = waitCode.trimmed();
    if (!c.startsWith(u'-'))
        return c.isEmpty() ? Went::NoAnswer : Went::Answered;
    // The control's own errors: these stop it before the request reaches the network.
    static const char16_t* const kBeforeSending[] = {u"-3", u"-30", u"-40", u"-94", u"-95", u"-96"};
    for (const char16_t* k : kBeforeSending)
        if (c == QStringView(k))
            return Went::NotSent;
    // A time-out, a broken or unreadable reply, a failed send midway: the network may have done it.
    return Went::NoAnswer;
}

Went NiceWent(int32_t result)
{
    // The library completes an exchange it could read (the network's verdict is then in the reply);
    // any other result leaves the answer unknown.
    return result == 1 ? Went::Answered : Went::NoAnswer;
}

Went KiccWent(long errorNumber)
{
    // Without a connection nothing reached the agent.
    return errorNumber == van::kErrKiccCannotConnect ? Went::NotSent : Went::NoAnswer;
}

namespace {

// Each Send call runs this before its try block, so a missing ticket, or a hook that throws, stops
// the request before the road is called.
void Require(const Ticket& t)
{
    if (!t.valid())
        NoTicket();
    RoadTaken(t.road());
}

RoadOutcome NoAnswer(const PosError& e)
{
    RoadOutcome r;
    r.went = Went::NoAnswer;
    r.errorNumber = e.number();
    r.errorText = e.description();
    return r;
}

RoadOutcome Answered(bool ok)
{
    RoadOutcome r;
    r.went = Went::Answered;
    r.ok = ok;
    return r;
}

} // namespace

RoadOutcome SendKis(const Ticket& t, van::KisPosAgent& agent, const van::RoadTrace& trace)
{
    Require(t);
    // Passed to the road call, which reports through it that the request left. It decides below
    // whether an error means not sent or no answer.
    bool sent = false;
    bool ok = false;
    try {
        ok = van::KisExecute(agent, trace, &sent);
    } catch (const PosError& e) {
        if (!sent)
            throw;
        return NoAnswer(e);
    }
    if (ok)
        return Answered(true);
    // A false return alone does not prove a refusal: the reply code tells a refusal from a missing
    // or torn answer. No error was raised in that case, so errorNumber stays 0.
    if (KisWent(agent.prop(van::kKisReplyCode)) == Went::NoAnswer) {
        RoadOutcome r;
        r.went = Went::NoAnswer;
        return r;
    }
    return Answered(false);
}

RoadOutcome SendKicc(const Ticket& t, const QString& request, const van::KiccTimeouts& timeouts,
                     const van::RoadTrace& trace)
{
    Require(t);
    bool sent = false;
    try {
        return Answered(van::KiccRoad(request, timeouts, trace, &sent));
    } catch (const PosError& e) {
        // A failed connection counts as not sent even when sent is set, so the caller gets the
        // error itself.
        if (!sent || KiccWent(e.number()) == Went::NotSent)
            throw;
        return NoAnswer(e);
    }
}

RoadOutcome SendVcat(const Ticket& t, van::SmtVcat& vcat, QString& resultCode, int waitMs, const van::RoadTrace& trace)
{
    Require(t);
    bool sent = false;
    bool ok = false;
    try {
        ok = van::VcatRoad(vcat, resultCode, waitMs, trace, &sent);
    } catch (const PosError& e) {
        if (!sent)
            throw;
        return NoAnswer(e);
    }
    RoadOutcome r;
    // The wait code matters only when the road failed. NotSent can come back here as an outcome,
    // without an exception, so a caller has to look at went as well as catch errors.
    r.went = ok ? Went::Answered : VcatWent(resultCode);
    r.ok = ok;
    if (r.went == Went::NoAnswer)
        r.errorText = resultCode;
    return r;
}

RoadOutcome SendNice(const Ticket& t, van::NiceVcat& nice, const QString& request, const van::RoadTrace& trace,
                     int16_t count)
{
    Require(t);
    bool sent = false;
    bool ok = false;
    try {
        ok = van::NiceRoad(nice, request, trace, count, &sent);
    } catch (const PosError& e) {
        if (!sent)
            throw;
        return NoAnswer(e);
    }
    RoadOutcome r;
    // A false result is never read as a refusal: an exchange that did not complete leaves open
    // whether the network acted on it.
    r.went = ok ? Went::Answered : Went::NoAnswer;
    r.ok = ok;
    return r;
}

// The Inquiry argument only marks the call as one that moves nothing. The cheque inquiries have no
// sent flag and no catch, so went is Answered whenever they return, and ok alone tells the result.
RoadOutcome InquireChequeKis(const Inquiry&, van::KisPosAgent& agent, const ChequeInput& in)
{
    van::KisPrepare(agent, QString::fromUtf16(kKisChequeTranCode));
    const KisChequeValues v = KisChequeRequest(in);
    agent.setProp(van::kKisChequeNo, v.chequeNo);
    agent.setProp(van::kKisChequeDate, v.issueDate);
    agent.setProp(van::kKisChequeKind, v.kindCode);
    agent.setProp(van::kKisAmount, v.amount);
    agent.setProp(van::kKisAccountNo, v.accountNo);
    return Answered(van::KisExecute(agent, van::RoadTrace::None()));
}

RoadOutcome InquireChequeKicc(const Inquiry&, const ChequeInput& in)
{
    return Answered(van::KiccRoad(KiccChequeRequest(in), van::KiccTimeouts::Requested(), van::RoadTrace::None()));
}

RoadOutcome InquireChequeVcat(const Inquiry&, van::SmtVcat& vcat, const ChequeInput& in, QString& resultCode, int waitMs)
{
    // Comes before the loop, which sets only the fields VcatChequeFields returns.
    vcat.ClearRequest();
    for (const auto& [index, value] : VcatChequeFields(in))
        vcat.SetField(index, value);
    return Answered(van::VcatRoad(vcat, resultCode, waitMs, van::RoadTrace::None()));
}

RoadOutcome InquireChequeNice(const Inquiry&, van::NiceVcat& nice, const ChequeInput& in)
{
    return Answered(van::NiceRoad(nice, NiceChequeRequest(in), van::RoadTrace::None(), 5));
}

void AskWorkingKey(const Inquiry&, van::SmtVcat& vcat, QString& requestKind, QString& workingKey, QString& keyIndex)
{
    van::RequestWorkingKey(vcat, requestKind, workingKey, keyIndex);
}

bool AskMember(const Inquiry&, const QString& personNum, const QString& clientCode, const QStringList& keys,
               QHash<QString, QString>& values, int timeoutMs, int* rowsRead)
{
    return OneMoaRequest(PersonFindAddress(personNum, clientCode), keys, values, timeoutMs, rowsRead);
}

} // namespace journal

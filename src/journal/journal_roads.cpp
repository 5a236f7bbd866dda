#include "journal/journal_roads.h"

#include "core/pos_error.h"
#include "devices/kicc_client.h"
#include "journal/journal_road_hook.h"

#include <algorithm>

namespace journal {

Ticket Ticket::Noted(RoadId road, const QString& noteDate, int32_t noteSeq)
{
    Ticket t;
    t.road_ = road;
    t.date_ = noteDate;
    t.seq_ = noteSeq;
    return t;
}

Ticket Ticket::Inquiry()
{
    Ticket t;
    t.inquiry_ = true;
    return t;
}

Went KisWent(const QString& replyCode)
{
    // The agent fills the reply code, four digits, from the network's answer: without one, or with
    // one that is no code (a torn reply), nothing was read, and the network may have done it.
    const QString c = replyCode.trimmed();
    const bool code = c.size() == 4 && std::all_of(c.begin(), c.end(), [](QChar d) { return d >= u'0' && d <= u'9'; });
    return code ? Went::Answered : Went::NoAnswer;
}

Went VcatWent(const QString& waitCode)
{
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

void Require(const Ticket& t)
{
    if (!t.valid())
        throw PosError(kErrNoTicket, QStringLiteral("요청이 포스에 기록되지 않아 보내지 않았습니다."), PosError::Device);
    if (!t.inquiry())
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
    if (t.inquiry())
        return Answered(van::KisExecute(agent, trace));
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
    if (t.inquiry())
        return Answered(van::KiccRoad(request, timeouts, trace));
    bool sent = false;
    try {
        return Answered(van::KiccRoad(request, timeouts, trace, &sent));
    } catch (const PosError& e) {
        if (!sent || KiccWent(e.number()) == Went::NotSent)
            throw;
        return NoAnswer(e);
    }
}

RoadOutcome SendVcat(const Ticket& t, van::SmtVcat& vcat, QString& resultCode, int waitMs, const van::RoadTrace& trace)
{
    Require(t);
    if (t.inquiry())
        return Answered(van::VcatRoad(vcat, resultCode, waitMs, trace));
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
    if (t.inquiry())
        return Answered(van::NiceRoad(nice, request, trace, count));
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
    r.went = ok ? Went::Answered : Went::NoAnswer;
    r.ok = ok;
    return r;
}

} // namespace journal

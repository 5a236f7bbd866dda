#pragma once
// The only way out of the terminal for a request that moves money or points. A request goes with
// the ticket of its note, written on the terminal before the request leaves (journal_notes.h); a
// request without one never goes. What comes back is read as one of three: answered (the road's
// verdict stands: given or refused), no answer (a time-out, a late or unreadable answer, a link
// broken off after the request left: it may have been done, so it is never taken as refused), or
// not sent (nothing left the terminal: it is as good as refused). The cheque inquiry moves
// nothing and goes with an inquiry's ticket, without a note.
#include "devices/van_roads.h"
#include "journal/journal_registry.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace journal {

// A request noted on the terminal (its note's key), on one of the journal's roads.
class Ticket {
public:
    Ticket() = default;
    static Ticket Noted(RoadId road, const QString& noteDate, int32_t noteSeq);
    // An inquiry that moves nothing (the cheque check): nothing to note.
    static Ticket Inquiry();
    bool valid() const { return inquiry_ || (!date_.isEmpty() && seq_ != 0); }
    bool inquiry() const { return inquiry_; }
    RoadId road() const { return road_; }
    const QString& noteDate() const { return date_; }
    int32_t noteSeq() const { return seq_; }

private:
    RoadId road_ = RoadId::None;
    QString date_;
    int32_t seq_ = 0;
    bool inquiry_ = false;
};

enum class Went { Answered, NoAnswer, NotSent };

struct RoadOutcome {
    Went went = Went::NotSent;
    bool ok = false;         // answered, and the road's own verdict is yes
    long errorNumber = 0;    // no answer: the error that ended the wait (0 for a silent time-out)
    QString errorText;
};

// How each road's answer is read: a KIS reply code (empty: the agent returned without one), a
// SMARTRO wait code (the control's own negative numbers tell whether the request left), a NICE
// library result, a KICC error number.
Went KisWent(const QString& replyCode);
Went VcatWent(const QString& waitCode);
Went NiceWent(int32_t result);
Went KiccWent(long errorNumber);

// Each road's call through the journal. A ticket that is not valid raises PosError and sends
// nothing. An error raised before the request left reaches the caller (not sent); one raised
// after it is read as no answer. An inquiry's errors all reach the caller, as the road raised them.
RoadOutcome SendKis(const Ticket& t, van::KisPosAgent& agent, const van::RoadTrace& trace);
RoadOutcome SendKicc(const Ticket& t, const QString& request, const van::KiccTimeouts& timeouts,
                     const van::RoadTrace& trace);
RoadOutcome SendVcat(const Ticket& t, van::SmtVcat& vcat, QString& resultCode, int waitMs, const van::RoadTrace& trace);
RoadOutcome SendNice(const Ticket& t, van::NiceVcat& nice, const QString& request, const van::RoadTrace& trace,
                     int16_t count = 17);

// Error number of a request refused for want of its note.
constexpr long kErrNoTicket = 9700;

} // namespace journal

#pragma once
// The only way out of the terminal for a request that moves money or points. A request goes with
// the ticket of its note, written on the terminal before the request leaves (journal_notes.h); a
// request without one never goes. What comes back is read as one of three: answered (the road's
// verdict stands: given or refused), no answer (a time-out, a late or unreadable answer, a link
// broken off after the request left: it may have been done, so it is never taken as refused), or
// not sent (nothing left the terminal: it is as good as refused). An inquiry (the cheque check,
// SMARTRO's working key, a member's look-up) moves nothing: it goes without a note, and builds its
// own request. The roads themselves are in a library only this target links.
#include "devices/kicc_timeouts.h"
#include "journal/journal_registry.h"
#include "van/card_components.h"
#include "van/cheque_requests.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct OpenApprovalRow;

namespace journal {

class Ticket;
// The ticket of a request the journal has just noted (NoteApprovalRequest, its note as returned), on
// a road that asks (CardApproval, ReceiptIssueSale, ReceiptIssueAlone) and of the note's kind; one
// ticket a note. Anything else gets a ticket that opens no road: its send raises PosError
// (kErrNoTicket) and sends nothing.
Ticket RequestTicket(RoadId road, const OpenApprovalRow& noted);
// The ticket of a cancellation under a note this process has written or read (its date and number),
// on a road that cancels, of the note's kind. Anything else gets a ticket that opens no road.
Ticket CancelTicket(RoadId road, const QString& noteDate, int32_t noteSeq);

// A request noted on the terminal (its note's key), on one of the journal's roads. Only the two
// routines above make one; a default ticket opens no road.
class Ticket {
public:
    Ticket() = default;
    bool valid() const { return !date_.isEmpty() && seq_ != 0; }
    RoadId road() const { return road_; }
    const QString& noteDate() const { return date_; }
    int32_t noteSeq() const { return seq_; }

private:
    Ticket(RoadId road, const QString& noteDate, int32_t noteSeq) : road_(road), date_(noteDate), seq_(noteSeq) {}
    friend Ticket RequestTicket(RoadId road, const OpenApprovalRow& noted);
    friend Ticket CancelTicket(RoadId road, const QString& noteDate, int32_t noteSeq);

    RoadId road_ = RoadId::None;
    QString date_;
    int32_t seq_ = 0;
};

// An inquiry that moves nothing: taken only by the inquiries below, each of which builds its own
// request, so that no inquiry can carry a request that moves money or points.
struct Inquiry {
    explicit Inquiry() = default;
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
// after it is read as no answer.
RoadOutcome SendKis(const Ticket& t, van::KisPosAgent& agent, const van::RoadTrace& trace);
RoadOutcome SendKicc(const Ticket& t, const QString& request, const van::KiccTimeouts& timeouts,
                     const van::RoadTrace& trace);
RoadOutcome SendVcat(const Ticket& t, van::SmtVcat& vcat, QString& resultCode, int waitMs, const van::RoadTrace& trace);
RoadOutcome SendNice(const Ticket& t, van::NiceVcat& nice, const QString& request, const van::RoadTrace& trace,
                     int16_t count = 17);

// The cheque check on the terminal's network, its request built here from the dialog's boxes
// (without a trace or a sequence number). Every error reaches the caller, as the road raised it.
RoadOutcome InquireChequeKis(const Inquiry& q, van::KisPosAgent& agent, const ChequeInput& in);
RoadOutcome InquireChequeKicc(const Inquiry& q, const ChequeInput& in);
RoadOutcome InquireChequeVcat(const Inquiry& q, van::SmtVcat& vcat, const ChequeInput& in, QString& resultCode, int waitMs);
RoadOutcome InquireChequeNice(const Inquiry& q, van::NiceVcat& nice, const ChequeInput& in);
// SMARTRO's working key (the request "5201"): the key and its index, both emptied when the
// exchange did not complete.
void AskWorkingKey(const Inquiry& q, van::SmtVcat& vcat, QString& requestKind, QString& workingKey, QString& keyIndex);
// The membership service's look-up of a member by number (proc_pos_personfind): its reply rows'
// keys into values, as OneMoaRequest reads them; false on a transport failure.
bool AskMember(const Inquiry& q, const QString& personNum, const QString& clientCode, const QStringList& keys,
               QHash<QString, QString>& values, int timeoutMs = -1, int* rowsRead = nullptr);

// Error number of a request refused for want of its note.
constexpr long kErrNoTicket = 9700;

} // namespace journal

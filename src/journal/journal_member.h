#pragma once
// The membership service's requests that move points: a member's sale reported (the sale and each
// of its service goods), a repaid slip's reversal, a member registered. Each request is noted on the
// terminal before it goes (a CardOpen row of its own kind, the request as it is sent in CopText) and
// sent from its note. A report is noted before its sale's commit and carried by the sale
// (NetCarry): it goes once the sale is stored, is dropped unsent when the sale was not, and waits
// while the sale is in doubt. A request the service never received (the service down, the
// connection refused) goes again at the next sale or start; one that left and got no answer is
// never sent again (the service has no key to drop a double): the cashier is told to check it.
// A registration is not sent twice for one person without the cashier's yes: one that may have
// registered its person (given, or gone unanswered) is kept on main too (MemberReg), where every
// terminal and a restored or new file finds it.
#include "journal/journal_registry.h"
#include "slips/net_carry.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace journal {

// The daily log's code of the journal's membership requests (their notes' own failures).
inline constexpr int16_t kLogCodeMemberJournal = 518;

// CopGbn of a membership note.
inline constexpr int kMemberReportKind = 20;
inline constexpr int kMemberReversalKind = 21;
inline constexpr int kMemberRegistrationKind = 22;

// A membership note moves through the membership states of journal::NoteState (note_book.h).

// One request as it is sent, and its step as the report's day log names it.
struct MemberRequest {
    QString Step;
    QString Address;
};

// What a report's notes log under (its slip's date, time and number; the reversal the earlier
// slip's number and the time one second before), and the amount the cashier is told of.
struct MemberLogKey {
    QString Date;
    QString Time;
    int32_t ChtNo = 0;
};

// Notes the requests, in order, in one transaction of the terminal's, before the sale's commit:
// the keys the sale carries. key: what the request is for (a registration's person). Errors reach
// the caller.
std::vector<NoteKey> NoteMemberRequests(RoadId road, const std::vector<MemberRequest>& requests, const MemberLogKey& log,
                                        const QString& key = QString());
// The sale was not stored: its notes are dropped unsent. Errors are only logged (the start drops them).
void DropMemberNotes(const std::vector<NoteKey>& notes);
// The sale was stored under chtNo (0: keep the number noted): its notes are due.
void MemberNotesDue(const std::vector<NoteKey>& notes, int32_t chtNo);

// What became of the notes sent.
struct MemberSent {
    int Given = 0;
    int Refused = 0;
    int NotSent = 0;   // the service not reached: still due
    int Unknown = 0;   // no answer: not sent again
    bool allGiven() const { return Refused == 0 && NotSent == 0 && Unknown == 0; }
};
// Sends the due notes among notes, in order, each logged in the report's day log.
MemberSent SendMemberNotes(const std::vector<NoteKey>& notes);
// Sends every due report and reversal but those in except, oldest first; the first the service
// does not receive stops the rest (they wait for the next try). Errors are only logged.
MemberSent SendDueMemberNotes(const std::vector<NoteKey>& except = {});

// At the start: each note whose sale is now known stored becomes due, one whose sale was not
// stored is dropped (a sale in doubt, or one taken online while main is away, waits); a request
// whose answer a stop left unread is to be told. Then what is due goes. Returns the number to tell.
// Errors reach the caller.
int SettleMemberNotes();
// Tells the cashier of the requests whose answer never came, once each; the number told.
int TellUnknownMemberRequests();

// The registration of the person with this key (the telephone number as typed) was noted before
// and not refused by the service.
bool MemberRegistrationNoted(const QString& personKey);
// Main's record holds a registration of the person that may have registered him, from any terminal
// or file; nullopt when main cannot be asked now (offline). Errors reach the caller.
std::optional<bool> MemberRegistrationOnMain(const QString& personKey);
// Notes the registration and sends it. Errors of the note reach the caller (nothing is sent).
struct MemberRegistered {
    bool Answered = false;
    bool NoAnswer = false;   // sent and never answered: the service may have registered the person
    QString ResultCode;
    QString ReturnMsg;
    NoteKey Note;
    bool OnMain = false;     // given or unanswered, and main's record of it written (with the mark)
};
// Given or unanswered, the registration goes on main's record at once, and where the service gave
// it so does the mark of the customer with customerKey (0: none), in the same transaction. The note
// owes them until then: the start writes what a failure or a stop left owed.
MemberRegistered SendMemberRegistration(const QString& address, const QString& personKey, int32_t customerKey = 0);
// The window has told the cashier of a request without an answer: its note is marked told (the
// start then says nothing more of it). Errors are only logged (the start tells it again).
void MemberRequestTold(const NoteKey& note);

} // namespace journal

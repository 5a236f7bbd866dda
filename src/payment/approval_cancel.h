#pragma once
// No card charged without a stored sale. An approval the network gives on the tender window is
// held (PendingApprovals) until its sale is stored; every road out of the tender window without a
// stored sale cancels it with the network at once, with the road's own cancellation request. A
// cancellation that fails keeps the approval in the terminal's CardOpen table, offered again at
// the next card step and from the card log window until a cancellation closes it.
#include "journal/journal_notes.h"
#include "journal/journal_roads.h"
#include "journal/journal_cancels.h"

#include <optional>

struct CashReceiptInput;

// A request about to go to the network for a sale on the tender window (kind 0 card, 10 cash
// receipt) is noted on the terminal first: a terminal stopped before the answer is read knows an
// approval may have been given. The approval held next takes the note over; EndApprovalRequest
// drops a note no approval took (the request refused, or failed before it left). A note that
// cannot be written is logged and shown, and nothing is sent (no ticket).
std::optional<journal::Ticket> NoteApprovalRequest(int16_t kind, Currency amount, journal::RoadId road);
void EndApprovalRequest();
// The request went and no answer came (a time-out, a reply that cannot be read): the network may
// have approved. Its note stays; the cashier is told its amount, network and time, once, and the
// next request of the same kind for this sale asks first (RequestsInDoubtSettled).
void KeepApprovalInDoubt();
// A new sale on the tender window (or a collection) starts with no request in doubt of its own.
void ForgetRequestsInDoubt();
// Before a request of this kind: one of this sale's went without an answer. The cashier is asked
// whether the network did not approve it; false (nothing to send) unless the answer is yes.
bool RequestsInDoubtSettled(int16_t kind);

// At a start, the requests a stop left without their answer: the cashier is told the amount and
// time of each and to ask the network whether it approved (and cancel it if so); each is told once.
// The receipts' cancellations owed by stored returns are asked again. Returns how many.
int TellAskedApprovals();

// Holds the card approval CardApprovalResult carries (amount, approval, masked card) for the sale
// on the tender window, with the road and whether the simulator gave it.
void HoldCardApproval();
// Holds a cash receipt issued for the sale on the tender window.
void HoldCashReceiptApproval(const CashReceiptInput& in, const QString& approvalNo, const QString& approvalDate);

// After an approval on a road the simulators answer: the CardLog line kSimulatedApprovalLine (of
// the outcome's kind under `traceBase`, 0 card or 10 cash receipt). A row that cannot be written
// goes to the daily log; the approval stands.
void TraceSimulatedApproval(int16_t traceBase);

// Asks the network to cancel the approval on its own road; true when the network confirmed it.
// A refusal shows the network's message; an error (the road down) goes to the daily log and
// gives false. The card result and the sale records are left as they were.
bool CancelAtNetwork(const PendingApprovalRec& a);
// The same, telling a refusal from an answer that could not be read (the network may have
// cancelled: such an approval is never asked to be cancelled again).
enum class NetworkCancel { Given, Refused, Unread };
NetworkCancel AskNetworkToCancel(const PendingApprovalRec& a);

// A window is closing: each approval it took (held from position `from` on) and its slip did not
// store is cancelled at once, or, when that fails, kept open. The cashier is told which, with
// amount and number. Approvals held before the window opened are not its own and stay held.
void SettlePendingApproval(std::size_t from = 0);

// The open approvals kept so far: when there are any, the cashier is asked whether to cancel
// them now, and each the network cancels is closed. Returns how many stay open. A database
// failure is shown and logged; nothing else reaches the caller.
int OfferOpenApprovals();
// One open approval cancelled at the network as the offer does it (noted as asked first; given,
// closed; refused, open again; unreadable, left asked and told), the cashier told of the outcome.
// Gone: the note is no longer open (another window took it).
enum class OpenCancel { Cancelled, Left, Gone };
OpenCancel CancelOpenApproval(const OpenApprovalRow& r);

// A request the network answered with a reply that cannot be read: it may have approved. The
// approval the reply's readable keys name is cancelled at once with the road's cancellation, or
// kept open when that fails; without an approval number the cashier is told to ask the network.
void SettleApprovalInDoubt(const PendingApprovalRec& a);

// A return's cancellation (the card's or the receipt's) against its note, before it is asked: one
// given before (its reversal then not stored) is taken as it is and never asked again (`given`);
// one asked before a stop whose answer was never read is the cashier's to tell (given: Yes; else
// asked again); a new one is noted before it is asked (`note`). A note that cannot be written
// refuses the request (shown). The given one is held for the reversal.
enum class ReturnCancelNote { Ask, Given, Refused };
ReturnCancelNote NoteReturnCancel(const PendingApprovalRec& a, std::optional<NotedCancel>& given,
                                  std::optional<OpenApprovalRow>& note);
// The answer: a given cancellation is held for its reversal with its own approval, a refused
// one's note goes. An answer that cannot be read leaves the note asked: the network may have
// cancelled, and the next return puts it before the cashier rather than cancel twice. A note that
// cannot be written is logged and stays asked.
enum class ReturnCancelAnswer { Given, Refused, Unread };
void EndReturnCancel(const std::optional<OpenApprovalRow>& note, ReturnCancelAnswer answer, const QString& cancelNo,
                     const QString& cancelDate);

// The network refused a return's receipt cancellation: the cashier may give the money back all the
// same, the return then stored with the receipt not cancelled and the cancellation owed (held for
// the reversal, which carries its note; asked again at each start until given, TellAskedApprovals).
// True when he chose so and the note is held; otherwise the caller drops the note as refused.
bool OweReturnCancel(const std::optional<OpenApprovalRow>& note);

// A cancellation went and no answer came: the network may have cancelled. Its note stays asked;
// the cashier is told, and the next try puts it before the cashier rather than cancel twice.
void TellCancelInDoubt(const PendingApprovalRec& a);

// Daily-log code of the cancellations and kept approvals.
inline constexpr int16_t kLogCodeApprovalCancel = 522;

#pragma once
// The cash receipt request without its dialog: the typed values read, the amount's kind checked,
// the supply and VAT split, the request sent on the terminal's network with its three trace rows
// (kinds 10 to 12, the positive amount; the card sequence is not advanced), the answer read, and
// an approval completed (record, receipt values, slip, audit). Refusals and field errors are shown
// here with their own messages; a run-time error (a component or library that is not there, a
// failed trace write) reaches the caller. A KICC reply that cannot be read after the request went
// out may hide an issued receipt: it is cancelled at once (or kept open) and the cashier told.
#include "journal/journal_roads.h"
#include "van/cash_receipt_requests.h"
#include "van/van_components.h"

#include <QString>

class PosError;

#include <map>
#include <optional>
#include <memory>

// One dialog's network components, made on first use, and the SMARTRO control's answer as its
// reply and error events leave it.
class CashReceiptRoads {
public:
    CashReceiptRoads();
    ~CashReceiptRoads();

    van::KisPosAgent& kis();
    van::SmtVcat& smartro();
    van::NiceVcat& nice();
    // Each path first hides the three controls that can show themselves.
    void hideControls();

    // SMARTRO: the message code of the exchange under way, the wait code the events set (reply
    // code, or the control's error number) and the reply fields, kept between exchanges.
    QString vcatRequestKind;
    QString vcatResultCode;
    std::map<int, QString> vcatReplyFields;
    // The longest the SMARTRO send waits for an event: the control's own 30 s and a margin.
    int vcatWaitMs = 40000;

private:
    void readVcatReply();
    void logVcatError();

    std::unique_ptr<van::KisPosAgent> kis_;
    std::unique_ptr<van::SmtVcat> vcat_;
    std::unique_ptr<van::NiceVcat> nice_;
};

// The dialog's fields at request time.
struct CashReceiptTyped {
    QString idText;           // txtiCard
    QString amountText;       // txtiGum, with its commas
    QString cancelNo;         // txtiNo
    QString cancelDate;       // txtiDate
    int16_t business = 0;     // chkSaup
    int16_t cancelReason = 1;
    bool signButtonShown = false;
};

// -1 no road for the network, 0 approved, 9999 refused or not sent.
constexpr int kCashReceiptNoRoad = -1;
constexpr int kCashReceiptApproved = 0;
constexpr int kCashReceiptRefused = 9999;
// A return's receipt cancellation refused, the cashier going on without it (OweReturnCancel).
constexpr int kCashReceiptOwed = 9998;

struct CashReceiptRequestResult {
    int result = kCashReceiptNoRoad;
    CashReceiptInput input;    // as sent (amount made positive)
    CashReceiptReply reply;
};

// Sends a prepared request on the terminal's network with its trace rows, through the journal with
// the ticket of its note; refusals are shown. No value when nothing was sent (no road, or a field
// the road refuses); an answer that never came or cannot be read is `unread`.
std::optional<CashReceiptReply> SendCashReceipt(const CashReceiptInput& in, CashReceiptRoads& roads,
                                                const journal::Ticket& ticket);

// A failed request shown under title: "오류번호:<n>", what could not be done and the reference
// of the daily log's line.
void ShowCashReceiptError(const PosError& e, const QString& title);

// On approval PanMoneyRec holds the approval, PctSss5 is 1 and CompleteCashReceipt has run.
CashReceiptRequestResult RequestCashReceipt(const CashReceiptTyped& typed, CashReceiptRoads& roads);

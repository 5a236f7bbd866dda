#pragma once
// The cheque check on the terminal's network (giSetVan): the request built from the dialog's
// boxes, sent on the network's road without a trace or a sequence number, and the answer read
// into what the dialog shows. Component failures (a missing component, a failed or timed-out
// HTTP exchange) reach the caller as PosError.
#include "van/cheque_requests.h"

#include <QObject>
#include <QString>
#include <optional>

namespace van { class KisPosAgent; class SmtVcat; }

// The dialog's SMARTRO state: the request under way, the wait code the control's events set,
// and the reply's screen message (field 18), which stays until the next reply.
struct ChequeVcatState {
    QString RequestKind;
    QString ResultCode;
    QString ScreenMessage;
};
// The dialog's handlers of the control's reply and error events.
void ConnectChequeVcat(van::SmtVcat& vcat, ChequeVcatState& state, QObject* context);

// The dialog's components (made by the dialog; the unavailable ones raise on use).
struct ChequeControls {
    van::KisPosAgent* kis = nullptr;
    van::SmtVcat* vcat = nullptr;
    ChequeVcatState* vcatState = nullptr;
};

struct ChequeOutcome {
    bool sent = false;               // false: no road for the network, nothing sent, nothing shown
    bool passed = false;
    std::optional<QString> message;  // the new text of lblMsg2; none: it keeps its text
    // A failed check's box: the network message box (KICC) or a plain critical box.
    enum class Box { None, Critical, VanMsgBox } box = Box::None;
};

inline constexpr auto kChequeFailedText = u"* 수표조회가 정상처리 되지 않았습니다 !";
inline constexpr auto kChequeFailedTitle = u"수표조회실패";
// A reply that came but cannot be read: the cheque counts as unchecked.
inline constexpr auto kChequeReplyUnreadable = u"수표조회 응답을 읽을 수 없습니다. 다시 조회하십시오.";
// The longest the SMARTRO terminal may stay silent (its own time-out is 30 seconds).
inline constexpr int kChequeVcatWaitMs = 40000;

ChequeOutcome RunChequeCheck(const ChequeInput& in, ChequeControls& controls);

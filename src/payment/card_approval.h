#pragma once
// The card approval request of frmCardChk: its frame (the card number check, the result handed
// back or cleared, the error box) and the exchange of each network, which prepares the request,
// takes or skips the signature, sends it on the network's road and reads the answer into
// CardApprovalResult. The cancellation window (frmDisCard, built on frmCardChk) sends its
// cancellations through the same exchanges.
#include "journal/journal_roads.h"

#include <QString>
#include <cstdint>
#include <exception>

class frmCardChk;
class QWidget;

// Result codes of an exchange: approved, refused (its message shown); -1 no exchange ran. A
// request whose answer never came or could not be read may have been done: in doubt (never taken
// as refused; its note stays).
constexpr int kCardApproved = 0;
constexpr int kCardRefused = 9999;
constexpr int kCardNoVerdict = -1;
constexpr int kCardInDoubt = 9998;

void RequestCardApproval(frmCardChk& d);

// What an exchange asks the network for: an approval, or the cancellation of the approval of
// `approvalNo` and `approvalDate` (as the dialog's boxes hold them).
// The request goes with the ticket of its note (the journal's): without one nothing is sent.
struct CardRequestTarget {
    bool cancel = false;
    QString approvalNo;
    QString approvalDate;
    journal::Ticket ticket;
};

// The exchange of the terminal's network, ending with kCardApproved, kCardRefused or
// kCardInDoubt (no answer, or one that could not be read); a network without a road sends
// nothing and gives kCardNoVerdict. Errors of the components and of the trace raised before the
// request left reach the caller.
int CardExchange(frmCardChk& d, const CardRequestTarget& target);
int KisExchange(frmCardChk& d, const CardRequestTarget& target);
int KiccExchange(frmCardChk& d, const CardRequestTarget& target);
int VcatExchange(frmCardChk& d, const CardRequestTarget& target);
int NiceExchange(frmCardChk& d, const CardRequestTarget& target);

// The frame's pieces the cancellation shares.
// Starts a run: the dialog raised, its keys and controls off, the slip lines and the card-log
// record cleared.
void BeginCardRequest(frmCardChk& d);
// Back to idle after a check or a failure: the pointer, the controls and the keys back on, the
// focus to `focus` when given.
void EndCardRequest(frmCardChk& d, QWidget* focus = nullptr);
// The card box check of both requests; false (its message shown) when the box is blank or holds
// fewer than 16 bytes.
bool CardBoxAccepted(const QString& cardBox);
// The KIS amount limit; false (its message shown) for an amount the KIS field cannot carry.
bool KisAmountAccepted(const QString& amountBox);
// A request that raised: the signature prompt gone, then "오류번호:<n>\r\n오류내용:<said> (참조 <ref>)"
// under `title`, the request's own text in the daily log under the reference. The caller brings
// the dialog back to idle.
void ShowCardRequestError(frmCardChk& d, const std::exception& e, const QString& title, const QString& said);

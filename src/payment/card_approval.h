#pragma once
// The card approval request of frmCardChk: its frame (the card number check, the result handed
// back or cleared, the error box) and the exchange of each network, which prepares the request,
// takes or skips the signature, sends it on the network's road and reads the answer into
// CardApprovalResult.
#include <cstdint>

class frmCardChk;

// Result codes of an exchange: approved, refused (its message shown); -1 no exchange ran.
constexpr int kCardApproved = 0;
constexpr int kCardRefused = 9999;
constexpr int kCardNoVerdict = -1;

void RequestCardApproval(frmCardChk& d);

// The exchanges, each ending with kCardApproved or kCardRefused. Errors of the components and
// of the trace reach the caller.
int KisApproval(frmCardChk& d);
int KiccApproval(frmCardChk& d);
int VcatApproval(frmCardChk& d);
int NiceApproval(frmCardChk& d);

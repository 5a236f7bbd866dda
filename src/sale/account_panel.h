#pragma once
// The sale's account as the sales screen shows it: applying the number in the account box (the
// one way an account reaches the sale), the account lookup, the balance frame, and removing the
// sale's customer.
class frmMain;

// The account box's leave handler: probes the line, reads the account of the number in the box
// (empty or 0 becomes the walk-in account) into SaleTrs and the labels, and writes the audit row
// of kind 103. Reading errors show their message; the audit row's failure reaches the caller.
void ApplyAccount(frmMain& w);

// Reads the account of the box's number into SaleTrs and the labels; an unknown number empties
// the box. A number longer than an account number holds is refused with a plain message and the
// box keeps the focus, SaleTrs unchanged. Online, an account other than the walk-in one shows its
// balance frame. Traps its errors (the balance's included): "오류번호:" and "오류내용:" titled "거래처".
void GetIdkeyTrs(frmMain& w);

// The lookup button ("?", F1 in the box, the grid's code 2800): the account lookup, the price
// level it chose into Combo1, the code cell of the cursor's row cleared, and the audit row of
// kind 103 even when nothing was picked. The audit row's failure reaches the caller.
void AccountLookupButton(frmMain& w);

// Shows frmTrsHelp for sales accounts by name and applies a picked account through the box.
void ShowAccountLookup(frmMain& w);

// Removes the customer from the sale: the points figures, the account back to the walk-in
// account, the customer record and labels; with keep 0 also the membership member.
void ClearCstPanel(frmMain& w, int keep);

#pragma once
// The sale's account and customer as the sales screen shows them: applying the number in the
// account box (the one way an account reaches the sale), and removing the sale's customer.
class frmMain;

// The account box's leave handler: probes the line, reads the account of the number in the box
// (empty or 0 becomes the walk-in account) into SaleTrs and the labels, and writes the audit row
// of kind 103. Reading errors show their message; the audit row's failure reaches the caller.
void ApplyAccount(frmMain& w);

// Reads the account of the box's number into SaleTrs and the labels; an unknown number empties
// the box. Traps its errors with the "GetIdkeyTrs" message.
void GetIdkeyTrs(frmMain& w);

// Removes the customer from the sale: the points figures, the account back to the walk-in
// account, the customer record and labels; with keep 0 also the membership member.
void ClearCstPanel(frmMain& w, int keep);

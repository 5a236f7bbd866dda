#pragma once
// The card step of the tender window's card keys for the card recorded by hand (tender kind 100):
// the card minimum, the amount handed to the dialog, frmCardOK, and the verdict that commits the
// sale at once or unloads the window. The minimum, the amount and the verdict are the same for
// the card through the network (kind 3).
class frmCash;

// The card minimum (100 won of the total, of what the other tenders leave, or of the card box,
// and no negative change): false when the card may go on; otherwise the message has been shown.
bool CardMinimumPasses(frmCash& window);
// The amount to ask for into CardApprovalResult: outside return mode what the due still lacks;
// in return mode the amount of the slip being reversed stays.
void SetCardRequestAmount(frmCash& window);
// After a card dialog: a card number, CardApproved 1 and a non-zero approval number.
bool CardStepSucceeded();

// The whole step for kind 100: minimum, amount, frmCardOK over the window, verdict; the window
// ends unloaded or committed with the amount as its card amount.
void ManualCardStep(frmCash& window);

#pragma once
// The tender window's card step (the card key F3 and the hand-recorded card key PgUp): the
// minimum amounts, the amount asked for, the card dialog of the kind, and on an approval the
// sale committed at once. Also the card dialogs' places among the modal windows.
#include <cstdint>

class frmCash;

void SelectTenderCardStep(frmCash& window, int16_t kind);

// Registers frmCardChk with the modal windows, loaded with the amount of CardApprovalResult, and
// the cancellation window frmDisCard, loaded from the approval the result holds.
void RegisterCardWindows();

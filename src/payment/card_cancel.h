#pragma once
// The card cancellation request of frmDisCard: the checks of the card box, the approval number
// and date, the exchange of the terminal's network (the approval's exchanges, asked to cancel),
// and the endings: on success the result carries the cancelled amount negative and the window
// closes; otherwise the result is put back as it was before the run, without a card number, and
// the window stays open.
class frmDisCard;

void RequestCardCancel(frmDisCard& d);

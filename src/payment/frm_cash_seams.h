#pragma once
// Where the tender window hands over to the code of later steps: the commit of a paid sale (the
// save button, the save after a cash receipt and after a card approval), and the card step of the
// card keys (the card dialogs and their verdict). The commit is the sale commit unless a test
// installs its own; the card step is the card code's (card_step.h) unless a test installs its own.
#include "core/currency.h"

#include <cstdint>
#include <functional>

class frmCash;

// cmdSave_Click passes a card amount of 0, CommitSaleNow the window's CardCommitAmount.
using TenderCommit = std::function<void(frmCash& window, Currency& cardAmount)>;
// Kinds 3 (card through the network) and 100 (card recorded by hand), after SelectTender has
// brought the boxes into the sale records.
using TenderCardStep = std::function<void(frmCash& window, int16_t kind)>;

// An empty function puts the placeholder back.
void SetTenderCommit(TenderCommit commit);
void SetTenderCardStep(TenderCardStep step);
void RunTenderCommit(frmCash& window, Currency& cardAmount);
// The save button: its own checks, then the commit with a card amount of 0 (an installed commit
// is called at once with 0).
void RunTenderSave(frmCash& window);
void RunTenderCardStep(frmCash& window, int16_t kind);

// Registers the tender window under "frmCash" with the sales screen's modal windows.
void RegisterTenderWindow();

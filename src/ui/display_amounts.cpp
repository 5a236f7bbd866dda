/*
 * Defines the one shared display record and resets it to defaults.
 */
#include "ui/display_amounts.h"

DisplayAmountsRec DisplayAmounts;

void ClearDisplayAmounts() { DisplayAmounts = {}; }

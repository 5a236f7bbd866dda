#pragma once
// The one entry of sale entry: the sales grid's key-down handler. The scanner, the hand-scanner
// box, the customer search and the recall loaders write a code into a code cell and call it with
// Enter and no shift; such a nested call runs to its end before the caller goes on.
#include <functional>

// Key code (Windows) and shift state (1 Shift, 2 Ctrl, 4 Alt), both by reference: zeroing them
// stops the grid's own handling of the key.
void SaleKeyDown(int& keyCode, int& shift);

// Tests put a recorder in place of the dispatcher; an empty function restores it.
using SaleKeyDownFn = std::function<void(int& keyCode, int& shift)>;
void SetSaleKeyDownOverride(SaleKeyDownFn fn);

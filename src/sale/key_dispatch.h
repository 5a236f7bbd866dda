#pragma once
// The one entry of sale entry: the sales grid's key-down handler. The scanner, the hand-scanner
// box, the customer search and the recall loaders write a code into a code cell and call it with
// Enter and no shift; such a nested call runs to its end before the caller goes on.
#include "sale/sale_keys.h"

#include <functional>

class frmMain;

// Key code (Windows) and shift state (1 Shift, 2 Ctrl, 4 Alt), both by reference: zeroing them
// stops the grid's own handling of the key. Works on the loaded sales screen; nothing without one.
void SaleKeyDown(int& keyCode, int& shift);

// The grid's key-press: keeps the code cell of an empty row to digits and "-", and puts the goods
// of a letter's shortcut key on the line. The character by reference; 0 swallows it.
void SaleKeyPress(int& keyAscii);

// Tests put a recorder in place of the dispatcher; an empty function restores it.
using SaleKeyDownFn = std::function<void(int& keyCode, int& shift)>;
void SetSaleKeyDownOverride(SaleKeyDownFn fn);

// The dispatcher hands command codes and line keys on through these (RunCommandCode and
// RunLineKey unless a test put its own in their place; an empty function restores them).
using SaleKeyRoute = std::function<void(frmMain& w, SaleKeyEvent& ev)>;
void SetSaleKeyRoutesOverride(SaleKeyRoute lineKey, SaleKeyRoute commandCode);
void RouteLineKey(frmMain& w, SaleKeyEvent& ev);
void RouteCommandCode(frmMain& w, SaleKeyEvent& ev);

#pragma once
// The parts of the grid's key map that the dispatcher hands a key to. The dispatcher (SaleKeyDown)
// reads the row and column once, translates the key by keyboard type, then calls one of these;
// afterwards it runs the common ending (bundle rules, totals, customer display) unless the
// handler said the event ends at once.
#include <cstdint>

class frmMain;

struct SaleKeyEvent {
    int key = 0;             // Windows key code after translation
    int shift = 0;           // 1 Shift, 2 Ctrl, 4 Alt
    int row = 0;             // active row and column at the start of the event
    int col = 0;
    int16_t handled = 1;     // 0: a key the map does not know (the totals get RecalcTotals(0))
    bool skipBundle = false; // code 3000: no bundle rules in the common ending
    bool endNow = false;     // the event ends without the common ending
};

// Enter in the code cell of an empty row whose code has a command-code length (1 to 4, 6 or 7
// characters after the dispatcher's normalisation).
void RunCommandCode(frmMain& w, SaleKeyEvent& ev);
// Every key of the map other than Enter in the code cell and Insert: Enter in the quantity,
// price and amount cells, the arrows, "=" and ".", F1..F12, End, Home, Page Up/Down, Esc, Del.
void RunLineKey(frmMain& w, SaleKeyEvent& ev);

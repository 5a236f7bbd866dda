#include "sale/sale_keys.h"

// Placeholders until the command codes and the line keys are built: the key is not handled.
void RunCommandCode(frmMain&, SaleKeyEvent& ev) { ev.handled = 0; }
void RunLineKey(frmMain&, SaleKeyEvent& ev) { ev.handled = 0; }

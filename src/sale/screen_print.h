#pragma once
// Code 2701 and the delivery hold's paper: the goods of the sales grid printed as a priced list
// (one to nine copies) and stored as a screen-print slip under the number printed on it.
#include <QString>

class frmMain;

// Asks for the copy count, prints every copy on the port of "gsSetPrnPort" and stores the slip.
// Any failure shows "프린트실패" (a failed save says the list was not stored) and leaves the sale
// on the screen as it was. True when at least one copy went to the printer.
bool ScreenGoodsPrint(frmMain& w);

// The messages of the failure path.
QString ScreenPrintFailureText();
QString ScreenSlipUnsavedText(const QString& ref);

#pragma once
// The device routines as the sale calls them: each takes what it needs of the terminal's settings
// (PosSettings, the ports of the settings store) and hands it to the device layer.
#include <QString>

namespace platform { class CommPort; }

// The pole display in the model "giSetDisp"; every error is ignored.
void DisplayTotal(platform::CommPort* port, const QString& total);
void DisplayChange(platform::CommPort* port, const QString& received, const QString& change, const QString& total);
// The drawer kick on the receipt printer port "gsSetPrnPort"; errors reach the caller.
void OpenDrawer();
// Pays out the coin part of the change when the coin button is on, the terminal has hardware
// ("giSetPos") and the dispenser model ("giSetCoin") is 2. Retries a "try again" answer up to ten
// more times; shows "입력금액 Error" for a refused amount and "인출 부족 금액" for a short pay-out.
// Every error is shown in a message box and goes no further.
void CoinOutChange(const QString& change);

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
// The coin part of the change, when "giSetPos" and "giSetCoin" allow; every error is shown.
void CoinOutChange(const QString& change);

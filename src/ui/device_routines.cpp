#include "ui/device_routines.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "devices/customer_display.h"
#include "devices/drawer_coin.h"

void DisplayTotal(platform::CommPort* port, const QString& total)
{
    DisplayTotal(port, PosSettings.giSetDisp, total);
}

void DisplayChange(platform::CommPort* port, const QString& received, const QString& change, const QString& total)
{
    DisplayChange(port, PosSettings.giSetDisp, received, change, total);
}

void OpenDrawer()
{
    OpenDrawer(PosSettings.gsSetPrnPort, PortMapFromSettings());
}

void CoinOutChange(const QString& change)
{
    CoinOutChange(change, CoinSettings{.giSetPos = PosSettings.giSetPos, .giSetCoin = PosSettings.giSetCoin});
}

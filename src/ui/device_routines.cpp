/*
 * Feeds the terminal's settings to the device layer, so the sale passes only amounts and a port.
 * The display and drawer routines forward straight to the device layer's overloads, while the coin
 * routine also decides whether to pay and repeats the request when told to.
 */
#include "ui/device_routines.h"

#include "core/failure_note.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "db/db_settings.h"
#include "devices/coin_dispenser.h"
#include "devices/customer_display.h"
#include "devices/drawer_coin.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"

namespace {
// "Try again" answers of the dispenser asked again.
constexpr int kCoinRetries = 10;
}

void DisplayTotal(platform::CommPort* port, const QString& total)
{
    // The extra model argument selects the device layer's overload, so this is not a call to
    // itself.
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
    try {
        if (CoinToggle == 0 || change.isEmpty() || PosSettings.giSetPos == 0 || PosSettings.giSetCoin != 2)
            return;
        const bool customer = !CurrentCstRec.CcdKey.isZero();
        const bool bonusPoints = GetRegInt(QStringLiteral("PosBnsMoneyPoint")) != 0;
        // The flag is true only with a customer chosen and the bonus setting on. No value back
        // means there are no coins to pay.
        const auto amount = CoinPayoutAmount(change, customer && bonusPoints);
        if (!amount)
            return;
        platform::CoinDispenser& coin = platform::coinDispenser();
        int16_t r = coin.CoinOut(*amount);
        // Stops at the first answer other than -1, after eleven calls at most counting the one
        // above.
        for (int i = 0; r == -1 && i < kCoinRetries; ++i)
            r = coin.CoinOut(*amount);
        if (r == -2)
            platform::MsgBox(QStringLiteral("입력금액 Error"), platform::vbOKOnly);
        else if (r > 0)
            platform::MsgBox(QStringLiteral("인출 부족 금액"), platform::vbOKOnly);
    } catch (const std::exception& e) {
        ShowFailure(QStringLiteral("동전을 내보내지 못했습니다. 동전기의 연결을 확인하십시오."), QStringLiteral("CoinOut"), e, QString(),
                    platform::vbOKOnly);
    }
}

#include "devices/drawer_coin.h"

#include "core/failure_note.h"
#include "core/pos_error.h"
#include "core/session.h"
#include "core/values.h"
#include "db/db_settings.h"
#include "devices/coin_dispenser.h"
#include "devices/comm_port.h"
#include "devices/printer_port.h"
#include "platform/services.h"
#include "slips/goods_customer_records.h"

namespace {
constexpr int kCoinRetries = 10;
}

QString DrawerPortSpec(const QString& prnPort)
{
    return PrinterPortSpec(prnPort);
}

void OpenDrawer(const QString& prnPort, const PortMap& ports)
{
    auto device = platform::OpenPortForOutput(DrawerPortSpec(prnPort), ports);
    platform::WriteAllAndClose(*device, kDrawerKick);
}

std::optional<int16_t> CoinPayoutAmount(const QString& change, bool hundredsOnly)
{
    QString d = StrNz(QString(change).remove(u','));
    if (d.size() > 3)
        d = d.right(3);
    // Nothing is left of a change text of commas alone; there is no units digit to drop.
    if (d.isEmpty())
        return std::nullopt;
    d = d.left(d.size() - 1) + u'0';
    Currency n = CurNz(d);
    if (n < Currency::fromInt(10))
        return std::nullopt;
    if (hundredsOnly) {
        if (d.size() < 3)
            return std::nullopt;
        const int64_t whole = n.truncate().toInt64HalfEven();
        n = Currency::fromInt(whole - whole % 100);
    }
    return ToInt16(n);
}

void CoinOutChange(const QString& change, const CoinSettings& settings)
{
    try {
        if (CoinToggle == 0 || change.isEmpty() || settings.giSetPos == 0 || settings.giSetCoin != 2)
            return;
        const bool customer = !CurrentCstRec.CcdKey.isZero();
        const bool bonusPoints = GetRegInt(QStringLiteral("PosBnsMoneyPoint")) != 0;
        const auto amount = CoinPayoutAmount(change, customer && bonusPoints);
        if (!amount)
            return;
        platform::CoinDispenser& coin = platform::coinDispenser();
        int16_t r = coin.CoinOut(*amount);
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

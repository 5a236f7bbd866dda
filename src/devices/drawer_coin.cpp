/*
 * Opens the cash drawer through the receipt printer's port, and works out separately which part of
 * the change is paid in coins.
 */
#include "devices/drawer_coin.h"

#include "core/pos_error.h"
#include "core/values.h"
#include "devices/comm_port.h"
#include "devices/printer_port.h"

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
    // "12,345" becomes "12345", then "345", then "340" once the units digit is replaced, so 340 is
    // paid.
    QString d = StrNz(QString(change).remove(u','));
    if (d.size() > 3)
        d = d.right(3);
    // Nothing is left of a change text of commas alone; there is no units digit to drop.
    if (d.isEmpty())
        return std::nullopt;
    d = d.left(d.size() - 1) + u'0';
    Currency n = CurNz(d);
    // A single digit such as "7" has become "0" by now and ends here.
    if (n < Currency::fromInt(10))
        return std::nullopt;
    if (hundredsOnly) {
        // Fewer than three digits means less than 100, so there is no hundred to pay.
        if (d.size() < 3)
            return std::nullopt;
        const int64_t whole = n.truncate().toInt64HalfEven();
        // 980 - 980 % 100 = 900.
        n = Currency::fromInt(whole - whole % 100);
    }
    return ToInt16(n);
}

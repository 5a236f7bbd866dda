#pragma once
// The two devices at the end of a sale: the cash drawer, kicked through the receipt printer
// port, and the coin dispenser, which pays out the coin part of the change.
#include "core/port_map.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// ESC p 0 64 80: pulse on pin 0, 64 on, 80 off.
inline const QByteArray kDrawerKick("\x1b\x70\x00\x40\x50", 5);

// The port the drawer kick opens for "gsSetPrnPort": "COM3" -> "COM3:9600,N,8,1",
// anything else the name and a colon ("LPT1:", "com3:").
QString DrawerPortSpec(const QString& prnPort);
// Sends the kick to the receipt printer port `prnPort` ("gsSetPrnPort"); a port that cannot be
// opened or written throws PosError to the caller.
void OpenDrawer(const QString& prnPort, const PortMap& ports);

// The amount CoinOutChange asks of the dispenser for a change text, or nullopt when nothing is
// paid. `hundredsOnly`: a customer is on the sale and the store pays bonus money as points.
std::optional<int16_t> CoinPayoutAmount(const QString& change, bool hundredsOnly);
// The terminal's settings a pay-out looks at.
struct CoinSettings {
    int16_t giSetPos = 0;    // terminal hardware model; 0 has no dispenser
    int16_t giSetCoin = 0;   // dispenser model; only 2 pays out
};
// Pays out the coin part of the change when the coin button is on, the terminal has hardware
// and the dispenser model is 2. Retries a "try again" answer up to ten more times; shows
// "입력금액 Error" for a refused amount and "인출 부족 금액" for a short pay-out. Every error is
// shown in a message box and goes no further.
void CoinOutChange(const QString& change, const CoinSettings& settings);

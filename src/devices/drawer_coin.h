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
// The pay-out itself, which reads the sale's customer and the store's settings, is
// CoinOutChange (ui/device_routines.h).

// The HTTP exchange beneath the KICC road.
#include "devices/kicc_timeouts.h"

#include <QString>

namespace van {
QString KiccExchange(const QString& serverIp, const QString& serverPort, const QString& request,
                     const KiccTimeouts& timeouts, int* status);
}

QString TakeTheRoad(const QString& request)
{
    // Unlike KiccRoad, the exchange takes the server's address and port from its caller, so the
    // loopback address is passed in here.
    return van::KiccExchange(QStringLiteral("127.0.0.1"), QStringLiteral("8090"), request,
                             van::KiccTimeouts::Requested(), nullptr);
}

// A road called through std::invoke.
#include "devices/kicc_timeouts.h"
#include "van/card_components.h"

#include <functional>

namespace van {
bool KiccRoad(const QString& request, const KiccTimeouts& timeouts, const RoadTrace& trace, bool* sent);
}

bool TakeTheRoad(const QString& request)
{
    // All four arguments are spelled out, since a function pointer carries no default arguments
    // for std::invoke to fill in.
    return std::invoke(van::KiccRoad, request, van::KiccTimeouts::Requested(), van::RoadTrace::None(), nullptr);
}

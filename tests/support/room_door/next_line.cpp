// A road whose call opens on the next line.
#include "van/card_components.h"

namespace van {
bool KisExecute(KisPosAgent& agent, const RoadTrace& trace, bool* sent);
}

bool TakeTheRoad(van::KisPosAgent& agent)
{
    return van::KisExecute
        (agent, van::RoadTrace::None(), nullptr);
}

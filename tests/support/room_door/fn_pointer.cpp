// A road taken by its address, its prototype written by hand.
#include "van/card_components.h"

namespace van {
bool KisExecute(KisPosAgent& agent, const RoadTrace& trace, bool* sent);
}

bool (*TakeTheRoad())(van::KisPosAgent&, const van::RoadTrace&, bool*)
{
    return &van::KisExecute;
}

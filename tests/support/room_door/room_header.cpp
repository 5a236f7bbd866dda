// The room's own header, included from outside the journal.
#include "devices/van_roads.h"

bool TakeTheRoad(van::KisPosAgent& agent)
{
    return van::KisExecute(agent, van::RoadTrace::None());
}

// Inside the journal: the room's header and its roads are there to be used.
#include "devices/van_roads.h"

bool TakeTheRoad(van::KisPosAgent& agent)
{
    return van::KisExecute(agent, van::RoadTrace::None());
}

// The component's own sending member, beneath the road.
#include "van/van_components.h"

void TakeTheRoad(van::KisPosAgent& agent)
{
    agent.Execute();
}

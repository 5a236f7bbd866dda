// The component's own sending member, beneath the road.
#include "devices/van_components.h"

void TakeTheRoad(van::KisPosAgent& agent)
{
    agent.Execute();
}

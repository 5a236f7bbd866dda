// A road called through a generic lambda.
#include "van/card_components.h"

namespace van {
bool NiceRoad(NiceVcat& nice, const QString& request, const RoadTrace& trace, int16_t count, bool* sent);
}

bool TakeTheRoad(van::NiceVcat& nice, const QString& request)
{
    const auto call = [](auto&& road, auto&&... args) { return road(args...); };
    // nullptr keeps its own type through the lambda and still converts to bool*; a literal 0 would
    // arrive as an int.
    return call(van::NiceRoad, nice, request, van::RoadTrace::None(), int16_t(17), nullptr);
}

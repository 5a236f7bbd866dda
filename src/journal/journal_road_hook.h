#pragma once
// Where a noted request leaves: the networks' and the membership service's sends call RoadTaken
// just before the request goes.
#include "journal/journal_registry.h"

#include <functional>

namespace journal {

void RoadTaken(RoadId id);
// Test seam: sees each road a noted request leaves on, so that a fault sweep knows the roads its
// write goes through. Empty to remove.
using RoadHook = std::function<void(RoadId)>;
void SetRoadHook(RoadHook hook);

} // namespace journal

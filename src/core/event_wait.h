#pragma once
// Every wait of the program on a device or peer: the event loop runs (so replies, timers and the
// components' events arrive inside the wait) until the condition holds or the bound runs out.
#include <functional>

// True when `done` holds, false when `timeoutMs` ran out first. `done` is looked at before the
// first pass and after every event.
bool WaitOnEvents(const std::function<bool()>& done, int timeoutMs);

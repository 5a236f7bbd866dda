#pragma once
// The two guards of a key event's steps, for the sales screen and the windows it opens: a failure
// passed over one step at a time, and a handler that never lets an exception out.
#include <functional>

namespace salekeys {

// A step of a key event: a failure is passed over (and noted) and the next step runs.
void Skip(const std::function<void()>& step);
// A handler of the screen never lets an exception out: what failed is shown.
void Shown(const std::function<void()>& f);

} // namespace salekeys

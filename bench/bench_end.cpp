/*
 * Queues clean-up callbacks and runs them newest first until none is left.
 */
#include "bench_end.h"

#include <vector>

namespace {

std::vector<std::function<void()>>& Pending()
{
    static std::vector<std::function<void()>> work;
    return work;
}

} // namespace

void AtBenchEnd(std::function<void()> work)
{
    Pending().push_back(std::move(work));
}

void RunBenchEnd()
{
    auto& work = Pending();
    while (!work.empty()) {
        // Moved out and popped before the call, because a callback may queue more and reallocate
        // the vector.
        auto w = std::move(work.back());
        work.pop_back();
        w();
    }
}

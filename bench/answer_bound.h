#pragma once
// The longest round trip to a PostgreSQL server that a benchmark's work waited for, beside the
// bound every round trip has (db/server_answer.h): the bound must cover a store's slowest
// statements with room.
#include "db/server_answer.h"

#include <benchmark/benchmark.h>
#include <cstdio>

// The longest round trip of the parts timed: start() before each, end() after it.
struct LongestOfParts {
    LongestAnswer most;
    void start() { ResetLongestServerAnswer(); }
    void end()
    {
        const LongestAnswer l = LongestServerAnswer();
        if (l.ms > most.ms)
            most = l;
    }
};

// longest_answer_ms: the longest round trip; answer_room: the bound over it (0: none went to a
// server). The statement goes to stderr.
inline void AnswerCounters(benchmark::State& state, const char* what, const LongestAnswer& longest)
{
    state.counters["longest_answer_ms"] = double(longest.ms);
    state.counters["answer_room"] = longest.ms > 0 ? double(AnswerWaitMs()) / double(longest.ms) : 0;
    if (longest.ms > 0)
        std::fprintf(stderr, "%s: longest answer %lld ms of %d: %s\n", what, static_cast<long long>(longest.ms),
                     AnswerWaitMs(), longest.sql.simplified().left(160).toUtf8().constData());
}

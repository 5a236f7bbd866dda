#pragma once
// Work left for the end of the run: stores that several benchmarks share are built once and
// dropped here (a PostgreSQL database must not outlive the run).
#include <functional>

void AtBenchEnd(std::function<void()> work);
void RunBenchEnd();

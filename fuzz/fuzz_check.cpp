/*
 * Prints the named condition to stderr and aborts when it is false.
 */
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#pragma once
// One fuzz target: a function of the input's bytes. Built with -DZEVPOS_LIBFUZZER (clang, one
// target a program) it is libFuzzer's entry point; otherwise it registers itself with the replay
// driver, which runs every target over its seed corpus in the normal test build.
#include <cstddef>
#include <cstdint>

#include <QString>

using ZevposFuzzFunction = int (*)(const uint8_t* data, size_t size);
// The replay driver's list of targets (replay_main.cpp).
bool RegisterFuzzTarget(const char* name, ZevposFuzzFunction run);

// The input as the parsers get text: UTF-8, invalid sequences replaced.
inline QString FuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

#ifdef ZEVPOS_LIBFUZZER
#define ZEVPOS_FUZZ_TARGET(name)                                                          \
    static int ZevposFuzz_##name(const uint8_t* data, size_t size);                       \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)               \
    {                                                                                     \
        return ZevposFuzz_##name(data, size);                                             \
    }                                                                                     \
    static int ZevposFuzz_##name(const uint8_t* data, size_t size)
#else
#define ZEVPOS_FUZZ_TARGET(name)                                                          \
    static int ZevposFuzz_##name(const uint8_t* data, size_t size);                       \
    [[maybe_unused]] static const bool ZevposFuzzRegistered_##name =                      \
        RegisterFuzzTarget(#name, &ZevposFuzz_##name);                                    \
    static int ZevposFuzz_##name(const uint8_t* data, size_t size)
#endif

// A broken promise of a parser: abort, so libFuzzer and the replay both report it with the input.
void FuzzCheck(bool ok, const char* what);

#pragma once
// Which UTF-16 code units code page 949 holds as two bytes: a fixed fact of the code page, kept as
// one bit per unit so that widths are counted without the converter. Every other unit of 0x80 or
// more (surrogate halves included) is not in the code page and becomes one "?".
#include <cstdint>

extern const uint64_t kCp949DoubleByteBits[1024];

inline bool Cp949DoubleByteUnit(char16_t u)
{
    return (kCp949DoubleByteBits[u >> 6] >> (u & 63)) & 1;
}

#pragma once
// Which UTF-16 code units code page 949 holds as two bytes: a fixed fact of the code page, kept as
// one bit per unit so that widths are counted without the converter. Every other unit of 0x80 or
// more (surrogate halves included) is not in the code page and becomes one "?".
#include <cstddef>
#include <cstdint>

extern const uint64_t kCp949DoubleByteBits[1024];

inline bool Cp949DoubleByteUnit(char16_t u)
{
    return (kCp949DoubleByteBits[u >> 6] >> (u & 63)) & 1;
}

// Columns the unit u[i] adds to a text's width: 2 for a double-byte unit, 0 for the low half of a
// surrogate pair (the pair is one "?"), else 1. Without branches on the kind of character.
inline int Cp949Columns(const char16_t* u, std::ptrdiff_t i)
{
    const char16_t c = u[i];
    const bool pairTail = (c & 0xFC00) == 0xDC00 && i > 0 && (u[i - 1] & 0xFC00) == 0xD800;
    return 1 + int(Cp949DoubleByteUnit(c)) - int(pairTail);
}

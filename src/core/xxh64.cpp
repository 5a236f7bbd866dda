/*
 * Folds a byte range and a seed into one 64-bit value. Long inputs first pass through four
 * parallel lanes, and what is left over goes in by eights, then a four, then single bytes, before
 * a last mix spreads the bits. The arithmetic is unsigned and wraps by design, and words are read
 * as little-endian, so a changed constant, rotation or order of steps would no longer match
 * digests already kept.
 */
#include "core/xxh64.h"

#include <QtEndian>

namespace {

constexpr quint64 kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 kPrime3 = 0x165667B19E3779F9ULL;
constexpr quint64 kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 kPrime5 = 0x27D4EB2F165667C5ULL;

constexpr quint64 Rotl(quint64 x, int r)
{
    // r must stay within 1 to 63: at 0 the right shift would be by 64, which is undefined.
    return (x << r) | (x >> (64 - r));
}

constexpr quint64 Round(quint64 acc, quint64 input)
{
    return Rotl(acc + input * kPrime2, 31) * kPrime1;
}

constexpr quint64 MergeRound(quint64 acc, quint64 value)
{
    return (acc ^ Round(0, value)) * kPrime1 + kPrime4;
}

} // namespace

quint64 Xxh64(QByteArrayView bytes, quint64 seed)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto size = quint64(bytes.size());
    const uchar* const end = p + size;
    quint64 h;
    if (size >= 32) {
        quint64 v1 = seed + kPrime1 + kPrime2, v2 = seed + kPrime2, v3 = seed, v4 = seed - kPrime1;
        // 70 bytes make two turns here and leave 6: one four-byte step and two single bytes.
        for (; p + 32 <= end; p += 32) {
            v1 = Round(v1, qFromLittleEndian<quint64>(p));
            v2 = Round(v2, qFromLittleEndian<quint64>(p + 8));
            v3 = Round(v3, qFromLittleEndian<quint64>(p + 16));
            v4 = Round(v4, qFromLittleEndian<quint64>(p + 24));
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
        h = MergeRound(h, v1);
        h = MergeRound(h, v2);
        h = MergeRound(h, v3);
        h = MergeRound(h, v4);
    } else {
        h = seed + kPrime5;
    }
    h += size;
    for (; p + 8 <= end; p += 8)
        h = Rotl(h ^ Round(0, qFromLittleEndian<quint64>(p)), 27) * kPrime1 + kPrime4;
    if (p + 4 <= end) {
        h = Rotl(h ^ (quint64(qFromLittleEndian<quint32>(p)) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p)
        h = Rotl(h ^ (quint64(*p) * kPrime5), 11) * kPrime1;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

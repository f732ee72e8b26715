// Two lanes of a particle group in one register. Each operation is the IEEE operation on each of the two doubles, so
// the bits are those of two scalar operations; only the tests, which compute nothing, are written with them.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace kesta {

using LanePair = double __attribute__((vector_size(16)));
using LanePairMask = std::int64_t __attribute__((vector_size(16)));  ///< all bits set where a test holds

inline LanePair LoadLanePair(const double* p)
{
    LanePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline LanePair Broadcast(double a)
{
    return LanePair{a, a};
}

/// |v| of each lane, by clearing the sign bit.
inline LanePair Magnitude(LanePair v)
{
    constexpr std::int64_t NoSign = std::numeric_limits<std::int64_t>::max();
    LanePairMask bits;
    std::memcpy(&bits, &v, sizeof v);
    bits &= NoSign;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

/// The lanes, one bit each from the lowest, where the test of `pairs` pairs fails; 0 when it holds everywhere.
template <int Pairs>
unsigned FailingLanes(const LanePairMask (&holds)[Pairs])
{
    LanePairMask all = holds[0];
    for (int i = 1; i < Pairs; ++i) all &= holds[i];
    if ((all[0] & all[1]) != 0) return 0;
    unsigned failing = 0;
    for (int i = 0; i < Pairs; ++i) {
        failing |= static_cast<unsigned>(holds[i][0] == 0) << (2 * i);
        failing |= static_cast<unsigned>(holds[i][1] == 0) << (2 * i + 1);
    }
    return failing;
}

}  // namespace kesta

// Two lanes of a particle group in one register. Each operation is the IEEE operation on each of the two doubles, so
// the bits are those of two scalar operations.
#pragma once

#include <bit>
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
    return std::bit_cast<LanePair>(std::bit_cast<LanePairMask>(v) & NoSign);
}

/// a where the mask is set, else b.
inline LanePair Select(LanePairMask mask, LanePair a, LanePair b)
{
    return std::bit_cast<LanePair>((mask & std::bit_cast<LanePairMask>(a)) | (~mask & std::bit_cast<LanePairMask>(b)));
}

/// a > b ? a : b in each lane: b where either is no number.
inline LanePair Larger(LanePair a, LanePair b)
{
    return a > b ? a : b;
}

/// Where v lies outside [low, high], as v < low || v > high tests it: the difference of two numbers is above 0
/// exactly when the first is the larger, and a difference that is no number is not above 0. (Written without an
/// "or" of two masks, which the compiler would split into one test per lane.) A band whose one end is no number
/// has its other end at an infinity or no number too, so the one difference decides as the two tests do.
inline LanePairMask OutsideBand(LanePair v, LanePair low, LanePair high)
{
    return Larger(low - v, v - high) > LanePair{};
}

/// +0 in each lane where v is a finite number, else no number.
inline LanePair NotFinite(LanePair v)
{
    return v - v;
}

/// v where the mask is set, else +0.
inline LanePair Masked(LanePairMask mask, LanePair v)
{
    return std::bit_cast<LanePair>(mask & std::bit_cast<LanePairMask>(v));
}

/// The lanes, one bit each from the lowest, where the test of `pairs` pairs fails; 0 when it holds everywhere.
template <int Pairs>
unsigned FailingLanes(const LanePairMask (&holds)[Pairs])
{
    // A mask lane is −1 where the test holds, so the lanes add up to −2·Pairs where it holds in all. (An "and" of
    // the masks would be split by the compiler into one test per lane.)
    LanePairMask count = holds[0];
    for (int i = 1; i < Pairs; ++i) count += holds[i];
    if (count[0] + count[1] == -2 * Pairs) return 0;
    unsigned failing = 0;
    for (int i = 0; i < Pairs; ++i) {
        failing |= static_cast<unsigned>(holds[i][0] == 0) << (2 * i);
        failing |= static_cast<unsigned>(holds[i][1] == 0) << (2 * i + 1);
    }
    return failing;
}

}  // namespace kesta

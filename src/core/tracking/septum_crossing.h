// Where a particle that spirals out along a third-order separatrix crosses the extraction septum.
#pragma once

#include <span>

#include "core/model/optics_data.h"

namespace kesta {

/// In place of a step: the track never reaches the septum, and there is no angle either.
inline constexpr double SeptumNotReached = -8888;
/// In place of a step: the septum is first reached in the last three turns, so no further step is known.
inline constexpr double SeptumReachedLast = -9999;

struct SeptumCrossing {
    double Angle = 0;                ///< of the particle at the septum [rad]
    double Step = SeptumNotReached;  ///< its advance in three turns, there [m]
};

/// Interpolates along the arm that ends farthest out on the side of `septum`, a signed position [m].
/// `track` holds (x, x′) turn after turn. An arm that starts beyond the septum is extrapolated back to it.
SeptumCrossing FindTableCrossing(std::span<const Coordinate> track, double septum);

}  // namespace kesta

// Momentum compaction. The unit matrices and the Twiss functions must be current.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// ∮(h·Dx − v·Dz) ds [m] through the bends, and θ·D at each thin dipole: the extra path per dp/p.
double MomentumCompactionIntegral(const Model& model);

// What stands for a transition gamma that is no real number.
inline constexpr double InfiniteTransitionGamma = 0;
inline constexpr double ImaginaryTransitionGamma = -1;

/// γt = 1/√αc of a closed ring, or one of the two values above if the momentum compaction αc is zero or negative.
/// The caller stores it in `Twiss.TransitionGamma`.
double ComputeTransitionGamma(const Model& model);

}  // namespace kesta

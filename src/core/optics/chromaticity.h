// The change of the phase advances with dp/p, by the formula in `Options.ChromaticityFormula`. The unit matrices and
// the Twiss functions must be current. The results go to `Twiss.ChromaticityX` and `Twiss.ChromaticityZ`.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// For periodic optics: dQ/(dp/p) of a closed ring, dμ/(dp/p) [rad] of a matched section. The KPW formula is exact;
/// the thin-lens formula approximates the bends.
void ComputeRingChromaticity(Model& model);

/// dμ/(dp/p) [rad] of a line with fixed start values. An approximation under either formula: each unit's error acts
/// as one thin lens at its exit.
void ComputeLineChromaticity(Model& model);

/// The former for a ring, the latter for a line.
void ComputeChromaticity(Model& model, Study study);

}  // namespace kesta

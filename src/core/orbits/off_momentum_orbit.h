// The closed orbit of a particle whose momentum differs from the design momentum, found by iteration with the
// strengths scaled to its momentum.
#pragma once

#include "core/orbits/closed_orbit_search.h"

namespace kesta {

/// The largest |dp/p| of an off-axis run.
inline constexpr double MaxOffAxisMomentum = 0.040001;

/// Makes δ the beam's momentum deviation and the dispersion times δ at unit 1 the start of the search.
void SeedOrbitFromDispersion(Model& model, double dpp);

/// Makes the fixed point of the linear one-turn map, with the kicks and the beam's momentum deviation, the start of
/// the search: the closed orbit where the nonlinear fields are weak, and a near one elsewhere. Leaves the start alone
/// in a plane whose one-turn matrix has the eigenvalue 1.
void SeedOrbitFromLinearTurn(Model& model);

/// Searches from the start in slot 1 of `OrbitX` and `OrbitZ` at the beam's momentum deviation, which must be above
/// −1, with the strengths scaled by 1/(1 + δ); the nominal strengths and their matrices are put back. Calling again
/// goes on from the improved start. Any other momentum deviation gives infinite errors, which never close.
TurnClosure SearchOrbitAtMomentum(Model& model);

}  // namespace kesta

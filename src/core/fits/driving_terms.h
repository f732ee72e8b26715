// The driving term h of one betatron resonance nx·Qx + nz·Qz = p of order |nx| + |nz| ≤ 5, at every unit of a ring,
// from its multipoles: an even nz is driven by normal lenses, an odd nz by skew ones; order 2 by quadrupoles, 3 by
// sextupoles, 4 and 5 by thin multipoles only. The linear coupling resonances (1, −1) and (1, 1) give C and K.
#pragma once

#include <complex>
#include <vector>

#include "core/model/model.h"

namespace kesta {

struct DrivingTerms {
    Status Outcome = Status::Ok;              ///< `Incomplete` when no unit drives the resonance; every term is then 0
    std::vector<std::complex<double>> Terms;  ///< dimensionless; element k − 1 at the entry of unit k = 1..N+1
};

/// In single mode for the harmonic p, otherwise summed over the family's harmonics. Needs the uncoupled Twiss
/// functions, phases and tunes of a ring stable in both planes. Linear in the units. The caller records the mode of
/// (1, −1) and (1, 1) as that of the coupling coefficient that it shows.
DrivingTerms ComputeResonanceTerms(const Model& model, int nx, int nz, int harmonic, bool summed);

/// The same, kept in `model.Coupling.DrivingTerms` with the resonance that they belong to; nothing is kept when no
/// unit drives the resonance.
Status ComputeRingDrivingTerms(Model& model, int nx, int nz, int harmonic, bool summed);

}  // namespace kesta

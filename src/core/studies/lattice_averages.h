// Averages and extremes of the lattice functions over the whole lattice.
#pragma once

#include "core/model/model.h"

namespace kesta {

struct LatticeAverages {
    double Length = 0;                    ///< [m]; the averages are those of a lattice of non-zero length
    double BetaX = 0, BetaZ = 0;          ///< ∫β ds / L [m]
    double Dx = 0, Dz = 0;                ///< ∫D ds / L [m]
    double RootBetaX = 0, RootBetaZ = 0;  ///< ∫√β ds / L [√m]
    double MaximumBetaX = 0, MaximumBetaZ = 0;
    double MaximumDx = 0, MaximumDz = 0, MinimumDx = 0, MinimumDz = 0;
};

/// From the unit matrices and Twiss functions in memory. Extremes are those of the listed values at the units'
/// entries and the end; the integrals are exact over each unit, inside the pole faces of bends.
LatticeAverages ComputeLatticeAverages(const Model& model);

}  // namespace kesta

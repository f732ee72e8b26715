// The coefficients of the linear coupling resonances Qx − Qz = p_d (C) and Qx + Qz = p_s (K), seen from chosen
// units of a ring whose uncoupled Twiss functions are known, with the dispersion that the coupling sources carry from
// one plane into the other. The sources are the skew kicks of the kick memory (x' += k2·z, z' += k1·x), thin skew
// multipoles (MPOLE of order −2), skew quadrupoles and solenoids with their end fields.
#pragma once

#include <complex>
#include <vector>

#include "core/model/model.h"

namespace kesta {

/// Which observation units, 1 ≤ First ≤ Last ≤ N+1, and which parts.
struct CouplingRange {
    int First = 1;
    int Last = 1;
    bool Difference = true;
    bool Sum = true;
};

struct CouplingCoefficients {
    Status Outcome = Status::Ok;  ///< `Incomplete` when the ring has no coupling source; every value is then 0
    int First = 1;
    std::vector<CouplingPoint> Points;  ///< observation unit First + i is element i

    const CouplingPoint& At(int unit) const { return Points.at(unit - First); }
};

/// The single-harmonic coefficients for the harmonics p_d and p_s, from the uncoupled Twiss functions, phases and
/// tunes of a ring that is stable in both planes. Linear in the units, whatever the range.
CouplingCoefficients ComputeCouplingCoefficients(const Model& model, int differenceHarmonic, int sumHarmonic,
                                                 CouplingRange range);

/// The same with all harmonics of each family summed. Its sign is opposite to that of the single-harmonic form; the
/// beta tilt is taken against `model.Coupling.DifferenceHarmonic`.
CouplingCoefficients ComputeSummedCouplingCoefficients(const Model& model, CouplingRange range);

/// The coefficients at every unit of the ring and at its end, kept in `model.Coupling.Coefficients`: both parts in
/// the mode of the difference resonance (`SummedCoupling`, harmonics `DifferenceHarmonic` and `SumHarmonic`), then
/// the sum part again in its own mode (`SummedSumCoupling`) when that differs. C and K at the observer of the fit
/// settings go there too. `Incomplete`, with nothing kept, when the ring has no coupling source.
Status ComputeRingCoupling(Model& model);

}  // namespace kesta

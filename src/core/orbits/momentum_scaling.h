// A particle whose momentum differs from the design momentum by the fraction δ = dp/p sees every magnetic strength
// scaled by 1/(1 + δ).
#pragma once

#include <array>

#include "core/model/model.h"
#include "core/model/unit_kinds.h"

namespace kesta {

/// Whether δ can be a particle's: finite and above −1, where the scaling would divide by zero or turn every magnet
/// round.
bool IsValidMomentumDeviation(double dpp);

/// The number of fields that scale with the momentum.
inline constexpr int MomentumScaledFields = [] {
    int count = 0;
    ForEachUnitField([&](const auto& declared) { count += declared.Facts.ScalesWithMomentum ? 1 : 0; });
    return count;
}();

/// The nominal strengths, kept while they are scaled: the array of each field that scales with the momentum, in the
/// order of `UnitFields`.
struct NominalStrengths {
    std::array<UnitArray<double>, MomentumScaledFields> Strengths;
};

/// Keeps the strength arrays of units 1..N, multiplies them by 1/(1 + δ) and rebuilds the unit matrices.
/// δ must be valid.
NominalStrengths ScaleStrengthsByMomentum(Model& model, double dpp);

/// The strength arrays as they stand.
NominalStrengths KeepNominalStrengths(const Lattice& lattice);

/// Gives units 1..N the nominal strengths times 1/(1 + δ) and rebuilds the unit matrices, also at δ = 0, where the
/// nominal matrices come back. δ must be valid.
void ScaleLatticeToMomentum(Model& model, const NominalStrengths& nominal, double dpp);

/// Puts the nominal strengths back and rebuilds the unit matrices.
void RestoreNominalStrengths(Model& model, const NominalStrengths& nominal);

/// The strength arrays of units 1..N that scale with the momentum, scaled to δ, and the unit matrices built from them,
/// for as long as it lives; the nominal strengths and their matrices come back when it goes, by a return or an
/// exception. δ must be valid.
class ScaledToMomentum {
public:
    ScaledToMomentum(Model& model, double dpp) : model_{model}, nominal_{ScaleStrengthsByMomentum(model, dpp)} {}
    ScaledToMomentum(const ScaledToMomentum&) = delete;
    ScaledToMomentum& operator=(const ScaledToMomentum&) = delete;
    ~ScaledToMomentum() { RestoreNominalStrengths(model_, nominal_); }

private:
    Model& model_;
    NominalStrengths nominal_;
};

}  // namespace kesta

/*
 * Scales the lattice's strengths in place to a particle's momentum and brings them back by copy,
 * not by dividing the factor out, so no rounding remains. A single walk over the scaled fields
 * serves both the keeping and the restoring. Each change of strengths is followed by a rebuild of
 * the unit matrices, which would otherwise belong to the former strengths.
 */
#include "core/orbits/momentum_scaling.h"

#include <cassert>
#include <cmath>
#include <type_traits>

#include "core/model/unit_kinds.h"
#include "core/optics/lattice_matrices.h"

namespace kesta {
namespace {

/// Calls `visit(array of the lattice, place in NominalStrengths)` for each field that scales with the momentum.
template <class L, class Visit>
void ForEachScaledArray(L& lattice, Visit&& visit)
{
    // Counts only the fields that scale, so a field has the same place when it is kept and when it
    // is put back.
    int place = 0;
    ForEachUnitField([&](const auto& declared) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(declared.Place)>, UnitMember<double>>) {
            if (declared.Facts.ScalesWithMomentum) visit(lattice.*declared.Place.InLattice, place++);
        }
    });
}

void SetNominalStrengths(Lattice& lattice, const NominalStrengths& nominal)
{
    ForEachScaledArray(lattice, [&](UnitArray<double>& array, int place) { array = nominal.Strengths[place]; });
}

}  // namespace

bool IsValidMomentumDeviation(double dpp)
{
    return std::isfinite(dpp) && dpp > -1;
}

NominalStrengths ScaleStrengthsByMomentum(Model& model, double dpp)
{
    assert(IsValidMomentumDeviation(dpp));
    Lattice& lattice = model.Lattice;
    // The copy must precede the scaling, or the scaled strengths would be kept as nominal.
    NominalStrengths nominal = KeepNominalStrengths(lattice);
    for (int k = 1; k <= lattice.UnitCount; ++k) ScaleToMomentum(lattice, k, dpp);
    BuildAllUnitMatrices(model);
    return nominal;
}

NominalStrengths KeepNominalStrengths(const Lattice& lattice)
{
    NominalStrengths nominal;
    ForEachScaledArray(lattice, [&](const UnitArray<double>& array, int place) { nominal.Strengths[place] = array; });
    return nominal;
}

void ScaleLatticeToMomentum(Model& model, const NominalStrengths& nominal, double dpp)
{
    assert(IsValidMomentumDeviation(dpp));
    Lattice& lattice = model.Lattice;
    // Starting from the nominal strengths keeps repeated calls from compounding: δ = 0.01 and then
    // 0.02 ends at 1/1.02, not at 1/(1.01·1.02).
    SetNominalStrengths(lattice, nominal);
    if (dpp != 0) {
        for (int k = 1; k <= lattice.UnitCount; ++k) ScaleToMomentum(lattice, k, dpp);
    }
    BuildAllUnitMatrices(model);
}

void RestoreNominalStrengths(Model& model, const NominalStrengths& nominal)
{
    SetNominalStrengths(model.Lattice, nominal);
    BuildAllUnitMatrices(model);
}

}  // namespace kesta

#include "core/orbits/momentum_scaling.h"

#include <cassert>
#include <cmath>

#include "core/model/unit_kinds.h"
#include "core/optics/lattice_matrices.h"

namespace kesta {
namespace {

void SetNominalStrengths(Lattice& lattice, const NominalStrengths& nominal)
{
    lattice.QuadGradient = nominal.QuadGradient;
    lattice.SextupoleStrength = nominal.SextupoleStrength;
    lattice.ThinQuadStrength = nominal.ThinQuadStrength;
    lattice.MultipoleStrength = nominal.MultipoleStrength;
    lattice.SkewQuadStrength = nominal.SkewQuadStrength;
    lattice.SolenoidStrength = nominal.SolenoidStrength;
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
    NominalStrengths nominal{lattice.QuadGradient,      lattice.SextupoleStrength, lattice.ThinQuadStrength,
                             lattice.MultipoleStrength, lattice.SkewQuadStrength,  lattice.SolenoidStrength};
    for (int k = 1; k <= lattice.UnitCount; ++k) ScaleToMomentum(lattice, k, dpp);
    BuildAllUnitMatrices(model);
    return nominal;
}

NominalStrengths KeepNominalStrengths(const Lattice& lattice)
{
    return {lattice.QuadGradient,      lattice.SextupoleStrength, lattice.ThinQuadStrength,
            lattice.MultipoleStrength, lattice.SkewQuadStrength,  lattice.SolenoidStrength};
}

void ScaleLatticeToMomentum(Model& model, const NominalStrengths& nominal, double dpp)
{
    assert(IsValidMomentumDeviation(dpp));
    Lattice& lattice = model.Lattice;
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

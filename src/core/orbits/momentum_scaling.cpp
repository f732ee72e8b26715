#include "core/orbits/momentum_scaling.h"

#include <cassert>
#include <cmath>

#include "core/optics/lattice_matrices.h"

namespace kesta {
namespace {

template <class Arrays, class Visit>
void ForEachStrength(Arrays& arrays, Visit visit)
{
    visit(arrays.QuadGradient);
    visit(arrays.SextupoleStrength);
    visit(arrays.ThinQuadStrength);
    visit(arrays.MultipoleStrength);
    visit(arrays.SkewQuadStrength);
    visit(arrays.SolenoidStrength);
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
    const double factor = 1 / (1 + dpp);
    ForEachStrength(lattice, [&](UnitArray<double>& strength) {
        for (int k = 1; k <= lattice.UnitCount; ++k) strength[k] *= factor;
    });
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
    const double factor = 1 / (1 + dpp);
    auto scaled = [&](UnitArray<double>& strength, const UnitArray<double>& from) {
        for (int k = 1; k <= lattice.UnitCount; ++k) strength[k] = dpp == 0 ? from[k] : from[k] * factor;
    };
    scaled(lattice.QuadGradient, nominal.QuadGradient);
    scaled(lattice.SextupoleStrength, nominal.SextupoleStrength);
    scaled(lattice.ThinQuadStrength, nominal.ThinQuadStrength);
    scaled(lattice.MultipoleStrength, nominal.MultipoleStrength);
    scaled(lattice.SkewQuadStrength, nominal.SkewQuadStrength);
    scaled(lattice.SolenoidStrength, nominal.SolenoidStrength);
    BuildAllUnitMatrices(model);
}

void RestoreNominalStrengths(Model& model, const NominalStrengths& nominal)
{
    Lattice& lattice = model.Lattice;
    lattice.QuadGradient = nominal.QuadGradient;
    lattice.SextupoleStrength = nominal.SextupoleStrength;
    lattice.ThinQuadStrength = nominal.ThinQuadStrength;
    lattice.MultipoleStrength = nominal.MultipoleStrength;
    lattice.SkewQuadStrength = nominal.SkewQuadStrength;
    lattice.SolenoidStrength = nominal.SolenoidStrength;
    BuildAllUnitMatrices(model);
}

}  // namespace kesta

/*
 * Fills the model's array of unit matrices, then the two slots behind the last unit with the
 * uncoupled and the full product. The unit matrices come first, because both products multiply
 * whatever the array holds at that moment. Thin lenses for quadrupole kicks are worked into the
 * unit matrices, so they have to be in place before the products are formed.
 */
#include "core/optics/lattice_matrices.h"

#include "core/model/families.h"
#include "core/optics/matrix_products.h"

namespace kesta {
namespace {

/// Off axis, each unit with a gradient (a quadrupole, a bend) sees an orbit of its own, while one that always couples
/// is a drift along any orbit.
bool SharesFamilyMatrix(UnitKind kind, bool offAxis)
{
    // The gradient is tested first, so a kind that has one and also always couples is still shared
    // on axis only.
    if (KindUses(kind, UnitField::QuadGradient)) return !offAxis;
    return AlwaysCouples(kind);
}

/// Other slots hold a matrix that was put there, or nothing.
bool HasMatrixFormula(UnitKind kind)
{
    return kind != UnitKind::Blank && kind != UnitKind::Unknown && kind != UnitKind::Condensed;
}

void BuildMatrixOfEachUnit(Model& model)
{
    const Lattice& lattice = model.Lattice;
    const UnitArray<int> firstOfFamily = FirstOfFamily(lattice);
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (!HasMatrixFormula(lattice.Kind(k))) continue;
        // Units are taken in ascending order, so the first member's slot is filled before a later
        // one copies it: with a family at units 3 and 7, unit 7 copies slot 3.
        if (firstOfFamily[k] < k && SharesFamilyMatrix(lattice.Kind(k), model.Options.OffAxisOpticsOn)) {
            model.UnitMatrix[k] = model.UnitMatrix[firstOfFamily[k]];
        } else {
            model.UnitMatrix[k] = BuildUnitMatrix(GetUnit(lattice, k), ConditionsAtUnit(model, k));
        }
    }
}

/// Puts the thin lens x' += H·x, z' += V·z before the unit's own plane matrices.
void AddGradientError(Matrix6& r, const Kick& error)
{
    SetPlaneMatrix(r, Plane::Horizontal, GetPlaneMatrix(r, Plane::Horizontal) * ThinLensMatrix(error.H));
    SetPlaneMatrix(r, Plane::Vertical, GetPlaneMatrix(r, Plane::Vertical) * ThinLensMatrix(error.V));
}

}  // namespace

MatrixConditions ConditionsAtUnit(const Model& model, int unit)
{
    const BeamParticle& particle = model.Beam.Particle;
    MatrixConditions conditions;
    // KineticEnergy is per nucleon, hence the nucleon count; a total kinetic energy equal to the
    // rest mass gives γ = 2.
    conditions.RelativisticGamma = 1 + NucleonCount(particle) * particle.KineticEnergy / particle.RestMass;
    if (Includes(model.Options.FringeFieldModel, FringeFieldModel::Dipole)) {
        conditions.FringeFieldIntegral = model.Options.FringeFieldIntegral;
    }
    if (model.Options.OffAxisOpticsOn) {
        const Orbit& orbit = model.Orbit;
        // The mean of the angles at both ends serves for the whole unit. For the last unit this
        // reads element UnitCount + 1, so the orbit has to reach that far.
        conditions.OrbitAngleX = (orbit.OrbitX[unit].Angle + orbit.OrbitX[unit + 1].Angle) / 2;
        conditions.OrbitAngleZ = (orbit.OrbitZ[unit].Angle + orbit.OrbitZ[unit + 1].Angle) / 2;
    }
    return conditions;
}

void BuildAllUnitMatrices(Model& model, GradientErrors errors)
{
    BuildMatrixOfEachUnit(model);
    // That function forms both products itself, after the lenses are in.
    if (errors == GradientErrors::With) return AddGradientErrorLenses(model);
    StoreUncoupledProduct(model.Lattice, model.UnitMatrix);
    model.UnitMatrix[FullProductSlot(model.Lattice)] = MultiplyUnitMatrices(model, 1, model.Lattice.UnitCount);
}

void AddGradientErrorLenses(Model& model)
{
    const int count = model.Lattice.UnitCount;
    if (model.State.ResultValid[Result::QuadrupoleKicks]) {
        for (int k = 1; k <= count; ++k) {
            // The matrix is changed in place, so a second pass without a rebuild would add the
            // same lens twice.
            if (model.Orbit.KickArray[k].H != 0) AddGradientError(model.UnitMatrix[k], model.Orbit.KickArray[k]);
        }
    }
    StoreUncoupledProduct(model.Lattice, model.UnitMatrix);
    model.UnitMatrix[FullProductSlot(model.Lattice)] = MultiplyUnitMatrices(model, 1, count);
}

void StoreUncoupledProduct(const Lattice& lattice, UnitMatrices& matrices)
{
    Matrix6 product;  // its longitudinal rows stay 0
    for (const Plane plane : BothPlanes) {
        SetPlaneMatrix(product, plane, MultiplyUnitPlaneMatrices(lattice, matrices, 1, lattice.UnitCount, plane));
    }
    matrices[UncoupledProductSlot(lattice)] = product;
}

}  // namespace kesta

#include "core/optics/chromaticity.h"

#include "base/numbers.h"
#include "core/optics/chromatic_focusing.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

/// dμ/(dp/p) = −½·∮β·k ds
double PeriodicPhaseSlope(const Model& model, Plane plane)
{
    double sum = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) sum -= ChromaticFocusing(model, k, plane, Weight::Beta);
    return sum / 2;
}

/// Adds up, unit by unit, the exact change of the line's phase advance that the unit's error alone would cause.
double LinePhaseSlope(const Model& model, Plane plane)
{
    constexpr double Dpp = 0.001;
    const Lattice& lattice = model.Lattice;
    const PlaneMatrix whole = GetPlaneMatrix(model.UnitMatrix[UncoupledProductSlot(lattice)], plane);
    const PlaneTwiss start = PlaneTwissAt(model.Twiss, 1, plane);
    const double endBeta = PlaneTwissAt(model.Twiss, lattice.EndSlot(), plane).Beta;

    double sum = 0;
    PlaneMatrix fromStart;
    for (int k = 1; k < lattice.UnitCount; ++k) {  // a lens at the very end changes no phase
        fromStart = UnitPlaneMatrix(lattice, model.UnitMatrix, k, plane) * fromStart;
        const double kick = Dpp * ChromaticFocusing(model, k, plane, Weight::One);
        if (kick == 0) continue;
        const PlaneMatrix toEnd = whole * Inverse(fromStart);
        const PlaneTwiss here = Transport(start, fromStart);
        const double miss = kick * toEnd.R12;  // at the end, per metre of offset here
        // The change has the sign of `along` and passes a quarter turn where `across` changes its sign: there the
        // principal arctangent would take the other branch, off by half a turn from what a weaker lens leads to.
        const double along = miss * toEnd.R12,
                     across = endBeta + miss * (toEnd.R11 * here.Beta - toEnd.R12 * here.Alpha);
        double change = std::atan(along / across);
        if (across < 0) change += std::copysign(Pi, along);
        sum -= change;
    }
    return sum / Dpp;
}

}  // namespace

void ComputeRingChromaticity(Model& model)
{
    const double unit = IsClosedRing(Study::Ring, model.Survey) ? TwoPi : 1;
    model.Twiss.ChromaticityX = PeriodicPhaseSlope(model, Plane::Horizontal) / unit;
    model.Twiss.ChromaticityZ = PeriodicPhaseSlope(model, Plane::Vertical) / unit;
}

void ComputeLineChromaticity(Model& model)
{
    model.Twiss.ChromaticityX = LinePhaseSlope(model, Plane::Horizontal);
    model.Twiss.ChromaticityZ = LinePhaseSlope(model, Plane::Vertical);
}

void ComputeChromaticity(Model& model, Study study)
{
    if (study == Study::Ring) {
        ComputeRingChromaticity(model);
    } else {
        ComputeLineChromaticity(model);
    }
}

}  // namespace kesta

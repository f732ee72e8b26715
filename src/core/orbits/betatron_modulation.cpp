/*
 * Compares perturbed optics with a reference copy and leaves the differences in the model's
 * modulation record. The full computation copies the Twiss arrays, rebuilds the matrices with the
 * gradient errors, has the comparison overwrite the Twiss arrays, and finally rebuilds matrices
 * and optics without errors. The comparison alone does not restore anything, so its caller has to.
 * Readers of the phase shifts must expect the marker value.
 */
#include "core/orbits/betatron_modulation.h"

#include <cmath>

#include "base/kept_values.h"
#include "base/numbers.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"

namespace kesta {
namespace {

constexpr double NoValue = -999;

void RestoreOptics(Model& model, Study study, bool ring)
{
    // The matrices come first, because the optics below is carried through them.
    BuildAllUnitMatrices(model);
    if (ring) {
        ComputePeriodicTwiss(model);
        (void)PropagateTwiss(model, study);  // the optics without errors, which the window had before
    } else {
        PutTwissPoint(model.Twiss, model.Start.TwissStartUnit, model.Start.TwissStartValues);
        (void)PropagateTwiss(model, study, model.Start.TwissStartUnit, 1);  // as the window had them before
    }
}

}  // namespace

Status ComputeBetatronModulation(Model& model, Study study)
{
    const bool ring = study == Study::Ring;
    // A full copy, taken before the perturbed optics overwrites the arrays.
    const Twiss reference = model.Twiss;
    {
        const KeptValues kicks{model.State.ResultValid[Result::QuadrupoleKicks]};
        model.State.ResultValid[Result::QuadrupoleKicks] = true;  // the kicks in memory are read as gradient errors
        BuildAllUnitMatrices(model, GradientErrors::With);
    }
    // The matrices and optics without errors come back, however the modulation ends.
    const Undo restore{[&] { RestoreOptics(model, study, ring); }};
    // The status is worked out before `restore` goes out of scope and brings the optics back.
    return ModulationAgainst(model, study, reference);
}

Status ModulationAgainst(Model& model, Study study, const Twiss& reference)
{
    const int n = model.Lattice.UnitCount;
    const bool ring = study == Study::Ring;
    BetatronModulation& m = model.Modulation;
    const bool stable = ring ? ComputePeriodicTwiss(model).Stable : true;
    // An unstable ring is not propagated at all, and a failed propagation counts as unstable too,
    // in a line as in a ring.
    m.Unstable = !stable || PropagateTwiss(model, study) != Status::Ok;
    // Slot n + 1 is the exit of the last unit. When unstable, every slot gets the marker so that
    // no earlier result survives.
    for (int k = 1; k <= n + 1; ++k) {
        if (m.Unstable) {
            m.DeltaBetaX[k] = m.DeltaBetaZ[k] = m.RelativeBetaX[k] = m.RelativeBetaZ[k] = NoValue;
            continue;
        }
        m.DeltaBetaX[k] = model.Twiss.BetaX[k] - reference.BetaX[k];
        m.DeltaBetaZ[k] = model.Twiss.BetaZ[k] - reference.BetaZ[k];
        // A beta of 11 m against 10 m gives a difference of 1 m and a relative change of 0.1. The
        // reference beta must not be 0.
        m.RelativeBetaX[k] = m.DeltaBetaX[k] / reference.BetaX[k];
        m.RelativeBetaZ[k] = m.DeltaBetaZ[k] / reference.BetaZ[k];
    }
    m.PhaseShiftX = m.Unstable ? NoValue : model.Twiss.MuX[n + 1] - reference.MuX[n + 1];
    m.PhaseShiftZ = m.Unstable ? NoValue : model.Twiss.MuZ[n + 1] - reference.MuZ[n + 1];
    return m.Unstable ? Status::Unstable : Status::Ok;
}

double ModulationPhaseShift(const Model& model, Study study, Plane plane)
{
    const double shift = plane == Plane::Horizontal ? model.Modulation.PhaseShiftX : model.Modulation.PhaseShiftZ;
    if (model.Modulation.Unstable) return shift;  // the marker, as it stands
    const bool closedRing = study == Study::Ring && model.Survey.IsCircularMachine;
    // In a closed ring 0.0628 rad becomes a tune shift of 0.01. A ring study of a machine that is
    // not circular keeps radians.
    return closedRing ? shift / TwoPi : shift;
}

double NormalisedOrbit(const Model& model, Plane plane, int unit)
{
    const bool h = plane == Plane::Horizontal;
    const double y = (h ? model.Orbit.OrbitX : model.Orbit.OrbitZ)[unit].Position;
    // Beta must be positive here, so the optics has to be in memory. An orbit of 2 mm at a beta of
    // 4 m gives 0.001.
    return y / std::sqrt((h ? model.Twiss.BetaX : model.Twiss.BetaZ)[unit]);
}

}  // namespace kesta

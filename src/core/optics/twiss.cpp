/*
 * Finds the matched Twiss values of a ring and carries beta, alpha, dispersion and phase unit by
 * unit through the lattice. Slot k of the Twiss arrays belongs to the entry of unit k, and slot k
 * + 1 to its exit. Starting values must stand in the model before a propagation, put there by the
 * periodic solution or by the caller. A fresh propagation resets the beam and the phases and then
 * runs the shared forward loop; a continuation enters that loop directly and builds on the phases
 * already stored.
 */
#include "core/optics/twiss.h"

#include "base/numbers.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/scatterers.h"

namespace kesta {
namespace {

// Reads slot `unit` + 1, so units must be undone in descending order, each from the result of the
// one before.
void StepBack(Model& model, int unit, Plane plane)
{
    const PlaneMatrix m = UnitPlaneMatrix(model.Lattice, model.UnitMatrix, unit, plane);
    SetPlaneTwiss(model.Twiss, unit, plane, Transport(PlaneTwissAt(model.Twiss, unit + 1, plane), Inverse(m)));
}

void StartBeamAlongLine(BeamAlongLine& line, const Beam& beam)
{
    line.ScatteredEmittanceX[1] = beam.EmittanceH;
    line.ScatteredEmittanceZ[1] = beam.EmittanceV;
    line.Transmission[1] = 1;
    line.UnitKineticEnergy[1] = beam.Particle.KineticEnergy;
    line.UnitMomentum[1] = beam.Particle.Momentum;
    line.AverageDpp[1] = beam.MomentumDeviation;
    line.DppSpread[1] = beam.MomentumSpread;
}

void StoreTunes(Model& model, Study study)
{
    // A phase of 4π at the end slot is stored as 2 for a closed ring, but as 12.57 for a line.
    const double unit = IsClosedRing(study, model.Survey) ? TwoPi : 1;
    model.Twiss.TuneX = model.Twiss.MuX[model.Lattice.EndSlot()] / unit;
    model.Twiss.TuneZ = model.Twiss.MuZ[model.Lattice.EndSlot()] / unit;
}

template <Phases phases>
Status ContinueForward(Model& model, Study study, int first, int last)
{
    const Lattice& lattice = model.Lattice;
    Twiss& twiss = model.Twiss;
    const bool scatterers = model.Options.ScatterersInBeam;
    // The two planes side by side, their values carried from one unit to the next: each step waits on the one
    // before it, and the other plane's step fills the wait.
    PlaneTwiss x = PlaneTwissAt(twiss, first, Plane::Horizontal), z = PlaneTwissAt(twiss, first, Plane::Vertical);
    for (int k = first; k <= last; ++k) {
        const PlaneMatrix mx = UnitPlaneMatrix(lattice, model.UnitMatrix, k, Plane::Horizontal);
        const PlaneMatrix mz = UnitPlaneMatrix(lattice, model.UnitMatrix, k, Plane::Vertical);
        if constexpr (phases == Phases::Advance) {
            // The advance depends on the values at the unit's entry, so it must be taken before
            // `x` and `z` are transported.
            twiss.MuX[k + 1] = twiss.MuX[k] + PhaseAdvance(x, mx);
            twiss.MuZ[k + 1] = twiss.MuZ[k] + PhaseAdvance(z, mz);
        }
        x = Transport(x, mx);
        z = Transport(z, mz);
        SetPlaneTwiss(twiss, k + 1, Plane::Horizontal, x);
        SetPlaneTwiss(twiss, k + 1, Plane::Vertical, z);
        if (scatterers) {
            // The carried values are already stored in slot k + 1 here and are read back
            // afterwards; otherwise the next unit would start from the ellipses as they were
            // before the scatterer.
            if (ApplyScattererToBeam(model, k) != Status::Ok) {
                ClearLineBehindStop(model, k);
                return Status::Unstable;
            }
            x = PlaneTwissAt(twiss, k + 1, Plane::Horizontal);  // the scatterer blows the ellipses up
            z = PlaneTwissAt(twiss, k + 1, Plane::Vertical);
        }
    }
    if constexpr (phases == Phases::Advance) StoreTunes(model, study);

    // What is not finite somewhere stays so to the end.
    const auto isPhysical = [&](Plane plane) { return IsPhysical(PlaneTwissAt(twiss, last + 1, plane)); };
    return std::ranges::all_of(BothPlanes, isPhysical) ? Status::Ok : Status::Unstable;
}

Status PropagateForward(Model& model, Study study, int first, int last)
{
    StartBeamAlongLine(model.Scattered, model.Beam);
    // The forward loop adds to the phases it finds at `first`, so they have to be zeroed before it
    // starts.
    model.Twiss.MuX[first] = model.Twiss.MuZ[first] = 0;
    return ContinueForward<Phases::Advance>(model, study, first, last);
}

}  // namespace

bool IsClosedRing(Study study, const Survey& survey)
{
    return study == Study::Ring && survey.IsCircularMachine;
}

PeriodicSolution ComputePeriodicTwiss(Model& model)
{
    const Matrix6& turn = model.UnitMatrix[UncoupledProductSlot(model.Lattice)];
    const PlaneMatrix turnX = GetPlaneMatrix(turn, Plane::Horizontal), turnZ = GetPlaneMatrix(turn, Plane::Vertical);
    const std::optional<PlaneTwiss> x = PeriodicTwiss(turnX), z = PeriodicTwiss(turnZ);
    const bool stable = x && z;
    // If either plane is unstable, neither is written and slot 1 keeps its former values; the
    // cosines are returned all the same.
    if (stable) {
        SetPlaneTwiss(model.Twiss, 1, Plane::Horizontal, *x);
        SetPlaneTwiss(model.Twiss, 1, Plane::Vertical, *z);
    }
    model.State.TwissSolutionValid = stable;
    return {.Stable = stable, .CosMuX = CosPhaseAdvance(turnX), .CosMuZ = CosPhaseAdvance(turnZ)};
}

bool IsUncoupledTurnStable(const Model& model)
{
    const Matrix6& turn = model.UnitMatrix[UncoupledProductSlot(model.Lattice)];
    return std::ranges::all_of(BothPlanes,
                               [&](Plane plane) { return PeriodicTwiss(GetPlaneMatrix(turn, plane)).has_value(); });
}

Status PropagateTwiss(Model& model, Study study, int first, int last)
{
    first = std::clamp(first, 1, model.Lattice.EndSlot());
    if (first < last) return PropagateForward(model, study, first, std::min(last, model.Lattice.UnitCount));
    // With `first` = 4 and `last` = 2, units 3, 2 and 1 are undone in turn, and the whole lattice
    // then follows from slot 1, whatever `last` is. With `first` = 1 there is nothing to undo.
    for (int k = first - 1; k >= 1; --k) {
        for (const Plane plane : BothPlanes) StepBack(model, k, plane);
    }
    return PropagateTwiss(model, study);
}

Status PropagateTwiss(Model& model, Study study)
{
    return PropagateForward(model, study, 1, model.Lattice.UnitCount);
}

Status ContinueTwiss(Model& model, Study study, int first, Phases phases)
{
    first = std::clamp(first, 1, model.Lattice.EndSlot());
    const int last = model.Lattice.UnitCount;
    // The phase mode becomes a template argument here, so the loop over the units does not test it
    // at each step.
    return phases == Phases::Advance ? ContinueForward<Phases::Advance>(model, study, first, last)
                                     : ContinueForward<Phases::Keep>(model, study, first, last);
}

}  // namespace kesta

#include "core/optics/twiss.h"

#include "base/numbers.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/scatterers.h"

namespace kesta {
namespace {

void StepForward(Model& model, int unit, Plane plane)
{
    const PlaneMatrix m = UnitPlaneMatrix(model.Lattice, model.UnitMatrix, unit, plane);
    const PlaneTwiss entry = PlaneTwissAt(model.Twiss, unit, plane);
    SetPlaneTwiss(model.Twiss, unit + 1, plane, Transport(entry, m));
    UnitArray<double>& mu = InPlane(plane, model.Twiss.MuX, model.Twiss.MuZ);
    mu[unit + 1] = mu[unit] + PhaseAdvance(entry, m);
}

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

void StoreTunes(Model& model)
{
    const double unit = IsClosedRing(model) ? TwoPi : 1;
    model.Twiss.TuneX = model.Twiss.MuX[model.Lattice.EndSlot()] / unit;
    model.Twiss.TuneZ = model.Twiss.MuZ[model.Lattice.EndSlot()] / unit;
}

Status ContinueForward(Model& model, int first, int last)
{
    const Twiss& twiss = model.Twiss;
    for (int k = first; k <= last; ++k) {
        for (const Plane plane : BothPlanes) StepForward(model, k, plane);
        if (model.Options.ScatterersInBeam && ApplyScattererToBeam(model, k) != Status::Ok) {
            ClearLineBehindStop(model, k);
            return Status::Unstable;
        }
    }
    StoreTunes(model);

    // What is not finite somewhere stays so to the end.
    const auto isPhysical = [&](Plane plane) { return IsPhysical(PlaneTwissAt(twiss, last + 1, plane)); };
    return std::ranges::all_of(BothPlanes, isPhysical) ? Status::Ok : Status::Unstable;
}

Status PropagateForward(Model& model, int first, int last)
{
    StartBeamAlongLine(model.Scattered, model.Beam);
    model.Twiss.MuX[first] = model.Twiss.MuZ[first] = 0;
    return ContinueForward(model, first, last);
}

}  // namespace

bool IsClosedRing(const Model& model)
{
    return model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine;
}

PeriodicSolution ComputePeriodicTwiss(Model& model)
{
    const Matrix6& turn = model.UnitMatrix[UncoupledProductSlot(model.Lattice)];
    const PlaneMatrix turnX = GetPlaneMatrix(turn, Plane::Horizontal), turnZ = GetPlaneMatrix(turn, Plane::Vertical);
    const std::optional<PlaneTwiss> x = PeriodicTwiss(turnX), z = PeriodicTwiss(turnZ);
    const bool stable = x && z;
    if (stable) {
        SetPlaneTwiss(model.Twiss, 1, Plane::Horizontal, *x);
        SetPlaneTwiss(model.Twiss, 1, Plane::Vertical, *z);
    }
    model.State.TwissSolutionValid = stable;
    return {.Stable = stable, .CosMuX = CosPhaseAdvance(turnX), .CosMuZ = CosPhaseAdvance(turnZ)};
}

Status PropagateTwiss(Model& model, int first, int last)
{
    first = std::clamp(first, 1, model.Lattice.EndSlot());
    if (first < last) return PropagateForward(model, first, std::min(last, model.Lattice.UnitCount));
    for (int k = first - 1; k >= 1; --k) {
        for (const Plane plane : BothPlanes) StepBack(model, k, plane);
    }
    return PropagateTwiss(model);
}

Status PropagateTwiss(Model& model)
{
    return PropagateForward(model, 1, model.Lattice.UnitCount);
}

Status ContinueTwiss(Model& model, int first)
{
    return ContinueForward(model, std::clamp(first, 1, model.Lattice.EndSlot()), model.Lattice.UnitCount);
}

}  // namespace kesta

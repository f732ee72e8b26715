/*
 * Takes a run through its stages: `BeginOffAxisRun` prepares the lattice and the start, a search
 * or a tracked trajectory gives the orbit, and the lattice is rebuilt along it before its optics
 * is worked out and kept. A ring does the last part in `CompleteOffAxisRun`; a line calls
 * `RebuildAlongOrbit`, waits for its start values and ends in `FinishLineOffAxisRun`. The stages
 * share one record, chosen by the run count, which therefore rises only when a run is kept. A
 * distorted orbit goes the same way but fills a summary and takes no place in the store.
 */
#include "core/orbits/off_axis_optics.h"

#include "core/files/snapshots.h"
#include "core/model/kicks.h"
#include "core/model/points.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/orbit_point.h"
#include "core/optics/survey.h"
#include "core/optics/transition_gamma.h"
#include "core/optics/twiss.h"
#include "core/optics/w_vectors.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/distorted_orbit_lattice.h"
#include "core/orbits/momentum_scaling.h"
#include "core/orbits/off_momentum_orbit.h"
#include "core/particle/trajectory.h"
#include "core/studies/central_optics.h"

namespace kesta {
namespace {

/// The record that the run in progress fills.
OrbitRecord& RunRecord(Model& model, bool distortedOrbit)
{
    if (distortedOrbit) return model.OffAxis.DistortedOrbitSummary;
    // The record behind the last stored run, so with 3 runs stored it is number 4; in a full store
    // it is the last one. Repeated searches overwrite the same record until `KeepRun` raises the
    // count.
    return model.OffAxis.EquilibriumOrbitStore[std::min(model.Snapshots.RunRecordCount + 1, MaxEquilibriumOrbits)];
}

SurveyPoint PlaceOf(const OrbitPoint& point)
{
    return {.X = {point.Position.X, point.HorizontalAngle},
            .Y = {point.Position.Y, 0},
            .Z = {point.Position.Z, point.Elevation}};
}

/// The lattice has just been read or rebuilt: checked, with nothing computed from it.
void AdoptLattice(Model& model)
{
    SetResultValid(model, Result::Lattice);
    model.State.LatticeCheckedOk = true;
    model.State.LatticeCompressed = false;
    BuildAllUnitMatrices(model);
    SetResultValid(model, Result::Matrices);
}

/// The survey from the orbit's place. An off-axis lattice no longer closes on itself, so the classification of the
/// ring is kept.
void SurveyAlongOrbit(Model& model, const SurveyPoint& place)
{
    model.State.ResultValid[Result::OffAxisOrbit] = true;
    ComputeSurveyGeometry(model, model.Options.GeometryOverrideMode, place);
    SetResultValid(model, Result::Geometry);
}

/// After a periodic solution was found; `Unstable` if the functions do not stay finite round the ring.
Status FinishRingOptics(Model& model)
{
    // Failure leaves before the Twiss functions are marked valid, and before the chromaticity is
    // computed from them.
    if (const Status status = PropagateTwiss(model, Study::Ring); status != Status::Ok) return status;
    ComputeChromaticity(model, Study::Ring);
    // Depends on the ring's classification, which is why the callers carry that flag across the
    // rebuilding of the lattice.
    if (model.Survey.IsCircularMachine) model.Twiss.TransitionGamma = ComputeTransitionGamma(model);
    SetResultValid(model, Result::Twiss);
    return Status::Ok;
}

}  // namespace

bool IsRunStoreFull(const Model& model)
{
    return model.Snapshots.RunRecordCount >= MaxEquilibriumOrbits;
}

void DropLastRun(Model& model)
{
    // Run 1 is the central one and is never dropped. From 9 runs the count falls to 8, and
    // `RunRecord` then gives record 9 to the next run.
    if (model.Snapshots.RunRecordCount <= 1) return;
    --model.Snapshots.RunRecordCount;
    model.OffAxis.EquilibriumOrbitCount = std::max(1, model.OffAxis.EquilibriumOrbitCount - 1);
    model.OffAxis.EquilibriumOrbitCurrent = model.OffAxis.EquilibriumOrbitCount;
}

// The momentum is checked before anything is changed, so `InvalidMomentum` leaves the model as it
// was. `NoRoom` and `Unstable` come after options and results have been altered, so a caller must
// then return to the central orbit.
OffAxisStatus BeginOffAxisRun(Model& model, Study study, double dpp, bool distortedOrbit)
{
    if (!IsValidMomentumDeviation(dpp)) return OffAxisStatus::InvalidMomentum;
    if (!distortedOrbit && model.SpaceCharge.IncoherentSpaceChargeOn) {
        // Starts at 2 to spare the central run; the three counters then go back to 1 together, as
        // they must agree on which runs exist.
        for (int run = 2; run <= model.Snapshots.RunRecordCount; ++run) EraseTempLattice(model, RunSnapshot(run));
        model.Snapshots.RunRecordCount = model.OffAxis.EquilibriumOrbitCount = model.OffAxis.EquilibriumOrbitCurrent =
            1;
    }
    if (distortedOrbit) {
        PurgeKicksOfOtherKind(model, Result::DipoleKicks);
        model.State.ResultValid[Result::DistortedOrbit] = false;  // until this run has rebuilt the lattice
    }
    (distortedOrbit ? model.Options.DistortedOrbitOn : model.Options.OffAxisOpticsOn) = true;
    if (InsertOrbitPseudoUnits(model, study, distortedOrbit) != InsertionStatus::Done) return OffAxisStatus::NoRoom;
    if (distortedOrbit && dpp != 0) {
        // The kick units are dipoles set for the design momentum, which bend a particle of dp/p by 1/(1 + dp/p) of
        // their kicks, as the strengths of the magnets are scaled for the search.
        const double factor = 1 / (1 + dpp);
        // Runs after the insertion, so that `UnitCount` takes in the inserted units. At dp/p =
        // 0.02 a kick of 1 mrad becomes 0.980 mrad.
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            model.Orbit.KickArray[k].H *= factor;
            model.Orbit.KickArray[k].V *= factor;
        }
    }

    // A lattice along an earlier distorted orbit need not close on itself: the ring keeps the classification it had.
    const bool circular = model.Survey.IsCircularMachine;
    BuildAllUnitMatrices(model);
    SetResultValid(model, Result::Matrices);
    ComputeSurveyGeometry(model);
    model.Survey.IsCircularMachine = circular;
    SetResultValid(model, Result::Geometry);
    // A ring needs the periodic solution before its functions can be propagated; a line goes on
    // from the start values it already has.
    if (study == Study::Ring && !ComputePeriodicTwiss(model).Stable) return OffAxisStatus::Unstable;
    if (PropagateTwiss(model, study) != Status::Ok) return OffAxisStatus::Unstable;
    SetResultValid(model, Result::Twiss);
    StoreReferenceTwiss(model);

    // The off-axis orbit is the one without kicks; the distorted orbit's kicks now stand at their kick units.
    if (!distortedOrbit) PurgeKicks(model.Orbit);
    SetResultValid(model, Result::DipoleKicks);
    model.Orbit.MultiTurnDisplay = false;
    model.Orbit.DisplayTurnCount = 1;
    if (distortedOrbit && study != Study::Ring) {
        model.Beam.MomentumDeviation = dpp;  // a line's trajectory starts where the user put it
        return OffAxisStatus::Ok;
    }
    // Reads the dispersion at unit 1, so it must follow the Twiss functions above. A dispersion of
    // 2 m at dp/p = 0.01 starts the search at 0.02 m.
    SeedOrbitFromDispersion(model, dpp);
    // The kicks, now in their units, would leave a search from there far off.
    if (distortedOrbit) SeedOrbitFromLinearTurn(model);
    return OffAxisStatus::Ok;
}

int NearestStoredRun(const Model& model, double dpp)
{
    // The central run is taken at dp/p = 0 to begin with, so run 1 is the answer even for an empty
    // store. With runs at 0, 0.01 and 0.03, a `dpp` of 0.018 lies 0.018, 0.008 and 0.012 away and
    // gives run 2. The strict comparison keeps the earlier of two equals.
    int nearest = 1;
    double distance = std::abs(dpp);
    for (int run = 1; run <= std::min(model.Snapshots.RunRecordCount, MaxEquilibriumOrbits); ++run) {
        const double d = std::abs(dpp - model.OffAxis.EquilibriumOrbitStore[run].MomentumDeviation);
        if (d < distance) nearest = run, distance = d;
    }
    return nearest;
}

TurnClosure SearchOffAxisOrbit(Model& model, bool distortedOrbit)
{
    const TurnClosure closure = SearchOrbitAtMomentum(model);
    OrbitRecord& record = RunRecord(model, distortedOrbit);
    record.MomentumDeviation = model.Beam.MomentumDeviation;
    // Read after the search, which improves the start in slot 1, so the record holds the improved
    // start and not the seed.
    record.X = model.Orbit.OrbitX[1];
    record.Z = model.Orbit.OrbitZ[1];
    record.ClosureX = closure.X;
    record.ClosureZ = closure.Z;
    return closure;
}

TurnClosure TrackOffAxisTrajectory(Model& model, bool distortedOrbit)
{
    TrackTrajectory(model, 1, model.Lattice.EndSlot(), {.NonlinearKicks = true, .CoupledTransport = false});
    return RecordLineTrajectory(model, distortedOrbit);
}

TurnClosure RecordLineTrajectory(Model& model, bool distortedOrbit)
{
    const Coordinate startX = model.Orbit.OrbitX[1], startZ = model.Orbit.OrbitZ[1];
    const TurnClosure change = ClosureOf(model.Orbit, model.Lattice.UnitCount, startX, startZ);
    OrbitRecord& record = RunRecord(model, distortedOrbit);
    record.MomentumDeviation = model.Beam.MomentumDeviation;
    record.X = startX;
    record.Z = startZ;
    // For a line these fields hold the change from start to end, which is no error and need not
    // approach 0.
    record.ClosureX = change.X;
    record.ClosureZ = change.Z;
    return change;
}

void RebuildAlongOrbit(Model& model, Study study, bool distortedOrbit)
{
    OrbitRecord& record = RunRecord(model, distortedOrbit);
    // The place must be taken before the lattice is rebuilt, while the orbit still belongs to the
    // units it was found in. It is kept in the record because `ResetStoredRun` starts its survey
    // from it again.
    record.Place = PlaceOf(ComputeOrbitPointInSpace(model, study, 1));
    const bool circular = model.Survey.IsCircularMachine;
    BuildDistortedOrbitLattice(model, study);
    AdoptLattice(model);
    // Put back before the survey and the optics, which are to see the classification of the ring
    // as it was before the rebuild.
    model.Survey.IsCircularMachine = circular;
    SurveyAlongOrbit(model, record.Place);
    // `SurveyAlongOrbit` marks the off-axis orbit valid for both kinds of run; a distorted orbit
    // has to take that back.
    if (distortedOrbit) model.State.ResultValid[Result::OffAxisOrbit] = false;
    (distortedOrbit ? model.Options.DistortedOrbitOn : model.Options.OffAxisOpticsOn) = true;
}

namespace {

/// What every run that got its optics keeps: the walls along the orbit, the phase advances, and the stored run.
void KeepRun(Model& model, Study study, bool distortedOrbit)
{
    ShiftChamberWallsToOrbit(model);
    // Fetched before the count is raised below; afterwards `RunRecord` would name the record of
    // the next run.
    OrbitRecord& record = RunRecord(model, distortedOrbit);
    const int n = model.Lattice.UnitCount;
    // Slot n + 1 lies behind the last unit, so it holds the phase advance over the whole lattice.
    record.PhaseAdvanceX = model.Twiss.MuX[n + 1];
    record.PhaseAdvanceZ = model.Twiss.MuZ[n + 1];
    if (distortedOrbit) {
        SetResultValid(model, Result::DistortedOrbit);
        if (study == Study::Ring) SetResultValid(model, Result::ClosedOrbit);
        return;
    }
    model.State.ResultValid[Result::OffAxisOrbit] = true;
    // The number of the snapshot is the raised count: with only the central run stored it becomes
    // 2, the lowest that `ResetStoredRun` accepts. The count has no upper limit here, so a full
    // store must be relieved by `DropLastRun` beforehand.
    const int run = ++model.Snapshots.RunRecordCount;
    model.OffAxis.EquilibriumOrbitCount = std::min(model.OffAxis.EquilibriumOrbitCount + 1, MaxEquilibriumOrbits);
    model.OffAxis.EquilibriumOrbitCurrent = model.OffAxis.EquilibriumOrbitCount;
    // Saved last, when the walls have been moved and the validity flags set.
    SaveTempLattice(model, RunSnapshot(run));
}

}  // namespace

Status FinishLineOffAxisRun(Model& model, bool distortedOrbit)
{
    // A failure returns before `KeepRun`, so neither the count nor a snapshot is touched, though
    // the lattice stays rebuilt.
    if (const Status status = PropagateTwiss(model, Study::Line, model.Orbit.TrajectoryStartUnit, 1);
        status != Status::Ok)
        return status;
    ComputeChromaticity(model, Study::Line);
    SetResultValid(model, Result::Twiss);
    KeepRun(model, Study::Line, distortedOrbit);
    if (!distortedOrbit) model.State.ResultValid[Result::OffAxisOrbit] = true;
    return Status::Ok;
}

OffAxisOptics CompleteOffAxisRun(Model& model, bool distortedOrbit)
{
    RebuildAlongOrbit(model, Study::Ring, distortedOrbit);
    const PeriodicSolution periodic = ComputePeriodicTwiss(model);
    if (!periodic.Stable) {
        // The trace tells how far the plane is from stability: a `CosMuX` of 1.05 gives 2.1,
        // outside the range −2 to 2 to which stable motion is bound.
        return {.Status = OffAxisStatus::Unstable, .TraceX = 2 * periodic.CosMuX, .TraceZ = 2 * periodic.CosMuZ};
    }
    if (FinishRingOptics(model) != Status::Ok) {
        // Here a periodic solution was found but the functions did not stay finite, so the traces
        // returned may well lie within ±2.
        return {.Status = OffAxisStatus::Unstable, .TraceX = 2 * periodic.CosMuX, .TraceZ = 2 * periodic.CosMuZ};
    }
    KeepRun(model, Study::Ring, distortedOrbit);
    return {};
}

void CutLineAtStartUnit(Model& model)
{
    const int start = model.Orbit.TrajectoryStartUnit, n = model.Lattice.UnitCount;
    // A start at unit 1 has nothing in front of it, and one beyond the line names no unit; both
    // leave the model alone.
    if (start <= 1 || start > n) return;
    std::vector<Unit> units = GetUnits(model.Lattice);
    units.erase(units.begin(), units.begin() + (start - 1));
    Orbit& orbit = model.Orbit;
    // Moves the kicks along with their units, upwards so that each slot is read before it is
    // overwritten. With 10 units and start 4, slot 1 takes kick 4, slot 7 takes kick 10, and slots
    // 8 to 10 become zero.
    for (int k = 1; k <= n; ++k) orbit.KickArray[k] = k + start - 1 <= n ? orbit.KickArray[k + start - 1] : Kick{};
    // From here to the survey, `start` still counts in the old numbering, so these values are
    // moved before the shortened list goes into the lattice.
    PutTwissPoint(model.Twiss, 1, GetTwissPoint(model.Twiss, start));
    orbit.OrbitX[1] = orbit.OrbitX[start];
    orbit.OrbitZ[1] = orbit.OrbitZ[start];
    Survey& survey = model.Survey;
    survey.SurveyX[1] = survey.SurveyX[start];
    survey.SurveyY[1] = survey.SurveyY[start];
    survey.SurveyZ[1] = survey.SurveyZ[start];
    SetUnits(model.Lattice, units, BlankUnit(model.Settings));
    // Without this a second call would cut the line again by the same number of units.
    orbit.TrajectoryStartUnit = 1;
}

Status ResetStoredRun(Model& model, Study study, int run)
{
    // Refused before the lattice is touched, so the current run stays in place.
    if (run < 2 || run > model.OffAxis.EquilibriumOrbitCount) return Status::Incomplete;
    // Taken before the snapshot is loaded, so that the flag is that of the ring in use.
    const bool circular = model.Survey.IsCircularMachine;
    if (!LoadTempLattice(model, RunSnapshot(run))) return Status::Incomplete;
    model.Options.OffAxisOpticsOn = true;  // the matrices follow the orbit kept with the lattice
    AdoptLattice(model);
    model.Survey.IsCircularMachine = circular;
    SurveyAlongOrbit(model, model.OffAxis.EquilibriumOrbitStore[run].Place);
    // `FinishLineStoredRun` finds its record through this number, so a line's reset must come
    // before it.
    model.OffAxis.EquilibriumOrbitCurrent = run;
    if (study != Study::Ring) return Status::Ok;
    if (!ComputePeriodicTwiss(model).Stable) return Status::Unstable;
    if (const Status status = FinishRingOptics(model); status != Status::Ok) return status;
    model.State.ResultValid[Result::OffAxisOrbit] = true;
    return Status::Ok;
}

Status FinishLineStoredRun(Model& model)
{
    if (const Status status = PropagateTwiss(model, Study::Line, model.Orbit.TrajectoryStartUnit, 1);
        status != Status::Ok)
        return status;
    // The record of the run in use, not `RunRecord`, which would name the one behind the last
    // stored run.
    OrbitRecord& record = model.OffAxis.EquilibriumOrbitStore[model.OffAxis.EquilibriumOrbitCurrent];
    record.PhaseAdvanceX = model.Twiss.MuX[model.Lattice.EndSlot()];
    record.PhaseAdvanceZ = model.Twiss.MuZ[model.Lattice.EndSlot()];
    ComputeChromaticity(model, Study::Line);
    SetResultValid(model, Result::Twiss);
    // The central lattice, whose start values were revised, stays the central one.
    const bool offAxis = model.OffAxis.EquilibriumOrbitCurrent > 1;
    if (offAxis) model.Options.OffAxisOpticsOn = true;
    model.State.ResultValid[Result::OffAxisOrbit] = offAxis;
    return Status::Ok;
}

}  // namespace kesta

/*
 * Derives matrices, survey, Twiss functions and chromaticity from the lattice in memory, in the
 * order in which each step needs the one before. The model is the shared state: results are
 * written into it and flagged there, and stored snapshots hold the lattice that can be put back.
 * Adopting a lattice drops the stored runs and makes it the study snapshot; returning from an
 * off-axis or distorted orbit loads a snapshot and rebuilds the optics on it.
 */
#include "core/studies/central_optics.h"

#include "core/files/snapshots.h"
#include "core/model/kicks.h"
#include "core/model/points.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/survey.h"
#include "core/optics/transition_gamma.h"
#include "core/optics/twiss.h"
#include "core/optics/w_vectors.h"
#include "core/studies/space_charge_study.h"
#include "core/studies/study_entry.h"

namespace kesta {

Status RecomputeOptics(Model& model, Study study)
{
    // The survey comes before the chromaticity step, which reads it to tell whether the ring
    // closes. An unstable ring returns early, with matrices and survey already renewed but no
    // Twiss functions carried.
    const bool isRing = study == Study::Ring;
    BuildAllUnitMatrices(model);
    ComputeSurveyGeometry(model);
    if (isRing && !ComputePeriodicTwiss(model).Stable) return Status::Unstable;
    if (const Status status = PropagateTwiss(model, study); status != Status::Ok) return status;
    ComputeChromaticityAndTransition(model, study);
    return Status::Ok;
}

void ComputeChromaticityAndTransition(Model& model, Study study)
{
    ComputeChromaticity(model, study);
    // For a line or a ring that does not close, the transition gamma keeps its former value.
    if (IsClosedRing(study, model.Survey)) model.Twiss.TransitionGamma = ComputeTransitionGamma(model);
}

void AdoptAsCentralLattice(Model& model)
{
    // The old count bounds this loop, so it is reset only afterwards: with 3 runs, a count set to
    // 1 first would leave the snapshots of runs 2 and 3 behind.
    for (int run = 1; run <= model.Snapshots.RunRecordCount; ++run) EraseTempLattice(model, RunSnapshot(run));
    SaveTempLattice(model, Snapshot::Study);
    model.Snapshots.RunRecordCount = 1;
    model.OffAxis.EquilibriumOrbitCount = model.OffAxis.EquilibriumOrbitCurrent = 1;
    RecordCentralPhaseAdvances(model);
    StoreReferenceTwiss(model);
}

void RecordCentralPhaseAdvances(Model& model)
{
    OrbitRecord& central = model.OffAxis.EquilibriumOrbitStore[1];
    central.PhaseAdvanceX = model.Twiss.MuX[model.Lattice.EndSlot()];
    central.PhaseAdvanceZ = model.Twiss.MuZ[model.Lattice.EndSlot()];
}

void SetSigmaMatrixFromTwiss(Model& model)
{
    PropagateSigmaMatrixFromTwiss(model);
}

StudyFollowUp RenewGeometry(Model& model)
{
    ComputeSurveyGeometry(model);
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    SetResultValid(model, Result::Geometry);
    SetActionCode(model.State, "G");
    return {StudyOutcome::ShowGeometryTable, TableFromTop};
}

void ClearResultsDirectly(Model& model, int first, int last)
{
    // Both ends are included, and first above last clears nothing. The callers pass bare numbers,
    // so a change in the order of the Result enumerators changes what they clear.
    for (int index = first; index <= last; ++index) model.State.ResultValid[static_cast<Result>(index)] = false;
}

StudyFollowUp ReturnToCentralOrbit(Model& model, Study study, StudyDialogs& dialogs)
{
    OpticsOptions& options = model.Options;
    if (!options.OffAxisOpticsOn && !options.DistortedOrbitOn) {
        dialogs.Tell(StudyMessage::CentralOrbitAlreadySet);
        return {StudyOutcome::Unchanged};
    }
    const bool isRing = study == Study::Ring;
    // A distorted-orbit run given up before its lattice followed the orbit leaves its kicks in its kick units, which
    // go with that lattice.
    if (options.DistortedOrbitOn && !model.State.ResultValid[Result::DistortedOrbit]) PurgeKicks(model.Orbit);
    // Only a ring takes the lattice from before the eddy currents; a line goes back to the study
    // lattice even with that option on.
    const Snapshot central = isRing && options.EddyCurrentsOn ? Snapshot::BeforeEddyCurrents : Snapshot::Study;
    if (!LoadTempLattice(model, central)) dialogs.Tell(StudyMessage::StudyLatticeUnreadable);

    SetResultValid(model, Result::Lattice);
    model.State.LatticeCheckedOk = true;
    model.State.LatticeCompressed = false;
    // Cleared only now, because the choice to purge the kicks still reads DistortedOrbitOn.
    options.OffAxisOpticsOn = options.DistortedOrbitOn = false;
    BuildAllUnitMatrices(model);
    SetResultValid(model, Result::Matrices);
    ComputeSurveyGeometry(model);
    SetResultValid(model, Result::Geometry);
    // A line has no periodic condition to fail, so its solution counts as valid at once.
    if (!isRing) {
        model.State.TwissSolutionValid = true;
        PutTwissPoint(model.Twiss, model.Start.TwissStartUnit, model.Start.TwissStartValues);
    }

    if (model.SpaceCharge.IncoherentSpaceChargeOn) {
        if (RunSpaceChargeConvergence(model, study, dialogs) == ConvergenceAnswer::Reset) {
            return SwitchSpaceChargeOff(model, study, SpaceChargeKind::Incoherent, dialogs);
        }
    } else if (isRing) {
        ComputePeriodicTwiss(model);
    }
    // Judged by the flag rather than by a returned status, so that one test serves both the
    // space-charge iteration and the plain periodic solution.
    if (isRing && !model.State.TwissSolutionValid) {
        dialogs.Tell(StudyMessage::UnstableReturningToMain);
        return ReturnToMainWindow(model, study, dialogs);
    }
    // A line starts again from the values just put back; those at its input unit are the off-axis ones.
    // Either way the optics are those of the central lattice, which the window had before the orbit was followed.
    if (isRing) {
        (void)PropagateTwiss(model, study);
    } else if (!model.SpaceCharge.IncoherentSpaceChargeOn) {
        (void)PropagateTwiss(model, study, model.Start.TwissStartUnit, 1);
    }
    ComputeChromaticityAndTransition(model, study);
    SetResultValid(model, Result::Twiss);

    // Only the current record moves to 1; the count stays, so other stored orbits are still
    // counted.
    model.OffAxis.EquilibriumOrbitCurrent = 1;
    SetActionCode(model.State, isRing ? "R" : "L");
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    model.Header.MachineKind = MachineKindOf(model, study);
    ++model.State.Breaks.CentralOrbitReturns;
    return {StudyOutcome::ShowTwissTable};
}

}  // namespace kesta

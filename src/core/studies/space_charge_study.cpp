#include "core/studies/space_charge_study.h"

#include <cmath>

#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/space_charge.h"
#include "core/optics/twiss.h"
#include "core/optics/w_vectors.h"
#include "core/studies/central_optics.h"
#include "core/studies/study_entry.h"

namespace kesta {
namespace {

constexpr BeamDistribution Distributions[] = {
    {.FormFactor = 1.0, .EdgeSigmas = 2.0},
    {.FormFactor = 1.2, .EdgeSigmas = 2.236},
    {.FormFactor = 1.33, .EdgeSigmas = 2.449},
    {.FormFactor = 2.0, .EdgeSigmas = 2.5},
};

bool& IsOn(SpaceCharge& spaceCharge, SpaceChargeKind kind)
{
    return kind == SpaceChargeKind::Incoherent ? spaceCharge.IncoherentSpaceChargeOn
                                               : spaceCharge.CoherentSpaceChargeOn;
}

void SwitchImagesOff(SpaceCharge& spaceCharge)
{
    spaceCharge.SpaceChargeImageForces = spaceCharge.SpaceChargeRFCage = spaceCharge.RFCageClearanceScaled = false;
}

void SetCage(SpaceCharge& spaceCharge, bool cage, bool scaled, double clearance)
{
    spaceCharge.SpaceChargeRFCage = cage;
    if (!cage) return;
    spaceCharge.RFCageClearanceScaled = scaled;
    spaceCharge.RFCageClearance = clearance;
}

/// The planes whose functions are not all numbers from unit 1 to the end slot.
UnstablePlanes NonFinitePlanes(const Twiss& twiss, int endSlot)
{
    const auto finite = [endSlot](const auto&... functions) {
        for (int k = 1; k <= endSlot; ++k) {
            if (!(std::isfinite(functions[k]) && ...)) return false;
        }
        return true;
    };
    return {.X = !finite(twiss.BetaX, twiss.AlphaX, twiss.Dx, twiss.DDx, twiss.MuX),
            .Z = !finite(twiss.BetaZ, twiss.AlphaZ, twiss.Dz, twiss.DDz, twiss.MuZ)};
}

/// Off an off-axis lattice, incoherent space charge goes back to the central one: otherwise the lattice rebuilt
/// round the orbit would stay in memory with nothing to show it, and Save would write it.
void RestoreCentralLattice(Model& model, Study study, StudyDialogs& dialogs)
{
    if (!LoadTempLattice(model, Snapshot::Study)) dialogs.Tell(StudyMessage::StudyLatticeUnreadable);
    model.Options.OffAxisOpticsOn = false;
    model.State.ResultValid[Result::OffAxisOrbit] = false;
    model.OffAxis.EquilibriumOrbitCurrent = 1;
    if (study != Study::Ring) {
        PutTwissPoint(model.Twiss, model.Start.TwissStartUnit, model.Start.TwissStartValues);
    }
}

}  // namespace

std::optional<StudyMessage> InstabilityMessage(const SpaceChargeConvergence& run)
{
    if (!run.Unstable) return std::nullopt;
    if (run.Unstable->X && run.Unstable->Z) return StudyMessage::UnstableInBothPlanes;
    return run.Unstable->X ? StudyMessage::UnstableHorizontally : StudyMessage::UnstableVertically;
}

std::span<const BeamDistribution> BeamDistributions()
{
    return Distributions;
}

std::optional<BeamDistribution> FindBeamDistribution(double formFactor)
{
    for (const BeamDistribution& distribution : Distributions) {
        if (distribution.FormFactor == formFactor) return distribution;
    }
    return std::nullopt;
}

void ApplyIncoherentSpaceChargeInput(Model& model, const IncoherentSpaceChargeInput& input)
{
    Beam& beam = model.Beam;
    beam.BeamCurrent = input.BeamCurrent;
    beam.EmittanceH = input.EmittanceH;
    beam.EmittanceV = input.EmittanceV;
    beam.MomentumSpread = input.MomentumSpread;
    model.SpaceCharge.SpaceChargeImageForces = input.ImageForces;
    SetCage(model.SpaceCharge, input.RFCage, input.RFCageClearanceScaled, input.RFCageClearance);
    beam.MomentumDeviation = 0;
    if (const auto distribution = FindBeamDistribution(beam.DistributionFormFactor)) {
        beam.EnvelopeSigmasH = beam.EnvelopeSigmasV = distribution->EdgeSigmas;
    }
}

void ApplyCoherentSpaceChargeInput(Model& model, const CoherentSpaceChargeInput& input)
{
    Beam& beam = model.Beam;
    beam.BeamCurrent = input.BeamCurrent;
    model.SpaceCharge.SpaceChargeImageForces = true;
    SetCage(model.SpaceCharge, input.RFCage, input.RFCageClearanceScaled, input.RFCageClearance);
    if (!input.RFCage) return;
    beam.EmittanceH = input.Beam.EmittanceH;
    beam.EmittanceV = input.Beam.EmittanceV;
    beam.EnvelopeSigmasH = input.Beam.EnvelopeSigmasH;
    beam.EnvelopeSigmasV = input.Beam.EnvelopeSigmasV;
    beam.MomentumSpread = input.MomentumSpread;
}

namespace {

/// One pass of the iteration and its factor; none if it ended the round.
std::optional<double> MakeSpaceChargePass(Model& model, Study study, SpaceChargeConvergence& run, bool isRing, int end)
{
    const TwissPoint before = GetTwissPoint(model.Twiss, end);
    if (ComputeSpaceChargeMatrices(model) != Status::Ok) {
        run.ImagesMissing = true;
        return std::nullopt;
    }
    const Twiss kept = model.Twiss;
    if (isRing) {
        const PeriodicSolution solution = ComputePeriodicTwiss(model);
        if (!solution.Stable) {
            run.Unstable = {.X = !(std::abs(solution.CosMuX) < 1), .Z = !(std::abs(solution.CosMuZ) < 1)};
            run.Factor = UnstableFactor;
            return std::nullopt;
        }
    }
    (void)PropagateTwiss(model, study);  // what is not finite is looked for next, plane by plane
    // A current far beyond what the lattice can hold sends the functions to infinity: such optics are never
    // put in force, and the next pass starts again from those of this one's start.
    if (const UnstablePlanes planes = NonFinitePlanes(model.Twiss, end); planes.X || planes.Z) {
        model.Twiss = kept;
        run.Unstable = planes;
        run.Factor = UnstableFactor;
        return std::nullopt;
    }
    const double factor = TwissPointMismatch(before, GetTwissPoint(model.Twiss, end));
    if (factor < SelfConsistentFactorLimit && !(run.Found && run.Found->Factor <= factor)) {
        run.Found = SelfConsistentOptics{.Factor = factor, .Optics = model.Twiss, .Matrices = model.UnitMatrix};
    }
    return factor;
}

}  // namespace

void RunMoreSpaceChargeCycles(Model& model, Study study, SpaceChargeConvergence& run, int passes)
{
    const bool isRing = study == Study::Ring;
    const int end = model.Lattice.EndSlot();
    run.CycleCount += passes;
    run.Unstable.reset();
    run.ImagesMissing = false;
    for (int pass = 1; pass <= passes; ++pass) {
        const std::optional<double> factor = MakeSpaceChargePass(model, study, run, isRing, end);
        if (!factor) break;
        if (pass == passes) run.Factor = *factor;
    }
    if (run.ImagesMissing || !run.Found) return;
    // Past the self-consistent optics the passes can let rounding grow until the ring seems unstable: that is the
    // verdict of the iteration, not of the machine. A round that ends on its best pass is kept as it stands.
    if (run.Unstable || !(run.Factor <= run.Found->Factor)) {
        model.Twiss = run.Found->Optics;
        model.UnitMatrix = run.Found->Matrices;
        run.Factor = run.Found->Factor;
        run.Unstable.reset();
    }
}

void ChangeSpaceChargeCurrent(Model& model, Study study, SpaceChargeConvergence& run, double current)
{
    model.Beam.BeamCurrent = current;
    run.Found.reset();
    RunMoreSpaceChargeCycles(model, study, run);
}

ConvergenceAnswer RunSpaceChargeConvergence(Model& model, Study study, StudyDialogs& dialogs)
{
    SpaceChargeConvergence run;
    RunMoreSpaceChargeCycles(model, study, run);
    if (run.ImagesMissing) {
        dialogs.Tell(StudyMessage::ImagesNeedApertures);
        return ConvergenceAnswer::Reset;
    }
    if (const auto message = InstabilityMessage(run)) dialogs.Tell(*message);
    ConvergenceAnswer answer = dialogs.ReviewConvergence(run);
    // The last pass left the functions of the one before, which no longer match the matrices.
    if (run.Unstable || run.ImagesMissing) answer = ConvergenceAnswer::Reset;
    model.SpaceCharge.Unconverged = answer == ConvergenceAnswer::Accept && !(run.Factor < ConvergedFactorLimit);
    return answer;
}

StudyFollowUp SwitchSpaceChargeOn(Model& model, Study study, SpaceChargeKind kind, StudyDialogs& dialogs)
{
    constexpr int Electron = 2;
    SpaceCharge& spaceCharge = model.SpaceCharge;
    if (kind == SpaceChargeKind::Incoherent && model.Beam.Particle.ParticleItem == Electron) {
        dialogs.Tell(StudyMessage::ElectronSpaceCharge);
    }
    spaceCharge.UnitCountAtSpaceCharge = model.Lattice.UnitCount;
    if (!dialogs.Subdivide(kind)) return {StudyOutcome::Unchanged};

    IsOn(spaceCharge, kind) = true;
    if (!dialogs.EditSpaceChargeData(kind)) {
        IsOn(spaceCharge, kind) = false;
        SwitchImagesOff(spaceCharge);
        return {StudyOutcome::Done};  // a sub-division, once accepted, stays
    }
    if (RunSpaceChargeConvergence(model, study, dialogs) == ConvergenceAnswer::Reset) {
        return SwitchSpaceChargeOff(model, study, kind, dialogs);
    }

    ComputeChromaticityAndTransition(model, study);
    StoreReferenceTwiss(model);
    SetResultValid(model, Result::Twiss);
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    return {StudyOutcome::ShowTwissTable, TableFromTop};
}

StudyFollowUp SwitchSpaceChargeOff(Model& model, Study study, SpaceChargeKind kind, StudyDialogs& dialogs)
{
    SpaceCharge& spaceCharge = model.SpaceCharge;
    if (!IsOn(spaceCharge, kind)) return {StudyOutcome::Unchanged};
    const bool isRing = study == Study::Ring;
    if (kind == SpaceChargeKind::Incoherent && model.Options.OffAxisOpticsOn)
        RestoreCentralLattice(model, study, dialogs);

    if (model.Lattice.UnitCount != spaceCharge.UnitCountAtSpaceCharge && dialogs.Ask(StudyQuestion::UndoSubdivision)) {
        if (LoadTempLattice(model, Snapshot::Undivided)) {
            SaveTempLattice(model, Snapshot::Study);
            // Orbits and kicks of the sliced lattice belong to units that no longer exist.
            SetResultValid(model, Result::Lattice);
            SetResultValid(model, Result::Matrices);
        } else {
            dialogs.Tell(StudyMessage::SubdivisionNotUndone);
        }
    }

    BuildAllUnitMatrices(model);
    if (isRing && !ComputePeriodicTwiss(model).Stable) {
        dialogs.Tell(StudyMessage::UnstableReturningToMain);
        return ReturnToMainWindow(model, study, dialogs);
    }
    // The optics without space charge, which the window had before it was switched on.
    (void)PropagateTwiss(model, study);
    ComputeChromaticityAndTransition(model, study);
    // The table of the optics is the one shown, from its first line.
    const TableReset table = RenewGeometry(model).Table;
    StoreReferenceTwiss(model);

    IsOn(spaceCharge, kind) = false;
    spaceCharge.Unconverged = false;
    SwitchImagesOff(spaceCharge);
    SetResultValid(model, Result::Twiss);
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    if (!isRing) {
        dialogs.Tell(kind == SpaceChargeKind::Incoherent ? StudyMessage::IncoherentOffCheckInput
                                                         : StudyMessage::CoherentOffCheckInput);
    }
    return {StudyOutcome::ShowTwissTable, table};
}

}  // namespace kesta

#include "core/studies/study_entry.h"

#include "core/files/snapshots.h"
#include "core/model/families.h"
#include "core/model/points.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/materials.h"
#include "core/optics/scatterers.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/survey.h"
#include "core/optics/teng_edwards.h"
#include "core/optics/transition_gamma.h"
#include "core/studies/central_optics.h"

namespace kesta {
namespace {

constexpr std::string_view TransferLine = "transfer line", CircularMachine = "circular machine",
                           MatchedSection = "matched section";

/// The particles that the scattering of a line's beam cannot follow: the electron, H minus and H2 plus.
bool IsTooLightToScatter(const BeamParticle& particle)
{
    constexpr int Electron = 2, HMinus = 3, H2Plus = 4;
    return particle.ParticleItem == Electron || particle.ParticleItem == HMinus || particle.ParticleItem == H2Plus;
}

bool PassesEntryGuard(const ProgramState& state, StudyDialogs& dialogs)
{
    if (!state.LatticeCheckedOk && !state.LatticeCompressed) {
        dialogs.Tell(StudyMessage::LatticeMayHaveErrors);
        return false;
    }
    if (state.LatticeCompressed) {
        dialogs.Tell(StudyMessage::LatticeIsCompressed);
        return false;
    }
    return true;
}

/// A lattice that was studied as the other kind of machine keeps only its lattice, matrices, survey and kicks.
bool AcceptMachineKind(Model& model, Mode mode, StudyDialogs& dialogs)
{
    const std::string_view previous = model.Header.MachineKind.View();
    const bool changes =
        mode == Mode::Ring ? previous == TransferLine : previous == CircularMachine || previous == MatchedSection;
    if (!changes) return true;
    if (!dialogs.ConfirmMachineKindChange(previous, mode)) return false;
    SetResultValid(model, Result::Twiss, false);
    return true;
}

void PrepareMatricesAndSurvey(Model& model, bool renewSurvey)
{
    ResultFlags& valid = model.State.ResultValid;
    if (!valid[Result::Matrices]) {
        model.SpaceCharge.IncoherentSpaceChargeOn = false;
        BuildAllUnitMatrices(model);
        SetResultValid(model, Result::Matrices);
    }
    if (!valid[Result::Geometry] || renewSurvey) {
        ComputeSurveyGeometry(model);
        SetResultValid(model, Result::Geometry);
    }
}

/// What both entries leave for the window that follows.
void StoreCentralLattice(Model& model)
{
    SaveTempLattice(model, Snapshot::MainWindow);
    AdoptAsCentralLattice(model);
}

StudyFollowUp AbandonRingEntry(Model& model, DisplayKind shown, StudyDialogs& dialogs)
{
    SetMode(model.State, Mode::Main);
    SetActionCode(model.State, "M");
    model.Options.CoupledOpticsOn = false;
    model.State.DisplayKind = shown;
    dialogs.Redraw();
    return {StudyOutcome::Abandoned};
}

StudyFollowUp AbandonLineEntry(Model& model, DisplayKind shown, StudyDialogs& dialogs)
{
    model.State.DisplayKind = shown;
    dialogs.Redraw();
    model.State.ResultValid[Result::Geometry] = false;  // the next entry computes the survey anew
    model.Options.CoupledOpticsOn = false;
    // Otherwise the next ring would be scattered, and the main window would save "SCATR" units.
    ReleaseScatterers(model);
    return {StudyOutcome::Abandoned};
}

enum class [[nodiscard]] CoupledRing{Established, Cancelled, NoPeriodicSolution};

/// The sigma matrix that repeats after one turn and the normal modes at every unit, for the emittances asked for.
/// Tells, if the ring has no such solution, and writes no coupled result then.
CoupledRing EstablishCoupledRing(Model& model, StudyDialogs& dialogs)
{
    Beam& beam = model.Beam;
    const std::optional<EmittanceInput> input =
        dialogs.EditEmittances({beam.EmittanceH, beam.EmittanceV, beam.EnvelopeSigmasH, beam.EnvelopeSigmasV});
    if (!input) return CoupledRing::Cancelled;
    for (Beam* target : {&beam, &model.Settings.DefaultBeam}) {
        target->EmittanceH = input->EmittanceH;
        target->EmittanceV = input->EmittanceV;
        target->EnvelopeSigmasH = input->EnvelopeSigmasH;
        target->EnvelopeSigmasV = input->EnvelopeSigmasV;
    }

    const Twiss uncoupled = model.Twiss;
    switch (ComputeEquilibriumSigmaMatrix(model)) {
        case Status::Ok: break;
        case Status::Approximate:
            if (!dialogs.Ask(StudyQuestion::ContinueWithPoorSigmaClosure)) return CoupledRing::Cancelled;
            break;
        case Status::Unstable: dialogs.Tell(StudyMessage::SigmaMatrixDiverging); return CoupledRing::NoPeriodicSolution;
        case Status::Incomplete:
            dialogs.Tell(StudyMessage::SigmaMatrixNotClosed);
            return CoupledRing::NoPeriodicSolution;
    }
    // The sigma matrix needs the decomposition at unit 1, but a later unit may still lack one.
    if (PropagateTengEdwardsParameters(model, Study::Ring) != Status::Ok) {
        model.Twiss = uncoupled;
        SetSigmaMatrixFromTwiss(model);
        dialogs.Tell(StudyMessage::TengEdwardsUnstable);
        return CoupledRing::NoPeriodicSolution;
    }
    SetResultValid(model, Result::TengEdwards);
    return CoupledRing::Established;
}

/// Whether the full one-turn map has two stable normal modes where the uncoupled one, which takes the coupling units
/// for drifts, has none: only the coupling holds such a ring together.
bool IsStableOnlyThroughCoupling(const Model& model)
{
    if (!HasPoweredCouplingUnits(model.Lattice)) return false;
    return ComputeTengEdwardsParameters(Block<4>(model.UnitMatrix[FullProductSlot(model.Lattice)])).has_value();
}

/// What every ring entry leaves for the ring window once its optics stand.
StudyFollowUp FinishRingEntry(Model& model)
{
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    model.Header.MachineKind = MachineKindOf(model, Study::Ring);
    StoreCentralLattice(model);
    return {StudyOutcome::Entered, FreshTableOnValues};
}

/// A ring without uncoupled optics has nothing for its coupling to perturb: it is studied with the exact coupled
/// optics or not at all. It has no uncoupled tunes or chromaticities either; its momentum compaction is that of the
/// coupled dispersion.
StudyFollowUp EnterRingStableOnlyThroughCoupling(Model& model, DisplayKind shown, StudyDialogs& dialogs)
{
    dialogs.Tell(StudyMessage::StableOnlyThroughCoupling);
    model.Options.ScatterersInBeam = false;
    model.Options.CoupledOpticsOn = true;
    Twiss& twiss = model.Twiss;
    twiss.TuneX = twiss.TuneZ = twiss.ChromaticityX = twiss.ChromaticityZ = 0;
    if (EstablishCoupledRing(model, dialogs) != CoupledRing::Established) {
        model.State.TwissSolutionValid = false;
        return AbandonRingEntry(model, shown, dialogs);
    }
    model.State.TwissSolutionValid = true;
    model.Start.TwissStartUnit = 1;
    model.Start.TwissStartValues = GetTwissPoint(twiss, 1);
    twiss.TransitionGamma = model.Survey.IsCircularMachine ? ComputeTransitionGamma(model) : 0;
    model.State.DisplayKind = DisplayKind::SigmaMatrices;
    SetResultValid(model, Result::Twiss, false);
    return FinishRingEntry(model);
}

void MarkScattererUnits(Model& model)
{
    Lattice& lattice = model.Lattice;
    for (const ScattererRecord& entry : model.Tables.ScattererTable) {
        const int unit = entry.UnitIndex;
        if (unit <= 0 || unit > lattice.UnitCount) continue;
        lattice.UnitType[unit] = UnitKind::Scatterer;
        PropagateToSameNamedUnits(lattice, unit, UnitField::Type);
    }
}

void KeepBeamAsDefault(Model& model)
{
    const Beam& beam = model.Beam;
    Beam& defaults = model.Settings.DefaultBeam;
    defaults.EmittanceH = beam.EmittanceH;
    defaults.EmittanceV = beam.EmittanceV;
    defaults.EnvelopeSigmasH = beam.EnvelopeSigmasH;
    defaults.EnvelopeSigmasV = beam.EnvelopeSigmasV;
}

}  // namespace

bool IsPoweredCouplingUnit(const Lattice& lattice, int unit)
{
    constexpr int SkewQuadrupoleOrder = -2;
    return lattice.SkewQuadStrength[unit] != 0 || lattice.SolenoidStrength[unit] != 0 ||
           (lattice.MultipoleOrder[unit] == SkewQuadrupoleOrder && lattice.MultipoleStrength[unit] != 0);
}

bool HasPoweredCouplingUnits(const Lattice& lattice)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (IsPoweredCouplingUnit(lattice, k)) return true;
    }
    return false;
}

bool IsScattererInBeam(const ScattererRecord& entry)
{
    return entry.UnitIndex > 0 && !IsVacuum(entry);
}

std::string_view MachineKindOf(const Model& model, Study study)
{
    if (study != Study::Ring) return TransferLine;
    return model.Survey.IsCircularMachine ? CircularMachine : MatchedSection;
}

StudyFollowUp EnterRingMode(Model& model, StudyDialogs& dialogs, bool afterLine)
{
    ProgramState& state = model.State;
    if (!PassesEntryGuard(state, dialogs) || !AcceptMachineKind(model, Mode::Ring, dialogs)) {
        return {StudyOutcome::Unchanged};
    }
    const DisplayKind shown = state.DisplayKind;
    state.DisplayKind = DisplayKind::RingPage;
    dialogs.Redraw();
    PrepareMatricesAndSurvey(model, afterLine);
    dialogs.ShowClosureReport(model.Survey, model.Options.GeometryOverrideMode);

    const PeriodicSolution solution = ComputePeriodicTwiss(model);
    SetMode(state, Mode::Ring);
    SetActionCode(state, "R");
    if (!solution.Stable && IsStableOnlyThroughCoupling(model)) {
        return EnterRingStableOnlyThroughCoupling(model, shown, dialogs);
    }
    if (!solution.Stable) {
        SetMode(state, Mode::Main);
        SetActionCode(state, "M");
        dialogs.ShowUnstableRing(solution);
        state.DisplayKind = shown;
        dialogs.Redraw();
        return {StudyOutcome::Abandoned};
    }

    model.Options.ScatterersInBeam = false;  // a ring's beam passes no scatterer
    // Finite matrices carry the finite values of a stable periodic solution round the ring.
    (void)PropagateTwiss(model, Study::Ring);
    model.Start.TwissStartUnit = 1;
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    ComputeRingChromaticity(model);
    if (model.Survey.IsCircularMachine) model.Twiss.TransitionGamma = ComputeTransitionGamma(model);
    SetSigmaMatrixFromTwiss(model);
    SetResultValid(model, Result::Twiss);

    state.DisplayKind = TableOf(Result::Twiss);
    model.Options.CoupledOpticsOn = HasPoweredCouplingUnits(model.Lattice);
    if (model.Options.CoupledOpticsOn) {
        switch (dialogs.ChooseCouplingTreatment()) {
            case CouplingTreatment::Perturbation: model.Options.CoupledOpticsOn = false; break;
            case CouplingTreatment::Neither: return AbandonRingEntry(model, shown, dialogs);
            case CouplingTreatment::Exact:
                switch (EstablishCoupledRing(model, dialogs)) {
                    case CoupledRing::Established:
                        state.DisplayKind = DisplayKind::SigmaMatrices;
                        SetResultValid(model, Result::Twiss, false);
                        break;
                    case CoupledRing::Cancelled: return AbandonRingEntry(model, shown, dialogs);
                    // The ring is studied as with its coupling taken as a perturbation.
                    case CoupledRing::NoPeriodicSolution: model.Options.CoupledOpticsOn = false; break;
                }
                break;
        }
    }

    return FinishRingEntry(model);
}

StudyFollowUp EnterLineMode(Model& model, StudyDialogs& dialogs)
{
    ProgramState& state = model.State;
    OpticsOptions& options = model.Options;
    if (!PassesEntryGuard(state, dialogs) || !AcceptMachineKind(model, Mode::Line, dialogs)) {
        return {StudyOutcome::Unchanged};
    }
    const DisplayKind shown = state.DisplayKind;
    state.DisplayKind = DisplayKind::LinePage;
    dialogs.Redraw();
    PrepareMatricesAndSurvey(model, false);

    options.CoupledOpticsOn = HasPoweredCouplingUnits(model.Lattice);
    options.ScatterersInBeam = std::ranges::any_of(model.Tables.ScattererTable, IsScattererInBeam);
    if (options.ScatterersInBeam && IsTooLightToScatter(model.Beam.Particle)) {
        dialogs.Tell(StudyMessage::ScatterersNeedHeavyParticles);
        return AbandonLineEntry(model, shown, dialogs);
    }

    const bool coupled = options.CoupledOpticsOn, scattered = options.ScatterersInBeam;
    const LineStartKind kind = coupled ? (scattered ? LineStartKind::ScatteringCoupled : LineStartKind::Coupled)
                                       : (scattered ? LineStartKind::Scattering : LineStartKind::Uncoupled);
    if (kind == LineStartKind::Coupled) dialogs.Tell(StudyMessage::CoupledLine);
    const bool accepted = dialogs.EditLineStart(kind);
    if (!accepted && kind != LineStartKind::Uncoupled) return AbandonLineEntry(model, shown, dialogs);
    KeepBeamAsDefault(model);
    if (scattered) {
        model.Beam.MomentumDeviation = model.Beam.MomentumSpread = 0;
        MarkScattererUnits(model);
    }
    if (!accepted) return AbandonLineEntry(model, shown, dialogs);

    // A beam stopped in a scatterer is told; other values that are not finite are shown as they come.
    if (PropagateTwiss(model, Study::Line, model.Orbit.TrajectoryStartUnit, 1) != Status::Ok &&
        HasBeamStopped(model, model.Lattice.EndSlot())) {
        dialogs.Tell(StudyMessage::BeamStoppedInScatterer);
    }
    if (!scattered) ComputeLineChromaticity(model);
    state.TwissSolutionValid = true;
    SetResultValid(model, Result::Twiss);
    model.Start.TwissStartUnit = 1;
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    if (coupled) {
        PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
        SetResultValid(model, Result::Twiss, false);
    }
    SetSigmaMatrixFromTwiss(model);
    state.ResultValid[Result::ClosedOrbit] = state.ResultValid[Result::BetatronModulation] = false;

    SetMode(state, Mode::Line);
    SetActionCode(state, "L");
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    model.Header.MachineKind = TransferLine;
    model.Orbit.MultiTurnDisplay = false;
    state.DisplayKind = coupled ? DisplayKind::SigmaMatrices : TableOf(Result::Twiss);
    StoreCentralLattice(model);
    return {StudyOutcome::Entered, FreshTable};
}

StudyFollowUp ReturnToMainWindow(Model& model, Study study, StudyDialogs& dialogs)
{
    const bool isRing = study == Study::Ring;
    const bool restored = LoadTempLattice(model, Snapshot::Study);
    SetResultValid(model, Result::Lattice);
    if (isRing) {
        SetResultValid(model, Result::DifferenceCoupling, false);
        SetResultValid(model, Result::SumCoupling, false);
    }
    // A lattice that could not be put back may still be an off-axis or sliced one: it must pass the check again.
    model.State.LatticeCheckedOk = restored;
    model.State.LatticeCompressed = false;
    if (!restored) dialogs.Tell(StudyMessage::StudyLatticeUnreadable);

    OpticsOptions& options = model.Options;
    options.OffAxisOpticsOn = options.DistortedOrbitOn = options.EddyCurrentsOn = false;
    if (isRing) {
        model.Orbit.MultiTurnDisplay = false;  // the coupled optics stays on show in the main window
    } else {
        options.CoupledOpticsOn = options.RotationPlanesOn = false;
    }
    SpaceCharge& spaceCharge = model.SpaceCharge;
    spaceCharge.IncoherentSpaceChargeOn = spaceCharge.CoherentSpaceChargeOn = false;
    spaceCharge.SpaceChargeImageForces = spaceCharge.SpaceChargeRFCage = spaceCharge.RFCageClearanceScaled = false;

    DeleteStoredRuns(model.Snapshots);
    model.OffAxis.ReferenceTwiss.clear();
    ++model.State.Breaks.StudyExits;
    model.OffAxis.EquilibriumOrbitCount = 0;
    if (!isRing) ReleaseScatterers(model);

    SetMode(model.State, Mode::Main);
    model.State.DisplayKind = TableOf(Result::Lattice);
    return {StudyOutcome::LeftForMain, FreshTable};
}

void ReleaseScatterers(Model& model)
{
    if (!model.Options.ScatterersInBeam) return;
    model.Options.ScatterersInBeam = false;
    Lattice& lattice = model.Lattice;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        if (lattice.Kind(k) == UnitKind::Scatterer) lattice.UnitType[k] = UnitKind::Drift;
    }
}

}  // namespace kesta

#include "core/studies/line_studies.h"

#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/optics/scatterers.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/survey.h"
#include "core/optics/twiss.h"
#include "core/studies/central_optics.h"

namespace kesta {
namespace {

/// The results that belong to the optics before a change of start values or of rotations.
void ClearResultsOfOldOptics(Model& model, bool trajectoryToo)
{
    if (trajectoryToo) ClearResultsDirectly(model, 5, 5);
    ClearResultsDirectly(model, 7, 8);
    ClearResultsDirectly(model, 10, 20);
    ClearResultsDirectly(model, 22, 22);
}

/// Sigma matrix, whole-line product and survey, with or without the rotations that are in force.
void CarryBeamAndSurvey(Model& model)
{
    SetSigmaMatrixFromTwiss(model);
    model.UnitMatrix[FullProductSlot(model.Lattice)] = MultiplyUnitMatrices(model, 1, model.Lattice.UnitCount);
    ComputeSurveyGeometry(model);
    SetResultValid(model, Result::Geometry);
}

void RecordLineChange(Model& model)
{
    SetActionCode(model.State, "L");
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
}

/// The lattice of the line window, with matrices and survey, if a command of another mode has left them invalid.
void EnsureMatricesAndSurvey(Model& model)
{
    ResultFlags& valid = model.State.ResultValid;
    if (valid[Result::Geometry]) return;
    if (!valid[Result::Matrices]) {
        if (!valid[Result::Lattice]) {
            (void)LoadTempLattice(model, Snapshot::Study);
            SetResultValid(model, Result::Lattice);
            model.State.LatticeCheckedOk = true;
            model.State.LatticeCompressed = false;
            model.Options.OffAxisOpticsOn = false;
            model.State.TwissSolutionValid = true;
        }
        BuildAllUnitMatrices(model);
        SetResultValid(model, Result::Matrices);
    }
    ComputeSurveyGeometry(model);
    SetResultValid(model, Result::Geometry);
}

}  // namespace

LineStartKind LineStartKindOf(const OpticsOptions& options)
{
    if (options.CoupledOpticsOn) {
        return options.ScatterersInBeam ? LineStartKind::ScatteringCoupled : LineStartKind::Coupled;
    }
    return options.ScatterersInBeam ? LineStartKind::Scattering : LineStartKind::Uncoupled;
}

StudyFollowUp ChangeLineTwissInput(Model& model, StudyDialogs& dialogs)
{
    ResultFlags& valid = model.State.ResultValid;
    const bool matchTables[] = {valid[Result::LineTwissInput], valid[Result::MatchTargets],
                                valid[Result::TwissInputChanged]};
    // The table that it would show gives way to the one of the new start values.
    // What the steps before the new start values do to the table's view holds, whether or not they come.
    TableReset table = TableKept;
    if (model.Options.RotationPlanesOn) table = SwitchRotationPlanesOff(model).Table;
    // Else the new optics would be that of the orbit's lattice, and record 1 would take its phase advances.
    if (model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn) {
        const StudyFollowUp central = ReturnToCentralOrbit(model, Study::Line, dialogs);
        table = Then(table, central.Table);
        if (central.Outcome == StudyOutcome::LeftForMain) return {StudyOutcome::LeftForMain, table};
    }
    EnsureMatricesAndSurvey(model);

    if (!dialogs.EditLineStart(LineStartKindOf(model.Options))) return {StudyOutcome::Unchanged, table};
    Beam& defaults = model.Settings.DefaultBeam;
    defaults.EmittanceH = model.Beam.EmittanceH;
    defaults.EmittanceV = model.Beam.EmittanceV;
    defaults.EnvelopeSigmasH = model.Beam.EnvelopeSigmasH;
    defaults.EnvelopeSigmasV = model.Beam.EnvelopeSigmasV;
    const bool scattered = model.Options.ScatterersInBeam;
    if (scattered) model.Beam.MomentumDeviation = model.Beam.MomentumSpread = 0;

    // A beam stopped in a scatterer is told; other values that are not finite are shown as they come.
    if (PropagateTwiss(model, Study::Line, model.Orbit.TrajectoryStartUnit, 1) != Status::Ok &&
        HasBeamStopped(model, model.Lattice.EndSlot())) {
        dialogs.Tell(StudyMessage::BeamStoppedInScatterer);
    }
    RecordCentralPhaseAdvances(model);
    if (!scattered) ComputeLineChromaticity(model);
    model.State.TwissSolutionValid = true;
    SetResultValid(model, Result::Twiss);
    model.Start.TwissStartUnit = 1;
    model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
    if (model.Options.CoupledOpticsOn) PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
    SetSigmaMatrixFromTwiss(model);

    ClearResultsOfOldOptics(model, true);
    ClearResultsDirectly(model, 23, ResultFlags::Count);
    valid[Result::LineTwissInput] = matchTables[0];
    valid[Result::MatchTargets] = matchTables[1];
    valid[Result::TwissInputChanged] = matchTables[2];

    RecordLineChange(model);
    model.OffAxis.EquilibriumOrbitCount = model.OffAxis.EquilibriumOrbitCurrent = 1;
    return {model.Options.CoupledOpticsOn ? StudyOutcome::ShowSigmaTable : StudyOutcome::ShowTwissTable,
            Then(table, TableFromTop)};
}

StudyFollowUp SwitchRotationPlanesOn(Model& model, StudyDialogs& dialogs)
{
    if (CountEntries(model.Tables.RotationPlaneTable) == 0) {
        dialogs.Tell(StudyMessage::NoRotationPlanes);
        return {StudyOutcome::Unchanged};
    }
    dialogs.Tell(StudyMessage::RotationPlanesCouple);
    model.Options.RotationPlanesOn = true;
    model.Options.GeometryOverrideMode = false;
    PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
    CarryBeamAndSurvey(model);
    ClearResultsOfOldOptics(model, true);
    RecordLineChange(model);
    model.State.DisplayKind = DisplayKind::SigmaMatrices;
    return {StudyOutcome::Done, FreshTable};
}

StudyFollowUp SwitchRotationPlanesOff(Model& model)
{
    if (!model.Options.RotationPlanesOn) return {StudyOutcome::Unchanged};
    model.Options.RotationPlanesOn = false;
    // The dispersion of the rotated line goes too: the line is carried again from its start values.
    PutTwissPoint(model.Twiss, model.Start.TwissStartUnit, model.Start.TwissStartValues);
    // From the start values with which the line was entered, before the rotation planes.
    (void)PropagateTwiss(model, Study::Line, model.Start.TwissStartUnit, 1);
    if (model.Options.CoupledOpticsOn) PropagateCoupledDispersion(model, 1, model.Lattice.UnitCount);
    CarryBeamAndSurvey(model);
    ClearResultsOfOldOptics(model, false);
    RecordLineChange(model);
    model.State.DisplayKind = model.Options.CoupledOpticsOn ? DisplayKind::SigmaMatrices : TableOf(Result::Twiss);
    return {StudyOutcome::Done, FreshTable};
}

}  // namespace kesta

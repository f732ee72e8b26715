/*
 * Takes the beam for the envelopes from the user, stores it, and renews only those optics that
 * depend on the emittances. With incoherent space charge the beam is merely confirmed and the
 * optics stay as they are. Otherwise a coupled ring rescales its sigma matrix, a coupled or
 * rotated line rebuilds it from the Twiss values, and a scattered line is propagated again. The
 * envelope flag is set last, after any clearing of other results.
 */
#include "core/studies/envelopes.h"

#include "core/model/beam_sizes.h"
#include "core/model/points.h"
#include "core/optics/sigma_matrix.h"
#include "core/optics/twiss.h"
#include "core/studies/central_optics.h"

namespace kesta {
namespace {

/// The beam of the dialog: an orbit in memory may carry the envelope, and a tracked one its own momentum.
std::optional<EnvelopeBeam> AskEnvelopeBeam(Model& model, StudyDialogs& dialogs)
{
    Orbit& orbit = model.Orbit;
    const ResultFlags& valid = model.State.ResultValid;
    bool withMeanDeviation = true;
    // The mean deviation is left out in one case only: the envelope rides on an orbit that is not
    // a linear-optics one. The field then stays empty, and ApplyEnvelopeBeam leaves the beam's
    // deviation alone.
    if (valid[Result::Trajectory] || valid[Result::ClosedOrbit]) {
        orbit.EnvelopeOnTrack = dialogs.Ask(StudyQuestion::AddEnvelopeToTrack);
        withMeanDeviation = !orbit.EnvelopeOnTrack || orbit.LinearOpticsOrbit;
    } else {
        orbit.LinearOpticsOrbit = orbit.OrbitOnMomentum = true;
        orbit.EnvelopeOnTrack = false;
    }
    const Beam& defaults = model.Settings.DefaultBeam;
    EnvelopeBeam current{
        .Widths = {defaults.EmittanceH, defaults.EmittanceV, defaults.EnvelopeSigmasH, defaults.EnvelopeSigmasV},
        .MomentumSpread = defaults.MomentumSpread};
    if (withMeanDeviation) current.MomentumDeviation = defaults.MomentumDeviation;
    return dialogs.EditEnvelopeBeam(current);
}

}  // namespace

void ApplyEnvelopeBeam(Model& model, const EnvelopeBeam& input)
{
    // Stored in the defaults too, since the dialog opens with those.
    for (Beam* beam : {&model.Beam, &model.Settings.DefaultBeam}) {
        beam->EmittanceH = input.Widths.EmittanceH;
        beam->EmittanceV = input.Widths.EmittanceV;
        beam->EnvelopeSigmasH = input.Widths.EnvelopeSigmasH;
        beam->EnvelopeSigmasV = input.Widths.EnvelopeSigmasV;
    }
    // The comparison is exact: entering 0.001 for a beam already at 0.001 keeps the trajectory
    // valid, 0.002 outdates it.
    if (input.MomentumDeviation && *input.MomentumDeviation != model.Beam.MomentumDeviation) {
        model.Beam.MomentumDeviation = *input.MomentumDeviation;
        SetResultValid(model, Result::Trajectory, false);
        model.Settings.DefaultBeam.MomentumDeviation = *input.MomentumDeviation;
    }
    // The spread counts by magnitude, so −0.001 is stored as 0.001.
    model.Beam.MomentumSpread = model.Settings.DefaultBeam.MomentumSpread = std::abs(input.MomentumSpread);
}

StudyFollowUp ComputeEnvelopes(Model& model, Study study, StudyDialogs& dialogs)
{
    const bool isRing = study == Study::Ring;
    const OpticsOptions& options = model.Options;
    if (model.SpaceCharge.IncoherentSpaceChargeOn) {
        if (!dialogs.ConfirmSpaceChargeBeam()) return {StudyOutcome::Unchanged};
    } else {
        const std::optional<EnvelopeBeam> beam = AskEnvelopeBeam(model, dialogs);
        if (!beam) return {StudyOutcome::Unchanged};
        ApplyEnvelopeBeam(model, *beam);

        // An uncoupled ring matches none of these cases, nor does a line without coupling,
        // rotations or scatterers: their optics do not change with the emittances.
        if (isRing && options.CoupledOpticsOn) {
            // The equilibrium matrix keeps its shape; only its four-dimensional emittance follows the beam.
            model.Sigma[1] = ScaleToEmittances(model.Sigma[1], model.Beam);
            // The new matrix at unit 1 must be in place first, since the other units' matrices are
            // carried from it.
            PropagateSigmaMatrix(model, 1, model.Lattice.UnitCount);
        } else if (!isRing && (options.CoupledOpticsOn || options.RotationPlanesOn)) {
            SetSigmaMatrixFromTwiss(model);
        } else if (!isRing && options.ScatterersInBeam) {
            // The scattered beam depends on the emittances it starts with.
            // A beam that stops in a scatterer shows so in its transmission, as on entering the line.
            (void)PropagateTwiss(model, study, model.Orbit.TrajectoryStartUnit, 1);
            // The start moves to unit 1, and its values are read after the propagation so that
            // they belong to the new optics.
            model.Start.TwissStartUnit = 1;
            model.Start.TwissStartValues = GetTwissPoint(model.Twiss, 1);
            SetResultValid(model, Result::Twiss);
            // From 5 upwards these ranges spare the flags 6, 9 and 21.
            ClearResultsDirectly(model, 5, 5);
            ClearResultsDirectly(model, 7, 8);
            ClearResultsDirectly(model, 10, 20);
            ClearResultsDirectly(model, 22, ResultFlags::Count);
        }
    }
    SetResultValid(model, Result::Envelopes);
    SetLatticeDate(model.Header);
    SetLatticeTime(model.Header);
    return {StudyOutcome::ShowEnvelopes, TableFromTop};
}

}  // namespace kesta

/*
 * Exercises the envelope study and the conversion between particle numbers and beam current on
 * real example lattices. Each test loads a model, scripts the answers to the dialogs and enters
 * ring mode, because the studies work on the optics that entering puts into the model. Results are
 * then read back from the model: sigma matrices, validity flags, beam data and the list of
 * questions that were asked.
 */
#include "core/studies/envelopes.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/model/beam_sizes.h"
#include "core/optics/matrix_algebra.h"
#include "core/studies/particle_current.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/reference.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

using test::ScriptedDialogs;

// The negative spread lets the first test see that the study stores its magnitude: the model must
// hold 0.002 afterwards.
EnvelopeBeam BeamOf(double emittanceH, double emittanceV)
{
    return {.Widths = {emittanceH, emittanceV, 2, 3}, .MomentumDeviation = 0, .MomentumSpread = -0.002};
}

TEST(Envelopes, OfACoupledRingDependOnlyOnTheProductOfTheEmittances)
{
    const test::Reference* coupled = nullptr;
    for (const test::Reference& reference : test::AllReferences()) {
        if (reference.Summary.contains("eigen_tune_1")) coupled = &reference;
    }
    // The lambda below dereferences the pointer, so the test has to stop here if no reference has
    // coupled tunes.
    ASSERT_TRUE(coupled);
    // Each call starts from a freshly loaded model, so the two runs share no state. The checks
    // inside are EXPECT because the ASSERT macros return void and this lambda returns a model.
    const auto envelopes = [&](double emittanceH, double emittanceV) {
        Model model = test::LoadLattice(coupled->LatticePath);
        ScriptedDialogs dialogs{model};
        dialogs.Coupling = CouplingTreatment::Exact;
        EXPECT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
        dialogs.OnEnvelopeBeam = [=](const EnvelopeBeam&) { return BeamOf(emittanceH, emittanceV); };
        EXPECT_EQ(ComputeEnvelopes(model, Study::Ring, dialogs),
                  (StudyFollowUp{StudyOutcome::ShowEnvelopes, TableFromTop}));
        EXPECT_TRUE(model.State.ResultValid[Result::Envelopes]);
        EXPECT_EQ(model.Beam.MomentumSpread, 0.002);
        // The determinant of a four-dimensional sigma matrix is the squared product of the
        // emittances: 4·1 and 2·2 both give 4, hence 16 in both runs.
        EXPECT_NEAR(Determinant(model.Sigma[7]), Square(emittanceH * emittanceV), 1e-9);
        return model;
    };
    // The pairs differ in each emittance but not in their product, so a half size that depended on
    // a single emittance would differ between the two models.
    const Model one = envelopes(4, 1), other = envelopes(2, 2);
    for (int k = 1; k <= one.Lattice.EndSlot(); ++k) {
        for (const Plane plane : BothPlanes) {
            ASSERT_NEAR(GetScaledBeamHalfSize(one, plane, k), GetScaledBeamHalfSize(other, plane, k), 1e-12) << k;
        }
    }
}

TEST(Envelopes, TheDialogIsSkippedUnderSpaceChargeAndTheMeanDeviationOutdatesTheTrack)
{
    Model model = test::LoadExample("fodo");
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    SetResultValid(model, Result::Trajectory);

    // With a track in memory the user is asked; a tracked orbit keeps its own momentum deviation.
    model.Orbit.LinearOpticsOrbit = false;
    std::optional<EnvelopeBeam> offered;
    dialogs.OnEnvelopeBeam = [&](const EnvelopeBeam& current) {
        offered = current;
        return std::optional{BeamOf(1, 1)};
    };
    (void)ComputeEnvelopes(model, Study::Ring, dialogs);
    // No answer is scripted yet, and the flag checked next shows that the question then counts as
    // answered with yes.
    EXPECT_EQ(dialogs.Asked, std::vector{StudyQuestion::AddEnvelopeToTrack});
    EXPECT_TRUE(model.Orbit.EnvelopeOnTrack);
    // Stays empty unless the dialog was really opened.
    ASSERT_TRUE(offered);
    EXPECT_FALSE(offered->MomentumDeviation);
    EXPECT_TRUE(model.State.ResultValid[Result::Trajectory]);

    // With the answer no, the deviation from the dialog applies: 0.001 reaches both the beam and
    // the default beam, and the track, computed for another deviation, loses its validity.
    dialogs.Answers[StudyQuestion::AddEnvelopeToTrack] = false;
    EnvelopeBeam changed = BeamOf(1, 1);
    changed.MomentumDeviation = 0.001;
    dialogs.OnEnvelopeBeam = [&](const EnvelopeBeam&) { return std::optional{changed}; };
    (void)ComputeEnvelopes(model, Study::Ring, dialogs);
    EXPECT_EQ(model.Beam.MomentumDeviation, 0.001);
    EXPECT_EQ(model.Settings.DefaultBeam.MomentumDeviation, 0.001);
    EXPECT_FALSE(model.State.ResultValid[Result::Trajectory]);

    // Cancel, or the space-charge beam refused, leave the results alone.
    SetResultValid(model, Result::Envelopes, false);
    dialogs.OnEnvelopeBeam = [](const EnvelopeBeam&) { return std::optional<EnvelopeBeam>{}; };
    EXPECT_EQ(ComputeEnvelopes(model, Study::Ring, dialogs).Outcome, StudyOutcome::Unchanged);
    model.SpaceCharge.IncoherentSpaceChargeOn = true;
    dialogs.SpaceChargeBeamConfirmed = false;
    EXPECT_EQ(ComputeEnvelopes(model, Study::Ring, dialogs).Outcome, StudyOutcome::Unchanged);
    EXPECT_FALSE(model.State.ResultValid[Result::Envelopes]);
    dialogs.SpaceChargeBeamConfirmed = true;
    // The envelope dialog is still scripted to cancel, so reaching this outcome proves that it was
    // not consulted under space charge.
    EXPECT_EQ(ComputeEnvelopes(model, Study::Ring, dialogs).Outcome, StudyOutcome::ShowEnvelopes);
    EXPECT_TRUE(model.State.ResultValid[Result::Envelopes]);
}

TEST(ParticleCurrent, CountsTheChargeByItsMagnitude)
{
    Model model = test::LoadExample("fodo");
    ScriptedDialogs dialogs{model};
    ASSERT_EQ(EnterRingMode(model, dialogs).Outcome, StudyOutcome::Entered);
    ASSERT_TRUE(CountsParticlesInRing(model, Study::Ring));
    for (const int charge : {1, -1, -2}) {
        model.Beam.Particle.ChargeState = charge;
        ComputeRelativisticData(model);
        const BeamParticle& particle = model.Beam.Particle;
        // Each particle passes β·c/C times a second, so N of them carry N·|q|·e·β·c/C.
        const double current = 1e12 * std::abs(charge) * 1.602189e-19 * particle.RelativisticBeta * SpeedOfLight /
                               model.Lattice.TotalLength();
        // Dividing by the expected value makes the tolerance relative; the next check runs the
        // conversion backwards.
        EXPECT_NEAR(BeamCurrentOfParticles(model, Study::Ring, 1e12) / current, 1, 1e-12) << charge;
        EXPECT_NEAR(ParticlesOfBeamCurrent(model, Study::Ring, current) / 1e12, 1, 1e-12) << charge;
    }
    // A line counts a line density [1/m].
    EXPECT_FALSE(CountsParticlesInRing(model, Study::Line));
    // The factor 2 is the magnitude of the charge −2 left by the last pass of the loop. No length
    // appears, as a density per metre times β·c is already a rate.
    EXPECT_NEAR(BeamCurrentOfParticles(model, Study::Line, 1e10) /
                    (1e10 * 2 * 1.602189e-19 * model.Beam.Particle.RelativisticBeta * SpeedOfLight),
                1, 1e-12);
    EXPECT_EQ(BeamCurrentOfParticles(model, Study::Line, 0), 0);
}

}  // namespace
}  // namespace kesta

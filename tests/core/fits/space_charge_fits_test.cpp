// Fits under space charge: whichever way a fit ends, the optics in the window are the self-consistent optics of the
// strengths that it leaves, as a fresh run at the same current finds them.
#include <array>

#include <gtest/gtest.h>

#include "base/text.h"
#include "core/fits/optics_fits.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/twiss.h"
#include "core/studies/space_charge_study.h"
#include "core/studies/study_entry.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

using test::ScriptedDialogs;

/// Passes until the optics agree with their matrices, as the user who presses for more cycles finds them.
void Converge(Model& model, SpaceChargeConvergence& run)
{
    do {
        RunMoreSpaceChargeCycles(model, Study::Ring, run);
    } while (!run.Unstable && run.Factor > 1e-14 && run.CycleCount < 60);
}

/// fodo at `current` [A] of incoherent space charge, sliced as the study slices it, with its self-consistent optics.
Model FodoUnderSpaceCharge(double current)
{
    Model model = test::LoadExample("fodo");
    ScriptedDialogs entry{model};
    EXPECT_EQ(EnterRingMode(model, entry).Outcome, StudyOutcome::Entered);
    const Beam beam = model.Beam;
    ScriptedDialogs dialogs{model};
    dialogs.OnSpaceChargeData = [&](SpaceChargeKind) {
        ApplyIncoherentSpaceChargeInput(model, {.BeamCurrent = current,
                                                .EmittanceH = beam.EmittanceH,
                                                .EmittanceV = beam.EmittanceV,
                                                .MomentumSpread = beam.MomentumSpread});
        return true;
    };
    dialogs.OnConvergence = [&model](SpaceChargeConvergence& run) {
        Converge(model, run);
        return ConvergenceAnswer::Accept;
    };
    EXPECT_EQ(SwitchSpaceChargeOn(model, Study::Ring, SpaceChargeKind::Incoherent, dialogs).Outcome,
              StudyOutcome::ShowTwissTable);
    return model;
}

/// The tunes that a fresh run finds on the lattice as it stands: the optics without space charge, then the passes.
std::array<double, 2> FreshTunes(Model model)
{
    BuildAllUnitMatrices(model);
    EXPECT_TRUE(ComputePeriodicTwiss(model).Stable);
    EXPECT_EQ(PropagateTwiss(model, Study::Ring), Status::Ok);
    SpaceChargeConvergence run;
    Converge(model, run);
    EXPECT_LT(run.Factor, SelfConsistentFactorLimit);
    return {model.Twiss.TuneX, model.Twiss.TuneZ};
}

/// How closely self-consistent optics fix the tunes: passes that agree to a few 1e-12 at the exit leave them about
/// 1e-9 apart from different starts.
constexpr double Settled = 1e-8;

FitSlot GradientSlot(const Lattice& lattice, std::string_view name)
{
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        // The step that a click in the inventory gives.
        if (Trim(lattice.UnitName[k].View()) == name) {
            return {k, UnitField::QuadGradient, DefaultStep(lattice.QuadGradient[k], 0.001, 0.001)};
        }
    }
    throw std::runtime_error{"no unit of that name"};
}

// One Compute toward the wanted tunes with QF and QD, then the dialog's way out: the reset gives back the optics that
// the dialog opened with, and a fit that found the ring unstable leaves the optics of the strengths that it gave
// back, both settled as after an accept; one pass from the last trial's optics was 1e-3 off.
TEST(SpaceChargeFits, EveryWayOutOfATuneFitLeavesSelfConsistentOptics)
{
    const Model opened = FodoUnderSpaceCharge(100);
    ASSERT_NEAR(opened.Twiss.TuneX, 4.063510, 5e-7);
    ASSERT_NEAR(opened.Twiss.TuneZ, 3.043372, 5e-7);
    const struct {
        std::array<double, 2> Wanted;
        bool Reset;
        FitStop Stop;
    } cases[] = {
        {{4.12, 3.10}, true, FitStop::PassLimit},
        {{4.12, 3.10}, false, FitStop::PassLimit},
        {{4.10, 3.00}, false, FitStop::UnstableProbe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Wanted[0] << " / " << c.Wanted[1] << (c.Reset ? ", reset" : ""));
        Model model = opened;
        const FitSnapshot snapshot{model.Lattice, {UnitField::QuadGradient, UnitField::ThinQuadStrength}};
        std::vector<FitSlot> slots{GradientSlot(model.Lattice, "QF"), GradientSlot(model.Lattice, "QD")};
        const IteratedFitReport report = ComputeTuneFit(model, Study::Ring, slots, c.Wanted);
        EXPECT_EQ(report.Stop, c.Stop);
        if (c.Reset) {
            snapshot.Restore(model.Lattice);
            RecomputeFitOptics(model, Study::Ring);
            EXPECT_NEAR(model.Twiss.TuneX, opened.Twiss.TuneX, Settled);
            EXPECT_NEAR(model.Twiss.TuneZ, opened.Twiss.TuneZ, Settled);
        }
        const std::array<double, 2> fresh = FreshTunes(model);
        EXPECT_NEAR(model.Twiss.TuneX, fresh[0], Settled);
        EXPECT_NEAR(model.Twiss.TuneZ, fresh[1], Settled);
        EXPECT_FALSE(model.SpaceCharge.Unconverged);
    }
}

// The settling runs as a fresh run of the study does, whatever the optics in memory; a current whose passes never come
// near self-consistent optics leaves them marked as not converged.
TEST(SpaceChargeFits, SettlingFindsTheSelfConsistentOpticsOrSaysItDidNot)
{
    for (const double current : {100.0, 140.0}) {
        SCOPED_TRACE(current);
        Model model = FodoUnderSpaceCharge(90);
        model.Beam.BeamCurrent = current;
        const FitPoint settled = SettleFitOptics(model, Study::Ring);
        if (current == 100) {
            EXPECT_TRUE(settled.Stable());
            EXPECT_FALSE(model.SpaceCharge.Unconverged);
            const std::array<double, 2> fresh = FreshTunes(model);
            EXPECT_NEAR(model.Twiss.TuneX, fresh[0], Settled);
            EXPECT_NEAR(model.Twiss.TuneZ, fresh[1], Settled);
        } else {
            EXPECT_TRUE(model.SpaceCharge.Unconverged);
        }
    }
}

}  // namespace
}  // namespace kesta

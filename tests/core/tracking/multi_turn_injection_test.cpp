#include "core/tracking/multi_turn_injection.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The area common to two circles of radii r and R whose centres are d apart.
double LensArea(double r, double R, double d)
{
    const double a = r * r * std::acos((d * d + r * r - R * R) / (2 * d * r));
    const double b = R * R * std::acos((d * d + R * R - r * r) / (2 * d * R));
    return a + b - 0.5 * std::sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
}

/// Generates the plan's first beamlet with the generator seeded by `seed`, then injects the later turns from the septum
/// with walls on, as the window does.
InjectionOutcome InjectFromSeptum(Model& model, const InjectionPlan& plan, std::uint32_t seed,
                                  DistributionProgress& progress, const InjectionHooks& hooks = {})
{
    RandomGenerator random{seed};
    BeamletRequest first = plan.Beam;
    EXPECT_TRUE(GenerateBeamlets(model.Particles, first, random));
    InjectionSlices slices = SlicesOf(plan, 0);
    DistributionTracker tracker{model};
    return InjectLaterTurns(model, tracker, progress, {.WallsOn = true}, plan, slices, random, hooks);
}

/// A turn whose last step loses the beam has come round to the septum: the next turn is injected, and the injection
/// goes on to its end.
TEST(MultiTurnInjection, ABeamLostInTheLastStepOfATurnDoesNotStopTheInjection)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    constexpr int Septum = 11;
    model.Lattice.ChamberWallsH[Septum - 1] = {-1e-9, 1e-9};  // the turn's last unit takes every particle
    InjectionPlan plan{.SeptumUnit = Septum, .Turns = 3, .ExtraTurns = 1};
    plan.Beam = {.Beamlets = 1,
                 .Kind = BeamDistributionKind::GaussianUncorrelated,
                 .Colour = YellowParticle,
                 .EmittanceH = 2,
                 .EmittanceV = 1,
                 .CentreX = {2e-3, 0},
                 .BetaX = model.Twiss.BetaX[Septum],
                 .AlphaX = model.Twiss.AlphaX[Septum],
                 .BetaZ = model.Twiss.BetaZ[Septum],
                 .AlphaZ = model.Twiss.AlphaZ[Septum]};
    DistributionProgress progress{.CurrentUnit = Septum};
    int noBeam = 0;
    EXPECT_EQ(InjectFromSeptum(model, plan, 11, progress, {.NoBeam = [&] { ++noBeam; }}), InjectionOutcome::Done);
    EXPECT_EQ(noBeam, 3);  // at the end of each turn, and of the final run
    EXPECT_EQ(model.Particles.ParticleCount, 3 * BeamletSize);
    EXPECT_EQ(model.Particles.LiveCount, 0);
    EXPECT_EQ(-model.Particles.LossRecord[Septum - 1].Inner + model.Particles.LossRecord[Septum - 1].Outer,
              3 * BeamletSize);
    // The beam of the last turn is lost in the first turn of the final run, which then ends.
    EXPECT_EQ(progress.StepCount, 3L * model.Lattice.UnitCount);
}

/// Uniform beamlets of normalised radius r, d from the closed orbit, injected for t turns into a linear ring whose
/// only near wall is the septum, R from the orbit: the particles that survive are those of the lens in which the
/// beamlet's disc and the septum's circle overlap, and every other one is lost at the septum.
TEST(MultiTurnInjection, SurvivorsFillTheLensOfBeamAndSeptum)
{
    Model model = test::LoadExample("fodo");
    Lattice& lattice = model.Lattice;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        lattice.SextupoleStrength[k] = 0;
        lattice.ChamberWallsH[k] = lattice.ChamberWallsV[k] = {-0.2, 0.2};
        lattice.ApertureShape[k] = 'R';
    }
    test::ComputeRingOptics(model);
    constexpr int Septum = 11;
    const double beta = model.Twiss.BetaX[Septum], alpha = model.Twiss.AlphaX[Septum];
    const double R = 0.004, d = 0.004, emittance = 2.0;  // [√m], [π mm mrad]
    const double r = 0.002 * std::sqrt(emittance);       // the uniform disc of radius 2√ε
    lattice.ChamberWallsH[Septum] = {-0.2, R * std::sqrt(beta)};

    InjectionPlan plan{.SeptumUnit = Septum, .Turns = 6, .ExtraTurns = 200 - 6};
    plan.Beam = {.Beamlets = 8,
                 .Kind = BeamDistributionKind::UniformUncorrelated,
                 .Colour = YellowParticle,
                 .EmittanceH = emittance,
                 .EmittanceV = 1,
                 .Normalised = true,
                 .CentreX = {d, 0},
                 .BetaX = beta,
                 .AlphaX = alpha,
                 .BetaZ = model.Twiss.BetaZ[Septum],
                 .AlphaZ = model.Twiss.AlphaZ[Septum]};
    DistributionProgress progress{.CurrentUnit = Septum};
    ASSERT_EQ(InjectFromSeptum(model, plan, 2026, progress), InjectionOutcome::Done);

    const ParticleStore& store = model.Particles;
    const int injected = plan.Turns * 1 * plan.Beam.Beamlets * BeamletSize;  // t · slices · n · 100
    ASSERT_EQ(store.ParticleCount, injected);
    double booked = 0;
    for (int k = 1; k <= lattice.UnitCount + 1; ++k) {
        const UnitLosses& l = store.LossRecord[k];
        const double here = -l.Inner + l.Outer - l.Lower + l.Upper;
        if (k != Septum) {
            EXPECT_EQ(here, 0) << k;
        }
        booked += here;
    }
    EXPECT_EQ(store.LiveCount + booked, injected);
    const double share = LensArea(r, R, d) / (std::numbers::pi * r * r);
    // 4800 particles in a share of 0.45: 4% is two and a half standard deviations of the sampled share.
    EXPECT_NEAR(static_cast<double>(store.LiveCount) / injected / share, 1, 0.04);
    EXPECT_EQ(progress.StepCount, 200L * lattice.UnitCount);
    // The invariant holds in the linear ring, so each particle, lost or not, keeps the amplitude it came in with:
    // none within the septum's circle has gone, and those beyond it have, but for a particle so near that none of
    // the phases of Qx = 4.23, 2π/100 apart, has brought it out far enough.
    for (int i = 1; i <= store.ParticleCount; ++i) {
        const Coordinate n = NormaliseCoordinate(store.ParticlesH[i], beta, alpha);
        const double amplitude = std::hypot(n.Position, n.Angle);
        EXPECT_TRUE(amplitude > R || !store.Lost(i)) << i;
        EXPECT_TRUE(amplitude <= R / std::cos(std::numbers::pi / 100) || store.Lost(i)) << i;
    }
}

}  // namespace
}  // namespace kesta

#include "core/tracking/distribution_run.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/optics/materials.h"
#include "core/particle/trajectory.h"
#include "core/tracking/beam_generation.h"
#include "support/aids.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

Model FodoWithBeam(int beamlets, double dpp = 0)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    BeamletRequest request{.Beamlets = beamlets,
                           .Kind = BeamDistributionKind::GaussianUncorrelated,
                           .Colour = YellowParticle,
                           .MomentumDeviation = dpp,
                           .EmittanceH = 20,
                           .EmittanceV = 10,
                           .BetaX = model.Twiss.BetaX[1],
                           .AlphaX = model.Twiss.AlphaX[1],
                           .BetaZ = model.Twiss.BetaZ[1],
                           .AlphaZ = model.Twiss.AlphaZ[1]};
    RandomGenerator random{7};
    EXPECT_TRUE(GenerateBeamlets(model.Particles, request, random));
    return model;
}

/// Every step through a unit is the kernel's track of each particle through it, and many steps spread over the
/// cores give the same bits as one step at a time.
TEST(DistributionRun, StepsAreTheKernelsTrackAndBatchesAreBitForBit)
{
    Model serial = FodoWithBeam(3, 1e-3);
    Model batched = FodoWithBeam(3, 1e-3);
    Model kernel = FodoWithBeam(3, 1e-3);
    DistributionTracker a{serial}, b{batched};
    DistributionProgress pa{.Running = true}, pb{.Running = true};
    const DistributionSettings settings{.WallsOn = true};
    RandomGenerator random;
    const int n = serial.Lattice.UnitCount;
    for (int step = 0; step < 3 * n; ++step) a.Step(pa, settings, random);
    long done = 0;
    while (done < 3 * n) done += b.Advance(pb, settings, 3 * n - done, random);
    EXPECT_EQ(pa.StepCount, pb.StepCount);
    EXPECT_EQ(pa.CurrentUnit, pb.CurrentUnit);
    EXPECT_EQ(serial.Particles.LiveCount, batched.Particles.LiveCount);
    for (int i = 1; i <= serial.Particles.ParticleCount; ++i) {
        ASSERT_EQ(serial.Particles.ParticlesH[i], batched.Particles.ParticlesH[i]) << i;
        ASSERT_EQ(serial.Particles.ParticlesV[i], batched.Particles.ParticlesV[i]) << i;
        ASSERT_EQ(serial.Particles.ParticleStates[i], batched.Particles.ParticleStates[i]) << i;
    }
    for (int k = 1; k <= n + 1; ++k) ASSERT_EQ(serial.Particles.LossRecord[k], batched.Particles.LossRecord[k]) << k;

    // The kernel over three turns, at the particle's momentum, for the survivors.
    kernel.Beam.MomentumDeviation = 1e-3;
    DistributionTracker scaled{kernel};
    DistributionProgress pk;
    scaled.Step(pk, {.WallsOn = false}, random);  // scales the lattice to 1e-3
    for (int i = 1; i <= serial.Particles.ParticleCount; i += 37) {
        if (serial.Particles.Lost(i)) continue;
        Model& m = kernel;
        m.Orbit.OrbitX[1] = FodoWithBeam(3, 1e-3).Particles.ParticlesH[i];
        m.Orbit.OrbitZ[1] = FodoWithBeam(3, 1e-3).Particles.ParticlesV[i];
        TrackTrajectory(m, 1, 3 * n + 1, {.NonlinearKicks = true, .CoupledTransport = true});
        EXPECT_NEAR(m.Orbit.OrbitX[3 * n + 1].Position, serial.Particles.ParticlesH[i].Position, 1e-12);
        EXPECT_NEAR(m.Orbit.OrbitZ[3 * n + 1].Angle, serial.Particles.ParticlesV[i].Angle, 1e-12);
    }
}

/// Particles of three momenta, mixed in the store, in chambers of every shape and without walls: the steps spread over
/// the cores lose the same particles at the same places as one step at a time, and leave the same bits.
TEST(DistributionRun, BatchesOfMixedMomentaLoseAndTrackAsSingleSteps)
{
    for (const bool wallsOn : {true, false}) {
        auto beam = [](Model& model) {
            for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Lattice.ApertureShape[k] = "ESR"[k % 3];
            for (int i = 0; i < 1000; ++i) {
                // Up to 0.09 m across and 0.045 m up, with a few beyond the kernel's limit and the box of ±1 m.
                const double reach = i % 97 == 0 ? 1.2 : i % 89 == 0 ? 0.4 : 0.09;
                model.Particles.Append({reach * std::sin(0.7 * i), 2e-3 * std::cos(1.3 * i)},
                                       {reach / 2 * std::cos(0.9 * i), 1e-3 * std::sin(2.1 * i)},
                                       {(i % 3 - 1) * 2e-3, YellowParticle});
            }
        };
        Model serial = test::LoadExample("fodo"), batched = test::LoadExample("fodo");
        test::ComputeRingOptics(serial), test::ComputeRingOptics(batched);
        beam(serial), beam(batched);
        DistributionTracker a{serial}, b{batched};
        DistributionProgress pa{.Running = true}, pb{.Running = true};
        const DistributionSettings settings{.WallsOn = wallsOn};
        RandomGenerator random;
        const int n = serial.Lattice.UnitCount;
        for (int step = 0; step < 2 * n + 7; ++step) a.Step(pa, settings, random);
        for (long done = 0; done < 2 * n + 7;) done += b.Advance(pb, settings, 2 * n + 7 - done, random);
        EXPECT_EQ(pa.CurrentUnit, pb.CurrentUnit);
        // The walls take many, the kernel's limit and the box the few sent beyond them.
        EXPECT_LT(serial.Particles.LiveCount, wallsOn ? 900 : 990) << wallsOn;
        EXPECT_GT(serial.Particles.LiveCount, 0) << wallsOn;
        EXPECT_EQ(serial.Particles.LiveCount, batched.Particles.LiveCount);
        for (int i = 1; i <= serial.Particles.ParticleCount; ++i) {
            ASSERT_EQ(serial.Particles.ParticlesH[i], batched.Particles.ParticlesH[i]) << i;
            ASSERT_EQ(serial.Particles.ParticlesV[i], batched.Particles.ParticlesV[i]) << i;
            ASSERT_EQ(serial.Particles.ParticleStates[i], batched.Particles.ParticleStates[i]) << i;
        }
        for (int k = 1; k <= n; ++k) ASSERT_EQ(serial.Particles.LossRecord[k], batched.Particles.LossRecord[k]) << k;
    }
}

TEST(DistributionRun, WallsBookLossesAndALineEndsItsRun)
{
    Model model = FodoWithBeam(1);
    for (int i = 1; i <= 10; ++i) model.Particles.ParticlesH[i].Position = 0.08;  // beyond the walls of ±0.07 m
    DistributionTracker tracker{model};
    DistributionProgress progress{.Running = true};
    RandomGenerator random;
    tracker.Step(progress, {.WallsOn = true}, random);
    EXPECT_EQ(model.Particles.LiveCount, 90);
    EXPECT_EQ(model.Particles.LossRecord[1].Outer, 10);
    // Without walls only the box of ±1 m holds them.
    model.Particles.ParticlesH[20].Position = 0.5;
    tracker.Step(progress, {.WallsOn = false}, random);
    EXPECT_EQ(model.Particles.LiveCount, 89);  // the kernel's limit of 0.3 m loses it inside unit 2
    EXPECT_EQ(model.Particles.LossRecord[2].Outer, 1);

    DistributionProgress line{.CurrentUnit = model.Lattice.UnitCount, .Running = true};
    tracker.Step(line, {.WallsOn = false, .LineMode = true}, random);
    EXPECT_FALSE(line.Running);
    EXPECT_EQ(line.CurrentUnit, 1);  // the example is a circular machine
}

/// At the end of a line that is no circular machine the particles stay behind its last unit, and a run started
/// there stops at once, without a step.
TEST(DistributionRun, ARunBehindTheEndOfALineStopsAtOnce)
{
    Model model = FodoWithBeam(1);
    model.Survey.IsCircularMachine = false;
    const int n = model.Lattice.UnitCount;
    DistributionTracker tracker{model};
    RandomGenerator random;
    const DistributionSettings line{.WallsOn = false, .LineMode = true};
    DistributionProgress progress{.CurrentUnit = n, .Running = true};
    tracker.Step(progress, line, random);
    ASSERT_FALSE(progress.Running);
    ASSERT_EQ(progress.CurrentUnit, n + 1);
    const ParticleStore before = model.Particles;
    for (const long steps : {0L, 1L, 5L}) {
        progress.Running = true;
        if (steps == 0) {
            tracker.Step(progress, line, random);
        } else {
            tracker.Advance(progress, line, steps, random);
        }
        EXPECT_FALSE(progress.Running) << steps;
        EXPECT_EQ(progress.CurrentUnit, n + 1);
        EXPECT_EQ(progress.StepCount, 1);
    }
    EXPECT_EQ(model.Particles.ParticlesH[1].Position, before.ParticlesH[1].Position);
    EXPECT_EQ(model.Particles.LiveCount, before.LiveCount);
}

/// The particles that a scatterer slows go through the orbit arrays, but leave the trajectory there as it was.
TEST(DistributionRun, AScattererLeavesTheTrajectoryInMemoryAsItWas)
{
    Unit foil = test::Drift("FOIL", 0.01);
    foil.UnitType = UnitKind::Scatterer;
    Model model = test::ModelOf({test::Drift("D", 1), foil, test::Quadrupole("Q", 0.3, 1.5), test::Drift("D", 1)});
    model.Beam.Particle = AtKineticEnergy({}, 0.2);
    model.Start.TwissStartValues = {.BetaX = 4, .AlphaX = 1, .BetaZ = 9, .AlphaZ = -0.5};
    test::ComputeLineOptics(model);
    model.Tables.ScattererTable[1] = test::WaterScatterer(2, "FOIL");
    for (int k = 1; k <= 5; ++k) {
        model.Orbit.OrbitX[k] = {1e-3 * k, 2e-4};
        model.Orbit.OrbitZ[k] = {-1e-3 * k, 3e-4};
    }
    const Orbit orbit = model.Orbit;
    for (int i = 0; i < 20; ++i) model.Particles.Append({1e-3, 1e-4 * i}, {-5e-4, 0}, {0.001, YellowParticle});
    DistributionTracker tracker{model};
    DistributionProgress progress{.CurrentUnit = 2, .Running = true};
    RandomGenerator random{3};
    tracker.Step(progress, {.WallsOn = false, .LineMode = true}, random);
    ASSERT_EQ(progress.CurrentUnit, 3);
    ASSERT_EQ(model.Particles.LiveCount, 20);
    EXPECT_LT(model.Particles.ParticleStates[1].MomentumDeviation, 0.001);  // slowed by the water
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(model.Orbit.OrbitX[k], orbit.OrbitX[k]) << k;
        EXPECT_EQ(model.Orbit.OrbitZ[k], orbit.OrbitZ[k]) << k;
    }
}

/// A momentum ramped to −1 would turn every magnet round: such a particle is lost, the others go on.
TEST(DistributionRun, AParticleRampedToMinusOneIsLost)
{
    Model model = FodoWithBeam(1);
    model.Particles.ParticleStates[7].MomentumDeviation = -0.6;
    DistributionTracker tracker{model};
    DistributionProgress progress{.Running = true};
    RandomGenerator random;
    const DistributionSettings ramped{.WallsOn = false, .MomentumRamp = -0.4};
    tracker.Advance(progress, ramped, 10, random);  // the ramp at unit 1 takes it to −1
    EXPECT_TRUE(model.Particles.Lost(7));
    EXPECT_EQ(model.Particles.LiveCount, 99);
    EXPECT_TRUE(progress.Running);
}

/// A tracker that goes while the strengths are those of a particle's momentum puts the nominal ones back.
TEST(DistributionRun, ATrackerThatGoesPutsTheNominalStrengthsBack)
{
    Model model = FodoWithBeam(1, 3e-3);
    const std::vector<Unit> units = GetUnits(model.Lattice);
    const Matrix6 quadrupole = model.UnitMatrix[2];
    {
        DistributionTracker tracker{model};
        DistributionProgress progress{.Running = true};
        RandomGenerator random;
        tracker.Step(progress, {.WallsOn = false}, random);
        ASSERT_FALSE(GetUnits(model.Lattice) == units);
    }
    EXPECT_TRUE(GetUnits(model.Lattice) == units);
    EXPECT_EQ(model.UnitMatrix[2], quadrupole);
}

/// The kicks over the pairs, against the pair loop written out once.
TEST(DistributionRun, SpaceChargeKicksAreThoseOfThePairLoop)
{
    Model model = FodoWithBeam(3);  // more pairs than one thread takes
    ParticleStore& s = model.Particles;
    s.ParticleStates[5].Colour = LostParticleColour;
    s.ParticlesH[10] = s.ParticlesH[9], s.ParticlesV[10] = s.ParticlesV[9];  // a pair closer than 1e-5 m
    const double length = 0.7, constant = 3e-9;
    std::vector<double> kh(s.ParticleCount + 1), kv(s.ParticleCount + 1);
    for (int i = 1; i < s.ParticleCount; ++i) {
        if (s.Lost(i)) continue;
        const double x = s.ParticlesH[i].Position, z = s.ParticlesV[i].Position;
        const double a = s.ParticlesH[i].Angle * length, b = s.ParticlesV[i].Angle * length;
        for (int j = i + 1; j <= s.ParticleCount; ++j) {
            if (s.Lost(j)) continue;
            const double xj = s.ParticlesH[j].Position, zj = s.ParticlesV[j].Position;
            const bool fx = xj < std::min(x, x + a) - std::abs(a) / 2 || xj > std::max(x, x + a) + std::abs(a) / 2;
            const bool fz = zj < std::min(z, z + b) - std::abs(b) / 2 || zj > std::max(z, z + b) + std::abs(b) / 2;
            if (!fx && !fz) continue;
            const double dx = xj - x, dz = zj - z, r2 = dx * dx + dz * dz, w = r2 < 1e-10 ? 1e10 : 1 / r2;
            if (fx) kh[j] += w * dx, kh[i] -= w * dx;
            if (fz) kv[j] += w * dz, kv[i] -= w * dz;
        }
    }
    std::vector<double> h, v;
    WorkerPool workers;
    ComputeSpaceChargeKicks(s, length, constant, h, v, workers);
    for (int p = 1; p <= s.ParticleCount; ++p) {
        EXPECT_EQ(h[p], kh[p] * constant) << p;
        EXPECT_EQ(v[p], kv[p] * constant) << p;
    }
    EXPECT_EQ(h[5], 0);
}

}  // namespace
}  // namespace kesta

#include "core/tracking/phase_space_map.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/optics/lattice_matrices.h"
#include "core/optics/matrix_products.h"
#include "core/particle/trajectory.h"
#include "core/tracking/aperture.h"
#include "core/tracking/condensed_lattice.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using test::Drift;
using test::Quadrupole;

Model Fodo()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    return model;
}

Particle Start()
{
    return {.X = 2e-3, .Xp = 1e-4, .Z = -1.5e-3, .Zp = 2e-4};
}

/// The same particle one turn unit by unit through the full lattice, from the entry of `unit` back to it.
Particle UnitByUnit(Model& model, int unit, Particle p)
{
    const TrackingLattice full = ResolveTrackingLattice(model, {.NonlinearKicks = true, .CoupledTransport = true});
    const int n = model.Lattice.UnitCount;
    for (int k = 0; k < n; ++k) TrackUnit(full[(unit - 1 + k) % n + 1], p);
    return p;
}

TEST(CondensedLattice, FodoAtUnitOneKeepsItsSextupolesAndObservationApart)
{
    Model model = Fodo();
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    const AuxiliaryRows& rows = model.Condensed;
    // The map position, the 32 sextupoles with the 32 runs in front of them, and the run behind the last one.
    EXPECT_EQ(rows.CondensedUnitCount, 66);
    EXPECT_EQ(rows.CondensedFirstSlot, model.Lattice.UnitCount + 4);
    EXPECT_EQ(model.Lattice.UnitName[rows.CondensedFirstSlot].View(), "Map position");
    EXPECT_EQ(model.Lattice.UnitName[rows.CondensedFirstSlot + 1].View(), "Reduced   2");
    EXPECT_EQ(model.Lattice.Kind(rows.CondensedFirstSlot + 1), UnitKind::Condensed);
}

TEST(CondensedLattice, RotatesTheObservationUnitToTheFrontAndRefusesWhenFull)
{
    Model model = test::ModelOf(
        {Drift("D1", 1), Quadrupole("Q", 0.5, 1), Drift("D2", 1), Quadrupole("Q2", 0.5, -1), Drift("D3", 0.5)});
    BuildAllUnitMatrices(model);
    ASSERT_TRUE(BuildCondensedLattice(model, 3));
    const int f = model.Condensed.CondensedFirstSlot;
    ASSERT_EQ(model.Condensed.CondensedUnitCount, 3);
    EXPECT_EQ(model.Lattice.UnitName[f].View(), "Map position");     // D2
    EXPECT_EQ(model.Lattice.UnitName[f + 1].View(), "Reduced   3");  // Q2, D3
    EXPECT_EQ(model.Lattice.UnitName[f + 2].View(), "Reduced   1");  // D1, Q
    // The full product of the condensed units is the one-turn matrix from unit 3.
    Matrix6 turn = Matrix6::Identity();
    for (int k = 0; k < 5; ++k) turn = model.UnitMatrix[(2 + k) % 5 + 1] * turn;
    const Matrix6& full = model.UnitMatrix[model.Condensed.CondensedLastSlot + 2];
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) EXPECT_NEAR(full(i, j), turn(i, j), 1e-14);
    }

    Model big = test::ModelOf(std::vector<Unit>(4994, Drift("D", 1)));
    const AuxiliaryRows before = big.Condensed;
    EXPECT_FALSE(BuildCondensedLattice(big, 1));
    EXPECT_EQ(big.Condensed.CondensedUnitCount, before.CondensedUnitCount);
}

/// The uncoupled product of the condensed lattice counts a solenoid on its own as a drift, as the uncoupled one-turn
/// matrix of the lattice does.
TEST(CondensedLattice, TheUncoupledProductTakesASolenoidAsADrift)
{
    Unit solenoid = Drift("SOL", 0.8);
    solenoid.UnitType = UnitKind::Solenoid;
    solenoid.SolenoidStrength = 0.6;
    Model model = test::ModelOf({Drift("D1", 1), Quadrupole("Q", 0.5, 1), solenoid, Quadrupole("Q2", 0.5, -1)});
    BuildAllUnitMatrices(model);
    ASSERT_NE(model.UnitMatrix[3](1, 3), 0);  // the solenoid couples the planes
    ASSERT_TRUE(BuildCondensedLattice(model, 3));
    const Matrix6& product = model.UnitMatrix[model.Condensed.CondensedLastSlot + 1];
    for (const Plane plane : BothPlanes) {
        const PlaneMatrix expected = MultiplyUnitPlaneMatrices(model.Lattice, model.UnitMatrix, 3, 2, plane);
        const PlaneMatrix got = GetPlaneMatrix(product, plane);
        EXPECT_NEAR(got.R11, expected.R11, 1e-14);
        EXPECT_NEAR(got.R12, expected.R12, 1e-14);
        EXPECT_NEAR(got.R21, expected.R21, 1e-14);
        EXPECT_NEAR(got.R22, expected.R22, 1e-14);
        EXPECT_NEAR(got.R13, expected.R13, 1e-14);
        EXPECT_NEAR(got.R23, expected.R23, 1e-14);
    }
}

/// The room is tested before each unit of the lattice: a sextupole at the end, behind a run, takes the slot behind
/// the run's without a test of its own.
TEST(CondensedLattice, TestsTheRoomBeforeEachUnitOfTheLattice)
{
    Unit sextupole = Drift("S", 0.1);
    sextupole.SextupoleStrength = 2;
    for (const auto& [units, fits] : {std::pair{4992, true}, std::pair{4993, false}}) {
        std::vector<Unit> lattice(units, Drift("D", 1));
        lattice.back() = sextupole;
        Model model = test::ModelOf(lattice);
        EXPECT_EQ(BuildCondensedLattice(model, 1), fits) << units;
        if (!fits) continue;
        // The map position, the run of the drifts, and the sextupole.
        EXPECT_EQ(model.Condensed.CondensedUnitCount, 3);
        EXPECT_EQ(model.Condensed.CondensedLastSlot, units + 6);
        EXPECT_EQ(model.Lattice.UnitName[units + 6].View(), "S");
    }
}

/// A run's unit is an empty unit but for its type, name and matrix: its walls and aperture shape are the settings'
/// defaults, and it has no length and no gap.
TEST(CondensedLattice, ARunIsAnEmptyUnitWithTheDefaultWalls)
{
    Model model = test::ModelOf({Drift("D1", 1), Quadrupole("Q", 0.5, 1), Drift("D2", 1)});
    ProgramSettings& settings = model.Settings;
    settings.DefaultChamberWallsH = {-0.03, 0.04};
    settings.DefaultChamberWallsV = {-0.02, 0.025};
    settings.DefaultApertureShape = 'E';
    settings.DefaultMagnetGap = 0.05;
    BuildAllUnitMatrices(model);
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    Unit expected = BlankUnit(settings);
    expected.MagnetGap = 0;
    expected.UnitType = UnitKind::Condensed;
    expected.UnitName = NameText{"Reduced   2"};
    EXPECT_EQ(GetUnit(model.Lattice, model.Condensed.CondensedFirstSlot + 1), expected);
}

/// A map turn is one turn unit by unit, on and off momentum, with the sextupoles of the example.
/// A map that goes while the lattice is scaled to its momentum, or holds the pseudo-units of a map about the
/// off-momentum orbit, leaves the nominal lattice and its matrices, as a window that closes in the middle of a run.
TEST(PhaseSpaceMap, GoingWhileTheLatticeIsScaledOrMovedPutsTheNominalLatticeBack)
{
    for (const bool aboutOrbit : {false, true}) {
        Model model = Fodo();
        ASSERT_TRUE(BuildCondensedLattice(model, 1));
        const std::vector<Unit> units = GetUnits(model.Lattice);
        const Matrix6 quadrupole = model.UnitMatrix[2];
        {
            PhaseSpaceMap map{model, Study::Ring, 1, aboutOrbit};
            int retries = 0;
            const MapQuestions ask{.ImproveClosure = [&](const TurnClosure&) { return ++retries < 20; }};
            ASSERT_EQ(map.SelectMomentum(2e-3, ask), MapBuild::Built);
            ASSERT_FALSE(GetUnits(model.Lattice) == units);
        }
        EXPECT_TRUE(GetUnits(model.Lattice) == units) << aboutOrbit;
        EXPECT_EQ(model.UnitMatrix[2], quadrupole) << aboutOrbit;
    }
}

TEST(PhaseSpaceMap, TurnEqualsUnitByUnitTracking)
{
    for (const double dpp : {0.0, 1e-3}) {
        for (const int unit : {1, 137}) {
            Model model = Fodo();
            ASSERT_TRUE(BuildCondensedLattice(model, unit));
            PhaseSpaceMap map{model, Study::Ring, unit, false};
            ASSERT_EQ(map.SelectMomentum(dpp, {}), MapBuild::Built);
            Particle p = Start();
            p.Delta = dpp;
            ASSERT_TRUE(map.Turn(p));
            const Particle q = UnitByUnit(model, unit, [&] {
                Particle s = Start();
                s.Delta = dpp;
                return s;
            }());
            EXPECT_NEAR(p.X, q.X, 1e-12) << dpp << " " << unit;
            EXPECT_NEAR(p.Xp, q.Xp, 1e-12);
            EXPECT_NEAR(p.Z, q.Z, 1e-12);
            EXPECT_NEAR(p.Zp, q.Zp, 1e-12);
        }
    }
}

/// About the off-momentum closed orbit, a particle of that momentum on the orbit comes back to it every turn, and
/// the map's orbit is closed, to the search's tolerance, by a turn through the full lattice at that momentum.
TEST(PhaseSpaceMap, AParticleOnTheOffMomentumOrbitComesBackToIt)
{
    Model model = Fodo();
    const double dpp = 2e-3;
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    PhaseSpaceMap map{model, Study::Ring, 1, true};
    int retries = 0;
    const MapQuestions ask{.ImproveClosure = [&](const TurnClosure&) { return ++retries < 20; }};
    ASSERT_EQ(map.SelectMomentum(dpp, ask), MapBuild::Built);
    const Coordinate x = map.ClosedOrbitX(), z = map.ClosedOrbitZ();
    ASSERT_GT(std::abs(x.Position), 1e-4);  // the dispersion moves it
    Particle p{.X = x.Position, .Xp = x.Angle, .Z = z.Position, .Zp = z.Angle, .Delta = dpp};
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(map.Turn(p));
        EXPECT_NEAR(p.X, x.Position, 1e-9) << turn;
        EXPECT_NEAR(p.Xp, x.Angle, 1e-9) << turn;
        EXPECT_NEAR(p.Z, z.Position, 1e-9) << turn;
        EXPECT_NEAR(p.Zp, z.Angle, 1e-9) << turn;
        EXPECT_EQ(p.Delta, dpp);
    }
    map.RestoreNominal();
    Model full = Fodo();
    const NominalStrengths nominal = KeepNominalStrengths(full.Lattice);
    ScaleLatticeToMomentum(full, nominal, dpp);
    Particle q{.X = x.Position, .Xp = x.Angle, .Z = z.Position, .Zp = z.Angle, .Delta = dpp};
    q = UnitByUnit(full, 1, q);
    const auto square = [](double v) { return v * v; };
    EXPECT_LT(square(q.X - x.Position) + square(q.Xp - x.Angle), ClosureTolerance);
    EXPECT_LT(square(q.Z - z.Position) + square(q.Zp - z.Angle), ClosureTolerance);
}

/// Far off momentum every turn loses the particle; the search does not walk its start onto the loss limit and make
/// the map about that as a closed orbit.
TEST(PhaseSpaceMap, NoMapAboutAnOrbitThatLosesTheParticle)
{
    Model model = Fodo();
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    PhaseSpaceMap map{model, Study::Ring, 1, true};
    std::vector<int> lossUnits;
    const MapQuestions ask{.ImproveClosure = [&](const TurnClosure& closure) {
        lossUnits.push_back(closure.LossUnit);
        return lossUnits.size() < 3;
    }};
    EXPECT_EQ(map.SelectMomentum(0.5, ask), MapBuild::NoClosedOrbit);
    EXPECT_FALSE(map.Ready());
    ASSERT_EQ(lossUnits.size(), 3u);
    for (const int unit : lossUnits) EXPECT_GT(unit, 0);
}

/// Without sextupoles the map is linear and uncoupled: the Courant-Snyder invariants of both planes hold.
TEST(PhaseSpaceMap, InvariantsHoldInALinearRing)
{
    Model model = Fodo();
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Lattice.SextupoleStrength[k] = 0;
    test::ComputeRingOptics(model);
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    PhaseSpaceMap map{model, Study::Ring, 1, false};
    ASSERT_EQ(map.SelectMomentum(0, {}), MapBuild::Built);
    const Twiss& t = model.Twiss;
    auto invariant = [](double x, double xp, double beta, double alpha) {
        const double xn = x / std::sqrt(beta), dxn = alpha * x / std::sqrt(beta) + std::sqrt(beta) * xp;
        return xn * xn + dxn * dxn;
    };
    Particle p = Start();
    const double h0 = invariant(p.X, p.Xp, t.BetaX[1], t.AlphaX[1]);
    const double v0 = invariant(p.Z, p.Zp, t.BetaZ[1], t.AlphaZ[1]);
    double worst = 0;
    for (int turn = 0; turn < 2000; ++turn) {
        ASSERT_TRUE(map.Turn(p));
        worst = std::max({worst, std::abs(invariant(p.X, p.Xp, t.BetaX[1], t.AlphaX[1]) - h0) / h0,
                          std::abs(invariant(p.Z, p.Zp, t.BetaZ[1], t.AlphaZ[1]) - v0) / v0});
    }
    EXPECT_LT(worst, 1e-10);
}

/// Many turns at once over the cores are the turns one at a time, and both are each particle's own turns through the
/// map of its momentum, bit for bit, losses and all.
TEST(PhaseSpaceMap, BatchedTurnsAreSingleTurns)
{
    enum class Way { OneParticle, SingleTurns, Batched };
    auto run = [](Way way) {
        Model model = Fodo();
        EXPECT_TRUE(BuildCondensedLattice(model, 1));
        PhaseSpaceMap map{model, Study::Ring, 1, false};
        for (int i = 0; i < 400; ++i) {
            // Every 50th so steep that the kernel's limit takes it inside the walls.
            model.Particles.Append({0.075 * std::sin(i), i % 50 == 0 ? 0.05 : 1e-4 * std::cos(3 * i)},
                                   {0.002 * std::cos(i), 0}, {i % 3 * 5e-4, YellowParticle});
        }
        long turns = 0;
        ParticleStore& store = model.Particles;
        if (way == Way::Batched) {
            (void)ComputeMapTurns(model, map, turns, 300, {.WallsOn = true}, {});
        } else if (way == Way::SingleTurns) {
            for (int t = 0; t < 300; ++t) (void)ComputeMapTurn(model, map, turns, {.WallsOn = true}, {});
        } else {
            turns = 300;
            for (int i = 1; i <= store.ParticleCount; ++i) {
                const double dpp = store.ParticleStates[i].MomentumDeviation;
                EXPECT_EQ(map.SelectMomentum(dpp, {}), MapBuild::Built);
                Particle p{store.ParticlesH[i].Position, store.ParticlesH[i].Angle, store.ParticlesV[i].Position,
                           store.ParticlesV[i].Angle, dpp};
                for (int t = 0; t < 300; ++t) {
                    Particle next = p;
                    if (CheckParticleAperture(model.Lattice, model.Condensed.CondensedFirstSlot, p.X, p.Z) !=
                            WallHit::None ||
                        !map.Turn(next)) {
                        store.ParticleStates[i].Colour = LostParticleColour;
                        --store.LiveCount;
                        break;
                    }
                    p = next;
                }
                store.ParticlesH[i] = {p.X, p.Xp};
                store.ParticlesV[i] = {p.Z, p.Zp};
            }
        }
        EXPECT_EQ(turns, 300);
        return model;
    };
    const Model one = run(Way::OneParticle);
    EXPECT_LT(one.Particles.LiveCount, 400);  // some go at the walls
    for (const Way way : {Way::SingleTurns, Way::Batched}) {
        const Model many = run(way);
        EXPECT_EQ(one.Particles.LiveCount, many.Particles.LiveCount);
        for (int i = 1; i <= 400; ++i) {
            ASSERT_EQ(one.Particles.ParticlesH[i], many.Particles.ParticlesH[i]) << i;
            ASSERT_EQ(one.Particles.ParticlesV[i], many.Particles.ParticlesV[i]) << i;
            ASSERT_EQ(one.Particles.ParticleStates[i], many.Particles.ParticleStates[i]) << i;
        }
    }
}

}  // namespace
}  // namespace kesta

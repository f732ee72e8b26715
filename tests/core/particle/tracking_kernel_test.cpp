/*
 * Tests the tracking kernel at two levels: single particles sent through a resolved lattice, whose
 * numerical Jacobian must be symplectic, and whole trajectories stored in the model's orbit slots.
 * In both, the unit matrices are built after the lattice and any rotation planes are set, and
 * before tracking. Slot k holds the particle at the entry of unit k, so the slot after the last
 * unit is the exit of the line.
 */
#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/lattice_matrices.h"
#include "core/particle/trajectory.h"
#include "support/lattices.h"
#include "support/matrices.h"

namespace kesta {
namespace {

using test::Drift;
using test::Quadrupole;

Unit Multipole(int order, double strength)
{
    return {.UnitName = "M", .UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

/// Every kind of unit whose kick or matrix is not a plain uncoupled matrix, with a rotation plane at unit 3.
Model NonlinearCoupledLine()
{
    Unit sextupole{.UnitName = "S", .UnitType = UnitKind::Sextupole, .UnitLength = 0.3, .SextupoleStrength = 40};
    Unit combined = Quadrupole("QS", 0.4, 1.2);
    combined.SextupoleStrength = -25;
    const Unit skew{.UnitName = "K", .UnitType = UnitKind::SkewQuadrupole, .UnitLength = 0.3, .SkewQuadStrength = 0.8};
    const Unit solenoid{.UnitName = "SOL", .UnitType = UnitKind::Solenoid, .UnitLength = 1.0, .SolenoidStrength = 0.6};
    Unit bend = test::SectorBend("B", 1.5, 0.2, -0.3);
    bend.SextupoleStrength = 3;
    Model model = test::ModelOf({Drift("D", 0.5), sextupole, Drift("D", 0.5), combined, skew, Multipole(3, 30),
                                 Multipole(4, 500), Multipole(5, 4000), Multipole(-3, 20), Multipole(-4, 300),
                                 Multipole(-5, 2000), Multipole(-2, 0.3), solenoid, bend, Drift("D", 0.7)});
    model.Options.RotationPlanesOn = true;
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 3, .TiltAngle = 0.4};
    // Unit 13 is the solenoid, so this rotation acts on a particle the skew units before it have
    // already coupled.
    model.Tables.RotationPlaneTable[2] = {.UnitIndex = 13, .TiltAngle = -1.1};
    BuildAllUnitMatrices(model);
    return model;
}

// The particle is passed by value, so the caller's start coordinates stay usable for the next
// displaced copy.
Particle Through(const TrackingLattice& lattice, Particle p)
{
    for (const TrackingUnit& unit : lattice.Units) TrackUnit(unit, p);
    return p;
}

// Position and angle of one plane stand next to each other, which gives the symplectic form its
// two 2×2 blocks. The momentum deviation is left out because it is a fixed parameter here, not a
// coordinate to differentiate by.
Eigen::Vector4d Coordinates(const Particle& p)
{
    return {p.X, p.Xp, p.Z, p.Zp};
}

/// By central differences, which are exact to O(h²) for the polynomials of the kicks.
Eigen::Matrix4d Jacobian(const TrackingLattice& lattice, const Particle& at)
{
    constexpr double H = 1e-6;
    Eigen::Matrix4d jacobian;
    for (int j = 0; j < 4; ++j) {
        Particle plus = at, minus = at;
        // Stepping j places on from X relies on X, Xp, Z and Zp being declared in this order, one
        // directly after the other, as Coordinates lists them.
        double* const coordinate[2] = {&plus.X + j, &minus.X + j};
        *coordinate[0] += H;
        *coordinate[1] -= H;
        // Column j holds the change of all four final coordinates per unit of start coordinate j.
        jacobian.col(j) = (Coordinates(Through(lattice, plus)) - Coordinates(Through(lattice, minus))) / (2 * H);
    }
    return jacobian;
}

TEST(TrackingKernel, IsSymplecticThroughNonlinearAndCoupledUnits)
{
    const Model model = NonlinearCoupledLine();
    const TrackingLattice lattice = ResolveTrackingLattice(model, {});
    Eigen::Matrix4d s = Eigen::Matrix4d::Zero();
    s(0, 1) = s(2, 3) = 1;
    s(1, 0) = s(3, 2) = -1;
    for (const Particle start : {Particle{.X = 3e-3, .Xp = -1e-3, .Z = 2e-3, .Zp = 5e-4},
                                 Particle{.X = -8e-3, .Xp = 2e-3, .Z = 6e-3, .Zp = -1e-3, .Delta = 2e-3}}) {
        const Eigen::Matrix4d j = Jacobian(lattice, start);
        // A map is symplectic when JᵀSJ equals S. This holds for each start point, not only on the
        // axis, so a kick with a wrong term in one plane shows up here.
        EXPECT_LT(test::MaxDifference(j.transpose() * s * j, s), 1e-8);
        // The kicks must matter, or the test would only see the matrices.
        const Eigen::Matrix4d linear = Jacobian(lattice, Particle{.Delta = start.Delta});
        EXPECT_GT(test::MaxDifference(j, linear), 1e-3);
    }
}

TEST(TrackingKernel, FollowsTheFlagsAndTheEntryOrder)
{
    Model model = test::ModelOf(
        {Multipole(1, 2e-3),
         Drift("D", 2),
         Multipole(3, 10),
         {.UnitName = "K", .UnitType = UnitKind::SkewQuadrupole, .UnitLength = 0.5, .SkewQuadStrength = 1}});
    model.Options.RotationPlanesOn = true;
    model.Tables.RotationPlaneTable[1] = {.UnitIndex = 2, .TiltAngle = Pi / 2};
    model.Orbit.KickArray[2] = {1e-3, 0};
    BuildAllUnitMatrices(model);
    model.Orbit.OrbitX[1] = {1e-3, 0};

    TrackTrajectory(model, 1, 5, {.NonlinearKicks = true, .CoupledTransport = false});
    const Orbit& orbit = model.Orbit;
    // On momentum the thin dipole bends the reference and leaves the particle's coordinates as they were. The plane
    // turns by π/2 at the entry of unit 2, before its kick: (x, z) becomes (z, −x).
    EXPECT_NEAR(orbit.OrbitX[2].Position, 0, 1e-18);
    // This fixes the order: a kick applied before the turn would have become −1e-3 in the vertical
    // angle and left the horizontal one at zero.
    EXPECT_NEAR(orbit.OrbitX[2].Angle, 1e-3, 1e-18);
    EXPECT_NEAR(orbit.OrbitZ[2].Position, -1e-3, 1e-18);
    EXPECT_NEAR(orbit.OrbitZ[2].Angle, 0, 1e-18);
    EXPECT_NEAR(orbit.OrbitZ[3].Position, -1e-3, 1e-17);
    // Without coupled transport the skew quadrupole is a drift.
    EXPECT_NEAR(orbit.OrbitX[5].Position, orbit.OrbitX[4].Position + 0.5 * orbit.OrbitX[4].Angle, 1e-17);
    // Exact equality is possible because a drift leaves the angle untouched.
    EXPECT_EQ(orbit.OrbitX[5].Angle, orbit.OrbitX[4].Angle);
}

TEST(TrackingKernel, LosesParticlesBeyondTheLimitOrNotANumber)
{
    struct Case {
        const char* name;
        double x;
        double sextupole;
        double length;
        bool lost;
        double mark;
    };
    // The limit itself still passes: 0.3 survives, while the next larger double is lost. A
    // sextupole of zero length gives no kick, so 0.01 arrives unchanged.
    const Case cases[] = {
        {"on the limit", 0.3, 0, 1, false, 0.3},
        {"just beyond", std::nextafter(0.3, 1.0), 0, 1, true, 0.3},
        {"beyond inside", -0.31, 0, 1, true, -0.3},
        {"sextupole of no length", 0.01, 50, 0, false, 0.01},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, 1, true, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unit unit = Drift("D", c.length);
        unit.UnitType = UnitKind::Sextupole;
        unit.SextupoleStrength = c.sextupole;
        Model model = test::ModelOf({unit, Drift("D", 1), Drift("D", 1)});
        BuildAllUnitMatrices(model);
        model.Orbit.OrbitX[3] = {0.123, 0.456};  // stale values behind a loss stay
        model.Orbit.OrbitX[1] = {c.x, 0};
        const TrackOutcome outcome = TrackTrajectory(model, 1, 4, {});
        EXPECT_EQ(outcome.Lost, c.lost);
        if (c.lost) {
            // The particle starts in slot 1 and the loss is noted at the exit of unit 1, hence
            // slot 2.
            EXPECT_EQ(outcome.LossSlot, 2);
            EXPECT_EQ(model.Orbit.OrbitX[3], (Coordinate{0.123, 0.456}));
        }
        // A lost particle leaves the limit in the last slot with the sign of its position: −0.31
        // gives −0.3, while a value that is not a number gives +0.3. The slot between keeps its
        // old content.
        EXPECT_EQ(model.Orbit.OrbitX[4].Position, c.mark);
    }
}

}  // namespace
}  // namespace kesta

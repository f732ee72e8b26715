#include "core/orbits/closed_orbit.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "base/random.h"
#include "core/model/range_statistics.h"
#include "core/orbits/closed_orbit_search.h"
#include "core/particle/trajectory.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The example ring without its nonlinear fields, with random kicks in both planes at every seventh unit and at unit 1.
Model KickedRing()
{
    Model model = test::LoadExample("fodo");
    Lattice& lattice = model.Lattice;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        lattice.SextupoleStrength[k] = 0;
        if (lattice.Kind(k) == UnitKind::Multipole && std::abs(lattice.MultipoleOrder[k]) >= 3) {
            lattice.MultipoleStrength[k] = 0;
        }
    }
    test::ComputeRingOptics(model);
    RandomGenerator random{7};
    for (int k = 1; k <= lattice.UnitCount; k += 7) {
        model.Orbit.KickArray[k] = {2e-4 * (random.Uniform() - 0.5), 2e-4 * (random.Uniform() - 0.5)};
    }
    return model;
}

Eigen::Vector4d TrackedTurn(Model& model, const Eigen::Vector4d& start)
{
    model.Orbit.OrbitX[1] = {start[0], start[1]};
    model.Orbit.OrbitZ[1] = {start[2], start[3]};
    const int end = model.Lattice.EndSlot();
    TrackTrajectory(model, 1, end, {.NonlinearKicks = false, .CoupledTransport = false});
    return {model.Orbit.OrbitX[end].Position, model.Orbit.OrbitX[end].Angle, model.Orbit.OrbitZ[end].Position,
            model.Orbit.OrbitZ[end].Angle};
}

/// The fixed point of the affine one-turn map F: (I − J)·X = F(0).
Eigen::Vector4d FixedPoint(Model& model)
{
    const Eigen::Vector4d image = TrackedTurn(model, Eigen::Vector4d::Zero());
    Eigen::Matrix4d jacobian;
    for (int j = 0; j < 4; ++j) {
        jacobian.col(j) = (TrackedTurn(model, 1e-3 * Eigen::Vector4d::Unit(j)) - image) / 1e-3;
    }
    return (Eigen::Matrix4d::Identity() - jacobian).partialPivLu().solve(image);
}

TEST(ClosedOrbit, TheFormulaGivesTheFixedPointOfTheTrackedTurn)
{
    Model model = KickedRing();
    ASSERT_EQ(ComputeClosedOrbitFromKicks(model), Status::Ok);
    const Orbit formula = model.Orbit;
    ASSERT_GT(ColumnExtremes(formula.OrbitX, 1, model.Lattice.UnitCount, &Coordinate::Position).MaxAbs(), 1e-3);
    ASSERT_NE(formula.KickArray[1].H, 0);

    TrackedTurn(model, FixedPoint(model));
    const int n = model.Lattice.UnitCount;
    for (int k = 1; k <= n + 1; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NEAR(model.Orbit.OrbitX[k].Position, formula.OrbitX[k].Position, 1e-10);
        ASSERT_NEAR(model.Orbit.OrbitZ[k].Position, formula.OrbitZ[k].Position, 1e-10);
    }
    for (const int k : {1, 2, n / 2, n}) {
        const auto at = ComputeClosedOrbitAtUnit(model, k);
        ASSERT_TRUE(at);
        EXPECT_NEAR(at->first, formula.OrbitX[k].Position, 1e-12);
        EXPECT_NEAR(at->second, formula.OrbitZ[k].Position, 1e-12);
    }
}

/// |(I − J)⁻¹|₂ of the one-turn map: how far from the fixed point a start may lie whose turn misses it by 1.
double FixedPointSensitivity(Model& model)
{
    const Eigen::Vector4d image = TrackedTurn(model, Eigen::Vector4d::Zero());
    Eigen::Matrix4d jacobian;
    for (int j = 0; j < 4; ++j) jacobian.col(j) = (TrackedTurn(model, Eigen::Vector4d::Unit(j) * 1e-3) - image) / 1e-3;
    const Eigen::Matrix4d inverse = (Eigen::Matrix4d::Identity() - jacobian).inverse();
    return Eigen::JacobiSVD<Eigen::Matrix4d>(inverse).singularValues()[0];
}

// A track adds the kick at unit 1 once, not to the start again at every turn, so such a ring closes.
TEST(ClosedOrbit, TheIterationFindsItWithAKickAtUnitOne)
{
    Model model = KickedRing();
    ASSERT_NE(model.Orbit.KickArray[1].H, 0);
    const Eigen::Vector4d fixed = FixedPoint(model);
    const double sensitivity = FixedPointSensitivity(model);

    model.Orbit.OrbitX[1] = model.Orbit.OrbitZ[1] = {};
    TrackedTurn(model, Eigen::Vector4d::Zero());
    const TurnClosure open = ClosureOf(model.Orbit, model.Lattice.UnitCount, {}, {});
    ASSERT_FALSE(IsHorizontalOrbitClosed(open) || IsVerticalOrbitClosed(open));

    const TurnClosure closure = FindClosedOrbit(model);
    ASSERT_TRUE(IsHorizontalOrbitClosed(closure) && IsVerticalOrbitClosed(closure));
    const Eigen::Vector4d start{model.Orbit.OrbitX[1].Position, model.Orbit.OrbitX[1].Angle,
                                model.Orbit.OrbitZ[1].Position, model.Orbit.OrbitZ[1].Angle};
    const Eigen::Vector4d miss{closure.X.Position, closure.X.Angle, closure.Z.Position, closure.Z.Angle};
    EXPECT_LE((start - fixed).norm(), sensitivity * miss.norm() * (1 + 1e-6));
    // The arrays hold the turn from the start in slot 1.
    const Eigen::Vector4d end = TrackedTurn(model, start);
    EXPECT_NEAR(end[0] - start[0], closure.X.Position, 1e-15);
    EXPECT_NEAR(end[3] - start[3], closure.Z.Angle, 1e-15);

    // A second search starts from the smaller errors and does not make them worse.
    model.Orbit.OrbitX[1] = {start[0], start[1]};
    model.Orbit.OrbitZ[1] = {start[2], start[3]};
    EXPECT_LE(ClosureError(FindClosedOrbit(model), 1, 1), ClosureError(closure, 1, 1));
}

TEST(ClosedOrbit, AnIntegerTuneHasNone)
{
    Model model = KickedRing();
    const Orbit before = model.Orbit;
    model.Twiss.MuX[model.Lattice.EndSlot()] = 2 * Pi * 4;
    EXPECT_EQ(ComputeClosedOrbitFromKicks(model), Status::Unstable);
    EXPECT_EQ(model.Orbit, before);
    EXPECT_FALSE(ComputeClosedOrbitAtUnit(model, 1));
    EXPECT_FALSE(OrbitResponse(model.Twiss, Plane::Horizontal, model.Lattice.UnitCount, 1, 2));
}

}  // namespace
}  // namespace kesta

#include "core/tracking/aperture.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/particle/tracking_unit.h"
#include "support/lattices.h"

namespace kesta {
namespace {

TEST(Aperture, EachShapeTellsTheWallThatWasHit)
{
    Model model = test::ModelOf({test::Drift("R", 1), test::Drift("E", 1), test::Drift("S", 1)});
    Lattice& lattice = model.Lattice;
    for (int k = 1; k <= 3; ++k) {
        lattice.ChamberWallsH[k] = {-0.02, 0.04};  // centred off the axis
        lattice.ChamberWallsV[k] = {-0.02, 0.02};
        lattice.ApertureShape[k] = "RES"[k - 1];
    }
    const struct {
        int slot;
        double x, z;
        WallHit hit;
    } cases[] = {
        {1, 0.04, 0.02, WallHit::None},  // on the walls is inside
        {1, -0.0201, 0, WallHit::Inner},
        {1, 0.05, 0.05, WallHit::Outer},  // the horizontal walls are tested first
        {1, 0, -0.03, WallHit::Lower},
        {1, std::numeric_limits<double>::quiet_NaN(), 0, WallHit::Outer},
        {2, 0.01, 0, WallHit::None},  // the centre
        {2, 0.05, 0, WallHit::Outer},
        {2, -0.025, 0.001, WallHit::Inner},  // sectors meet on the beam axis, not at the centre
        {2, 0.02, 0.019, WallHit::Upper},
        {2, -0.03, 0.02, WallHit::Inner},  // on the sectors' diagonal: lost, and counted horizontally
        {2, 0.03, -0.02, WallHit::Outer},
        {2, 0.034, 0.015, WallHit::Outer},
        {3, 0.034, 0.015, WallHit::None},  // the super-ellipse reaches further into the corners
        {3, 0.039, 0.019, WallHit::Outer},
    };
    for (const auto& [slot, x, z, hit] : cases) {
        EXPECT_EQ(CheckParticleAperture(lattice, slot, x, z), hit)
            << lattice.ApertureShape[slot] << " " << x << " " << z;
    }
    EXPECT_EQ(CheckParticleApertureSimple(1, -1), WallHit::None);
    EXPECT_EQ(CheckParticleApertureSimple(0, 1.5), WallHit::Upper);
}

/// The prepared test answers as the plain one, also for points within a few units in the last place of a wall, of no
/// number, and in a chamber of no width, where its quick test must not decide.
TEST(Aperture, PreparedTestAnswersAsThePlainOne)
{
    Model model = test::ModelOf(
        {test::Drift("R", 1), test::Drift("E", 1), test::Drift("S", 1), test::Drift("Z", 1), test::Drift("I", 1)});
    Lattice& lattice = model.Lattice;
    for (int k = 1; k <= 5; ++k) {
        lattice.ChamberWallsH[k] = {k == 5 ? -std::numeric_limits<double>::infinity() : -0.03, 0.07};
        lattice.ChamberWallsV[k] = k == 4 ? Walls{0.01, 0.01} : Walls{-0.035, 0.035};
        lattice.ApertureShape[k] = "RESER"[k - 1];
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> points{{nan, 0}, {0, nan}, {0.02, 0.01}, {1e300, 0}, {-inf, 0}, {0, inf}};
    for (int i = 0; i < 400; ++i) {
        // Points on the ellipse of the walls, moved by -4..4 units in the last place along the radius.
        const double angle = 0.37 * i, scale = 1 + (i % 9 - 4) * std::numeric_limits<double>::epsilon();
        points.emplace_back(0.02 + 0.05 * std::cos(angle) * scale, 0.035 * std::sin(angle) * scale);
        points.emplace_back(0.07 * scale * (i % 2 ? 1 : -1), 0.035 * std::sin(angle));  // near the straight walls
    }
    for (int k = 0; k <= 5; ++k) {
        const ApertureTest prepared = k == 0 ? ApertureTest{} : ApertureTest{lattice, k};
        for (std::size_t i = 0; i < points.size(); i += GroupLanes) {
            double x[GroupLanes] = {}, z[GroupLanes] = {};
            for (int l = 0; l < GroupLanes && i + l < points.size(); ++l) std::tie(x[l], z[l]) = points[i + l];
            const unsigned maybe = prepared.MaybeOutside(x, z);
            for (int l = 0; l < GroupLanes; ++l) {
                const WallHit plain =
                    k == 0 ? CheckParticleApertureSimple(x[l], z[l]) : CheckParticleAperture(lattice, k, x[l], z[l]);
                ASSERT_EQ(prepared.Check(x[l], z[l]), plain) << k << " " << x[l] << " " << z[l];
                if (plain != WallHit::None) {
                    ASSERT_TRUE(maybe >> l & 1) << k << " " << x[l] << " " << z[l];
                }
            }
        }
    }
}

TEST(Aperture, TalliesCountInnerAndLowerLossesNegative)
{
    LossTally tally;
    for (const WallHit wall : {WallHit::Inner, WallHit::Outer, WallHit::Upper, WallHit::Upper, WallHit::None}) {
        tally.Add(wall, 0.8);
    }
    EXPECT_EQ(tally, (LossTally{.Inner = -0.8, .Outer = 0.8, .Lower = 0, .Upper = 1.6}));
}

}  // namespace
}  // namespace kesta

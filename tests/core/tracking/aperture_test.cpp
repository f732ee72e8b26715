#include "core/tracking/aperture.h"

#include <gtest/gtest.h>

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

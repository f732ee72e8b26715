#include "core/optics/dispersion_invariant.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::test {
namespace {

// Without dipoles the dispersion moves as an orbit does: its normalised vector keeps its length and turns by the
// betatron phase, which the phase advance must give back whole, in [0, 2π).
TEST(DispersionInvariant, AndItsPhaseFollowTheBetatronMotionBetweenDipoles)
{
    const std::vector cell{Drift("D", 1), Quadrupole("QF", 0.3, -1.6), Drift("D", 1), Quadrupole("QD", 0.3, 1.6)};
    Model model = ModelOf(Repeat(cell, 12));  // more than a whole turn of phase in each plane
    model.Start.TwissStartValues = {
        .BetaX = 5, .AlphaX = 0.5, .BetaZ = 4, .AlphaZ = -0.3, .Dx = 1.2, .DDx = -0.1, .Dz = 0.4, .DDz = 0.05};
    ComputeLineOptics(model);
    const Twiss& twiss = model.Twiss;
    ASSERT_GT(twiss.MuX[model.Lattice.EndSlot()], TwoPi);
    for (const Plane plane : BothPlanes) {
        const UnitArray<double>& mu = InPlane(plane, twiss.MuX, twiss.MuZ);
        for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
            EXPECT_NEAR(DispersionInvariant(twiss, plane, k), DispersionInvariant(twiss, plane, 1), 1e-12);
            const double expected = std::fmod(mu[k] - mu[1], TwoPi);
            if (expected < 1e-9 || expected > TwoPi - 1e-9) continue;
            EXPECT_NEAR(AnalyticMatchPlaneTerms(twiss, plane, 1, k), expected, 1e-9) << k;
        }
    }
    model.Twiss.Dx[3] = model.Twiss.DDx[3] = 0;
    EXPECT_EQ(AnalyticMatchPlaneTerms(model.Twiss, Plane::Horizontal, 1, 3), 0);
    EXPECT_EQ(DispersionInvariant(model.Twiss, Plane::Horizontal, 3), 0);
}

}  // namespace
}  // namespace kesta::test

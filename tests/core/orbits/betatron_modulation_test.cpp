/*
 * Checks the change of tune and β that thin gradient errors cause in a ring. The errors go into
 * Orbit.KickArray, ComputeBetatronModulation solves the disturbed ring, leaves its results in
 * model.Modulation and puts the undisturbed optics back, also when the disturbed ring is unstable.
 */
#include "core/orbits/betatron_modulation.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

TEST(BetatronModulation, OfOneGradientErrorHasItsClosedForm)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    const Twiss twiss = model.Twiss;
    constexpr int J = 40;
    constexpr double H = 2e-4;  // x' += H·x, z' −= H·z: a thin lens that defocuses horizontally
    model.Orbit.KickArray[J] = {H, -H};
    SetResultValid(model, Result::QuadrupoleKicks);
    ASSERT_EQ(ComputeBetatronModulation(model, Study::Ring), Status::Ok);
    EXPECT_EQ(model.Twiss, twiss);  // the optics without the error is back

    const int n = model.Lattice.UnitCount;
    // The phase at slot n + 1, behind the last unit, is that of the whole ring.
    const double qx = twiss.MuX[n + 1] / TwoPi;
    // First order: ΔQ = β(j)·k/4π and Δβ/β = −β(j)·k·cos(2|μ − μ(j)| − 2πQ)/(2 sin 2πQ), k the focusing strength.
    EXPECT_NEAR(model.Modulation.PhaseShiftX / TwoPi, -H * twiss.BetaX[J] / (4 * Pi),
                0.01 * H * twiss.BetaX[J] / (4 * Pi));
    EXPECT_NEAR(model.Modulation.PhaseShiftZ / TwoPi, H * twiss.BetaZ[J] / (4 * Pi),
                0.01 * H * twiss.BetaZ[J] / (4 * Pi));
    // The tolerance follows the amplitude, since the expected value itself passes through zero
    // with the cosine.
    const double amplitude = H * twiss.BetaX[J] / (2 * std::abs(std::sin(TwoPi * qx)));
    for (int k = 1; k <= n; k += 7) {
        const double expected = H * twiss.BetaX[J] * std::cos(2 * std::abs(twiss.MuX[k] - twiss.MuX[J]) - TwoPi * qx) /
                                (2 * std::sin(TwoPi * qx));
        ASSERT_NEAR(model.Modulation.RelativeBetaX[k], expected, 0.01 * amplitude) << k;
    }
}

TEST(BetatronModulation, OfAnUnstableRingIsMarkedAndTheOpticsRestored)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    const Twiss twiss = model.Twiss;
    // A lens this strong leaves the ring without a periodic solution.
    model.Orbit.KickArray[40] = {5, -5};
    ASSERT_EQ(ComputeBetatronModulation(model, Study::Ring), Status::Unstable);
    EXPECT_TRUE(model.Modulation.Unstable);
    // The value −999 stands in the result arrays in place of a modulation.
    EXPECT_EQ(model.Modulation.DeltaBetaX[7], -999);
    EXPECT_EQ(model.Twiss, twiss);
}

}  // namespace
}  // namespace kesta

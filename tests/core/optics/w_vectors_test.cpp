/*
 * Checks that ComputeWVectors turns the difference between the present optics and a stored
 * reference into vectors in the orbit arrays, scaled by the momentum deviation of the current
 * equilibrium orbit. Both inputs must exist; otherwise it returns false and leaves the arrays
 * alone.
 */
#include "core/optics/w_vectors.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::test {
namespace {

TEST(WVectors, MeasureTheBetaBeatAgainstTheStoredReference)
{
    Model model = LoadExample("fodo");
    ComputeRingOptics(model);
    // A marker that the refused calls must leave in place and the successful one must overwrite
    // with zero.
    model.Orbit.OrbitX[2] = {0.5, 0.5};
    EXPECT_FALSE(ComputeWVectors(model));  // neither a reference nor an off-axis orbit yet
    StoreReferenceTwiss(model);
    EXPECT_FALSE(ComputeWVectors(model));
    EXPECT_EQ(model.Orbit.OrbitX[2], (Coordinate{0.5, 0.5}));

    model.OffAxis.EquilibriumOrbitCurrent = 1;
    model.OffAxis.EquilibriumOrbitStore[1].MomentumDeviation = 0.01;
    const int slot = 7;
    const double alpha0 = model.Twiss.AlphaX[slot];
    // With β four times its reference, √(ββ0) is 2β0, and the position becomes 3 / (0.01 · 2) =
    // 150.
    model.Twiss.BetaX[slot] *= 4;
    model.Twiss.AlphaZ[slot] += 0.02;
    ASSERT_TRUE(ComputeWVectors(model));
    EXPECT_TRUE(model.State.ResultValid[Result::WVectors]);
    EXPECT_NEAR(model.Orbit.OrbitX[slot].Position, 150, 1e-12);  // (4β − β) / (0.01 · 2β)
    EXPECT_NEAR(model.Orbit.OrbitX[slot].Angle, (alpha0 - 4 * alpha0) / (0.01 * 2),
                1e-12 * (1 + std::abs(alpha0)));  // (αβ0 − α0β) / δ√(ββ0)
    // Vertically β is unchanged, so only the difference in α counts.
    EXPECT_NEAR(model.Orbit.OrbitZ[slot].Angle, 0.02 / 0.01, 1e-12);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        if (k == slot) continue;
        ASSERT_EQ(model.Orbit.OrbitX[k], Coordinate{}) << k;
        ASSERT_EQ(model.Orbit.OrbitZ[k], Coordinate{}) << k;
    }
}

}  // namespace
}  // namespace kesta::test

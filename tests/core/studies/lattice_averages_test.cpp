/*
 * Compares the lattice averages with an independent numerical integration over the drifts of a
 * thin-lens ring, and pins the result for a lattice without length. The ring optics must be
 * computed first, since both the averages and the reference integrals start from the Twiss
 * functions in the model.
 */
#include "core/studies/lattice_averages.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// ∫ over a drift of length `length` of f(β(s)), β(s) = β0 − 2α0·s + γ0·s², by Simpson's rule on fine steps.
double IntegrateOverDrift(double beta, double alpha, double length, double (*f)(double))
{
    // Follows from β·γ − α² = 1.
    const double gamma = (1 + alpha * alpha) / beta;
    const int steps = 2000;
    const double h = length / steps;
    double sum = 0;
    for (int i = 0; i <= steps; ++i) {
        const double s = i * h;
        // Simpson's weights run 1, 4, 2, 4, …, 4, 1, which needs an even number of steps.
        const double weight = i == 0 || i == steps ? 1 : i % 2 == 1 ? 4 : 2;
        sum += weight * f(beta - 2 * alpha * s + gamma * s * s);
    }
    return sum * h / 3;
}

TEST(LatticeAverages, AThinLensRingAgreesWithTheDriftsClosedForms)
{
    // Eight cells with two drifts of 2.5 m give the 40 m expected below.
    Model model = test::ModelOf(test::Repeat(
        {test::ThinLens("QF", -0.2), test::Drift("D1", 2.5), test::ThinLens("QD", 0.2), test::Drift("D2", 2.5)}, 8));
    test::ComputeRingOptics(model);
    const LatticeAverages averages = ComputeLatticeAverages(model);

    const Twiss& twiss = model.Twiss;
    double betaX = 0, rootBetaZ = 0, length = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        const double l = model.Lattice.UnitLength[k];
        length += l;
        // The thin lenses add no length and so nothing to the integrals.
        if (l == 0) continue;
        betaX += IntegrateOverDrift(twiss.BetaX[k], twiss.AlphaX[k], l, [](double b) { return b; });
        rootBetaZ += IntegrateOverDrift(twiss.BetaZ[k], twiss.AlphaZ[k], l, [](double b) { return std::sqrt(b); });
    }
    EXPECT_NEAR(averages.Length, 40, 1e-12);
    // β is quadratic along a drift and Simpson's rule is exact for that, so the tolerance can be
    // tight.
    EXPECT_NEAR(averages.BetaX, betaX / length, 1e-9 * averages.BetaX);
    // The root is averaged through the cubic of its end values and slopes.
    EXPECT_NEAR(averages.RootBetaZ, rootBetaZ / length, 1e-4 * averages.RootBetaZ);
    EXPECT_NEAR(averages.Dx, 0, 1e-12);  // no bends

    double maximum = 0;
    // The comparison is exact because the maximum is taken from the stored slot values, not from
    // points inside the units.
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) maximum = std::max(maximum, twiss.BetaZ[k]);
    EXPECT_EQ(averages.MaximumBetaZ, maximum);
}

TEST(LatticeAverages, ALatticeOfNoLengthHasNoAverages)
{
    // Dividing by the total length would be 0/0 here; the averages must come out as zero, not as
    // NaN.
    const Model model = test::ModelOf({test::ThinLens("Q", 0.1)});
    const LatticeAverages averages = ComputeLatticeAverages(model);
    EXPECT_EQ(averages.Length, 0);
    EXPECT_EQ(averages.BetaX, 0);
}

}  // namespace
}  // namespace kesta

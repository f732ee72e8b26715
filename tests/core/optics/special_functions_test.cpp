/*
 * Compares functions that divide out their own zero with power series, and a phase angle and two
 * integrals with exact values. The series has no cancellation near zero, so it shows digits that a
 * direct quotient would lose there.
 */
#include "core/optics/special_functions.h"

#include <gtest/gtest.h>

#include "base/numbers.h"

namespace kesta {
namespace {

/// Σ sign^n·x^2n / (2n + order)!, summed in extended precision.
double TaylorSum(long double x, int sign, int order)
{
    long double sum = 0, term = 1 / std::tgamma(order + 1.0L);
    // Each pass adds a term and prepares the next by two more factors of the factorial: for order
    // 1 the terms are 1, ±x²/6, x⁴/120.
    for (int n = order + 2; n < 60; n += 2) {
        sum += term;
        term *= sign * x * x / (n * (n - 1));
    }
    return static_cast<double>(sum);
}

TEST(SpecialFunctions, DividedFunctionsKeepFullPrecisionDownToZero)
{
    // The square of 1e-200 underflows to zero, so a plain quotient would become 0/0.
    for (const double x : {0.0, 1e-200, 1e-8, 0.000999, 0.001, -0.03, 0.999, 1.0, -2.5}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(SinOverArg(x), TaylorSum(x, -1, 1), 1e-15);
        EXPECT_NEAR(SinhOverArg(x), TaylorSum(x, 1, 1), 1e-15);
        EXPECT_NEAR(OneMinusCosOverArg(x), x * TaylorSum(x, -1, 2), 1e-15 * std::abs(x));
        EXPECT_NEAR(OneMinusCosOverArgSquared(x), TaylorSum(x, -1, 2), 1e-15);
        EXPECT_NEAR(OneMinusCoshOverArgSquared(x), -TaylorSum(x, 1, 2), 1e-15);
        EXPECT_NEAR(ArgMinusSinOverArgCubed(x), TaylorSum(x, -1, 3), 1e-15);
        EXPECT_NEAR(ArgMinusSinhOverArgCubed(x), -TaylorSum(x, 1, 3), 1e-15);
    }
}

TEST(SpecialFunctions, PhaseAngleStaysWithinOneTurn)
{
    // Adding a full turn to -1e-17 rounds to 2π itself, which lies outside the range, so the last
    // case has to give 0.
    const struct {
        double Y, X, Angle;
    } cases[] = {{0, 0, 0},      {0, -0.0, 0},        {1, 0, Pi / 2},      {0, -1, Pi},
                 {-0.0, -1, Pi}, {-1, 0, 3 * Pi / 2}, {-1, 1, 7 * Pi / 4}, {-1e-17, 1, 0}};
    for (const auto& [y, x, angle] : cases) EXPECT_DOUBLE_EQ(PhaseAngle(y, x), angle) << y << ", " << x;
}

TEST(SpecialFunctions, HermiteIntegralsAreExactForCubics)
{
    // From s = 0 to 2: (1 + s)·(3 + s − s²) = 3 + 4s − s³.
    EXPECT_DOUBLE_EQ(HermiteIntegral({3, 4}, {3, -8}, 2), 10);
    // Takes value and slope of the first factor at both ends, then those of the second: 3 + s − s²
    // falls to 1 at s = 2, with slope −3.
    EXPECT_DOUBLE_EQ(HermiteProductIntegral({1, 1}, {3, 1}, {3, 1}, {1, -3}, 2), 10);
}

}  // namespace
}  // namespace kesta

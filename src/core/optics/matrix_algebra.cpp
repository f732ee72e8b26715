/*
 * Finds the one parameter change that best meets two linear conditions.
 */
#include "core/optics/matrix_algebra.h"

#include "base/numbers.h"

namespace kesta {

double SolveTwoParameterStep(double g1, double g2, double target1, double target2, double value1, double value2)
{
    constexpr double NegligibleGradient = 1e-6;
    if (std::abs(g1) < NegligibleGradient) g1 = 0;
    if (std::abs(g2) < NegligibleGradient) g2 = 0;
    if (g1 == 0 && g2 == 0) return 0;
    // Gradients 3 and 4 with misses 5 and 10 give (15 + 40) / 25 = 2.2.
    return (g1 * (target1 - value1) + g2 * (target2 - value2)) / (Square(g1) + Square(g2));
}

}  // namespace kesta

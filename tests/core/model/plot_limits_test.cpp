#include "core/model/plot_limits.h"

#include <gtest/gtest.h>

namespace kesta {
namespace {

TEST(PlotLimits, NiceScaleLimitIsTheNextStepAboveEvenForDecimalSteps)
{
    const std::pair<double, double> cases[] = {
        {0, 1},          {-2.2, 2.5},     {0.37, 0.4}, {12, 15},
        {95, 100},       {100, 100},      {1, 1},      {10, 10},
        {3.7, 4},        {0.1, 0.15},     {0.3, 0.35}, {0.05, 0.055},
        {0.004, 0.0045}, {-6e-7, 6.5e-7}, {1e-320, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& [x, limit] : cases) EXPECT_NEAR(NiceScaleLimit(x), limit, 1e-12 * limit) << x;
}

}  // namespace
}  // namespace kesta

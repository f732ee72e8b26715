/*
 * Checks how a plot's scale limit is rounded up from a value, and how the widest chamber wall is
 * found from the unit where the track starts.
 */
#include "core/model/plot_limits.h"

#include <gtest/gtest.h>

#include "support/lattices.h"

namespace kesta {
namespace {

TEST(PlotLimits, NiceScaleLimitIsTheNextStepAboveEvenForDecimalSteps)
{
    // The sign is dropped, so −2.2 gives 2.5. Zero, not-a-number and a value as tiny as 1e-320
    // fall back to 1, so the limit stays a usable positive number.
    const std::pair<double, double> cases[] = {
        {0, 1},          {-2.2, 2.5},     {0.37, 0.4}, {12, 15},
        {95, 100},       {100, 100},      {1, 1},      {10, 10},
        {3.7, 4},        {0.1, 0.15},     {0.3, 0.35}, {0.05, 0.055},
        {0.004, 0.0045}, {-6e-7, 6.5e-7}, {1e-320, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& [x, limit] : cases) EXPECT_NEAR(NiceScaleLimit(x), limit, 1e-12 * limit) << x;
}

/// The farthest wall of each plane from the start of the track on; a start outside the lattice counts from unit 1.
TEST(PlotLimits, TheFarthestWallIsFoundFromTheTracksStart)
{
    Model model = test::ModelOf({test::Drift("A", 1), test::Drift("B", 1), test::Drift("C", 1), test::Drift("D", 1)});
    model.Lattice.ChamberWallsH[1] = {-0.2, 0.05};
    model.Lattice.ChamberWallsH[3] = {-0.03, 0.07};
    model.Lattice.ChamberWallsV[2] = {-0.01, 0.09};
    // Start 1 is decided by the −0.2 wall of unit 1, and start 2 leaves that unit out. Neither 0
    // nor 9999 is one of the four units.
    for (const auto& [start, h, v] :
         {std::tuple{1, 0.2, 0.1}, std::tuple{2, 0.1, 0.1}, std::tuple{0, 0.2, 0.1}, std::tuple{9999, 0.2, 0.1}}) {
        model.Orbit.TrajectoryStartUnit = start;
        EXPECT_DOUBLE_EQ(ChamberApertureExtrema(model, Plane::Horizontal), h) << start;
        EXPECT_DOUBLE_EQ(ChamberApertureExtrema(model, Plane::Vertical), v) << start;
    }
}

}  // namespace
}  // namespace kesta

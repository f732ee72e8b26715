#include "core/tracking/septum_crossing.h"

#include <gtest/gtest.h>

namespace kesta {
namespace {

// Four turns of three arms; the second arm (points 2, 5, 8, 11) ends outermost and crosses a septum at 25 mm
// between points 5 and 8: two thirds of the way, where the step has grown from 15 to 20 mm.
std::vector<Coordinate> Track(double sign)
{
    const double x[] = {0.001, 0.005, 0.002, 0.004, 0.015, 0.006, 0.008, 0.030, 0.009, 0.010, 0.050, 0.020};
    std::vector<Coordinate> track;
    for (int i = 0; i < 12; ++i) track.push_back({sign * x[i], i == 4 ? 0.001 : i == 7 ? 0.004 : -0.1});
    return track;
}

TEST(SeptumCrossing, InterpolatesAngleAndSpiralStepOnTheOutermostArm)
{
    for (const double sign : {1.0, -1.0}) {  // on the negative side magnitudes are compared
        SCOPED_TRACE(sign);
        const std::vector<Coordinate> track = Track(sign);
        const SeptumCrossing crossing = FindTableCrossing(track, sign * 0.025);
        EXPECT_NEAR(crossing.Angle, 0.003, 1e-15);
        EXPECT_NEAR(crossing.Step, sign * (0.015 + 0.005 * 2 / 3), 1e-15);

        // A track one turn shorter meets the septum in its last turns: no further step, but the angle.
        const SeptumCrossing late = FindTableCrossing(std::span{track}.first(9), sign * 0.025);
        EXPECT_NEAR(late.Angle, 0.003, 1e-15);
        EXPECT_EQ(late.Step, SeptumReachedLast);

        EXPECT_EQ(FindTableCrossing(track, sign * 0.06).Step, SeptumNotReached);
    }
}

}  // namespace
}  // namespace kesta

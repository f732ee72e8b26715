#include "ui/graphs/plotting.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kesta::ui {
namespace {

TEST(PlotFrame, MapsTheEndsOfItsRangeAndScaleToItsEdges)
{
    const PlotFrame frame{125, 850, 310, 300, 10, 20, 4};
    EXPECT_EQ(frame.Map(10, 0), (platform::Point{125, 310}));
    EXPECT_EQ(frame.Map(20, 4), (platform::Point{975, 10}));
    EXPECT_EQ(frame.Map(15, -4), (platform::Point{550, 610}));
}

/// What no device or interpreter can take never leaves the mapping: points that are not finite are left out, and
/// far ones are brought within reach.
TEST(PlotFrame, LeavesOutWhatIsNotFiniteAndBringsFarPointsWithinReach)
{
    const PlotFrame frame{0, 440, 220, -220, 0, 100, 50};
    EXPECT_FALSE(frame.Map(NAN, 1));
    EXPECT_FALSE(frame.Map(1, INFINITY));
    const auto far = frame.Map(1, 1e300);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->Y, 30000);
}

/// A range of no length, as Range gives over units of no length, is widened so that the frame can divide by it.
TEST(PlotFrame, ARangeOfNoLengthIsWidened)
{
    double low = 12.5, high = 12.5;
    WidenRange(low, high);
    EXPECT_EQ(low, 12.5);
    EXPECT_GT(high, low);
    const PlotFrame frame{125, 850, 310, 300, low, high, 1};
    const auto p = frame.Map(12.5, 0.5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, 125);
    double a = 3, b = 7;
    WidenRange(a, b);
    EXPECT_EQ(b, 7);  // a range of some length stays as it is
}

/// A line is cut where it leaves the box and taken up where it comes back; what lies inside, edges included, stays
/// as it was, and what never enters draws nothing.
TEST(ClipPolyline, KeepsWhatLiesInsideTheBox)
{
    using platform::Point;
    const ClipBox box{0, 0, 10, 10};
    struct Case {
        std::vector<Point> Line;
        std::vector<std::vector<Point>> Runs;
    };
    const Case cases[] = {
        {{{1, 1}, {9, 1}, {9, 9}}, {{{1, 1}, {9, 1}, {9, 9}}}},
        {{{-5, 5}, {5, 5}, {15, 5}}, {{{0, 5}, {5, 5}, {10, 5}}}},
        {{{5, 5}, {5, 20}, {8, 20}, {8, 5}}, {{{5, 5}, {5, 10}}, {{8, 10}, {8, 5}}}},
        {{{-1, -1}, {-1, 20}, {20, 20}}, {}},
        {{{0, 0}, {10, 0}}, {{{0, 0}, {10, 0}}}},
        {{{-10, 5}, {5, -10}}, {}},                      // passes by the corner
        {{{-10, 20}, {20, -10}}, {{{0, 10}, {10, 0}}}},  // across the box, both ends out
    };
    for (const Case& c : cases) {
        const auto runs = ClipPolyline(c.Line, box);
        ASSERT_EQ(runs.size(), c.Runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            ASSERT_EQ(runs[r].size(), c.Runs[r].size());
            for (std::size_t k = 0; k < runs[r].size(); ++k) {
                EXPECT_NEAR(runs[r][k].X, c.Runs[r][k].X, 1e-12);
                EXPECT_NEAR(runs[r][k].Y, c.Runs[r][k].Y, 1e-12);
            }
        }
    }
}

}  // namespace
}  // namespace kesta::ui

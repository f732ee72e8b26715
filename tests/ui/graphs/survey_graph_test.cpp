#include "ui/graphs/survey_graph.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kesta::ui {
namespace {

using platform::Point;

/// Where the plan view puts a point of the hall on the screen: the square of ten grid cells, 600 pixels a side,
/// has its lower left corner at (200, 610) and shows the hall from (−OffsetX, −OffsetY).
Point OnScreen(const SurveyFrame& frame, Point hall)
{
    const double scale = 600 / (10 * frame.GridSpacing);
    return {200 + (hall.X + frame.OffsetX) * scale, 610 - (hall.Y + frame.OffsetY) * scale};
}

Point InHall(const SurveyFrame& frame, Point screen)
{
    const double scale = 600 / (10 * frame.GridSpacing);
    return {(screen.X - 200) / scale - frame.OffsetX, (610 - screen.Y) / scale - frame.OffsetY};
}

/// A rectangle dragged over the view, in either direction, becomes the square: its lower left corner goes to the
/// square's, and its larger side fills the square's side. A click, or a rectangle under a centimetre of grid, is
/// too small.
TEST(SurveyZoom, TheDraggedRectangleFillsTheSquare)
{
    const SurveyFrame defaults{6.5, 32.5, 2.4};
    for (const SurveyFrame& frame : {defaults, SurveyFrame{2, 20, -10}}) {
        struct Case {
            Point A, B;
        };
        for (const Case& c : {Case{{210, 240}, {330, 360}}, Case{{330, 360}, {210, 240}}, Case{{300, 100}, {340, 400}},
                              Case{{700, 500}, {250, 480}}}) {
            const SurveyZoom zoom = ProposeZoom(frame, defaults, c.A, c.B);
            ASSERT_FALSE(zoom.TooSmall());
            const SurveyFrame zoomed = ZoomedFrame(defaults, zoom);
            const Point lowerLeft = InHall(frame, {std::min(c.A.X, c.B.X), std::max(c.A.Y, c.B.Y)});
            const Point upperRight = InHall(frame, {std::max(c.A.X, c.B.X), std::min(c.A.Y, c.B.Y)});
            const Point a = OnScreen(zoomed, lowerLeft), b = OnScreen(zoomed, upperRight);
            EXPECT_NEAR(a.X, 200, 1e-9);
            EXPECT_NEAR(a.Y, 610, 1e-9);
            EXPECT_NEAR(std::max(b.X - a.X, a.Y - b.Y), 600, 1e-9);
            EXPECT_LE(b.X, 800 + 1e-9);
            EXPECT_GE(b.Y, 10 - 1e-9);
        }
        EXPECT_TRUE(ProposeZoom(frame, defaults, {400, 300}, {400, 300}).TooSmall());
        // A side of 0.1 m on the plot asks for a grid of 0.01 m, the finest allowed.
        const double scale = 600 / (10 * frame.GridSpacing);
        EXPECT_TRUE(ProposeZoom(frame, defaults, {400, 300}, {400 + 0.099 * scale, 300}).TooSmall());
        EXPECT_FALSE(ProposeZoom(frame, defaults, {400, 300}, {400 + 0.1001 * scale, 300}).TooSmall());
    }
}

}  // namespace
}  // namespace kesta::ui

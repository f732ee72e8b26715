// A graph kept of the present results: the points asked for, an outline of one turn, and a copy that the model's
// later changes leave alone.
#include "ui/graphs/graph_capture.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::ui {
namespace {

TEST(GraphCapture, ATrackOfThreeTurnsKeepsItsPointsAndTheOutlineOfOneTurn)
{
    Model model = kesta::test::LoadExample("fodo");
    kesta::test::ComputeRingOptics(model);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) model.Orbit.OrbitX[k] = {1e-3 * k, -1e-4 * k};
    const Model original = model;
    const int points = 3 * model.Lattice.UnitCount;

    const StoredGraph track = CaptureGraph(model, GraphFamily::Trajectories, points);
    model.Lattice.UnitCount = 3;
    model.Orbit.OrbitX[2] = {};
    EXPECT_EQ(track.PointCount, points);
    EXPECT_EQ(track.ClipLast, points);
    EXPECT_EQ(std::ssize(track.OrbitX), points);
    EXPECT_EQ(std::ssize(track.Kicks), points);
    EXPECT_EQ(std::ssize(track.Units), original.Lattice.EndSlot());
    EXPECT_EQ(track.OrbitX[1], original.Orbit.OrbitX[2]);
    EXPECT_TRUE(track.Twiss.empty());
}

}  // namespace
}  // namespace kesta::ui

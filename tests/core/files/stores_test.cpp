// Snapshots of the lattice and stored graphs: what goes in comes out exactly, and neither disturbs the other.
#include <gtest/gtest.h>

#include "core/files/graph_store.h"
#include "core/files/snapshots.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

TEST(Stores, SnapshotsAndGraphsGiveBackExactlyWhatWasKept)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) model.Orbit.OrbitX[k] = {1e-3 * k, -1e-4 * k};
    const Model original = model;

    // The eddy-current snapshot and the first trajectory graph once shared a number.
    SaveTempLattice(model, Snapshot::BeforeEddyCurrents);
    const int points = 3 * model.Lattice.UnitCount;  // three turns
    ASSERT_TRUE(
        StoreGraph(model.Graphs, GraphFamily::Trajectories, 1, CaptureGraph(model, GraphFamily::Trajectories, points)));
    model.Lattice.QuadGradient[1] = 7;
    model.Lattice.UnitCount = 3;
    model.Orbit.OrbitX[2] = {};

    const std::optional<StoredGraph> track = RecallGraph(model.Graphs, GraphFamily::Trajectories, 1);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->PointCount, points);
    EXPECT_EQ(std::ssize(track->OrbitX), points);
    EXPECT_EQ(std::ssize(track->Units), original.Lattice.UnitCount + 1);  // the outline of one turn
    EXPECT_EQ(track->OrbitX[1], original.Orbit.OrbitX[2]);
    ASSERT_TRUE(LoadTempLattice(model, Snapshot::BeforeEddyCurrents, AfterLoading::Erase));
    EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(original.Lattice));
    EXPECT_EQ(model.Orbit.OrbitX, original.Orbit.OrbitX);
    EXPECT_FALSE(LoadTempLattice(model, Snapshot::BeforeEddyCurrents));
    EXPECT_TRUE(RecallGraph(model.Graphs, GraphFamily::Trajectories, 1));
}

TEST(Stores, AFamilyHoldsTwentyFiveGraphsInOrder)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    GraphStore& store = model.Graphs;
    EXPECT_FALSE(StoreGraph(store, GraphFamily::Twiss, 2, {}));  // no gaps
    for (int n = 1; n <= MaxStoredGraphs; ++n) {
        ASSERT_TRUE(StoreGraph(store, GraphFamily::Twiss, n, {.PointCount = n}));
    }
    EXPECT_FALSE(StoreGraph(store, GraphFamily::Twiss, MaxStoredGraphs + 1, {}));
    EXPECT_TRUE(StoreGraph(store, GraphFamily::Twiss, 4, {.PointCount = 40}));  // replaces
    EraseGraph(store, GraphFamily::Twiss, 3);
    EXPECT_EQ(RecallGraph(store, GraphFamily::Twiss, 3)->PointCount, 40);
    EXPECT_EQ(std::ssize(store[GraphFamily::Twiss]), MaxStoredGraphs - 1);
    EXPECT_FALSE(RecallGraph(store, GraphFamily::Twiss, MaxStoredGraphs));
    EXPECT_FALSE(RecallGraph(store, GraphFamily::Surveys, 1));

    // A recalled graph is a value: changing it or the model changes nothing stored.
    StoreReferenceTwiss(model);
    std::optional<StoredGraph> reference = RecallGraph(store, GraphFamily::ReferenceTwiss, 1);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->Twiss[4].BetaX, model.Twiss.BetaX[5]);
    reference->Twiss[4].BetaX = 0;
    model.Twiss.BetaX[5] = -1;
    EXPECT_NE(RecallGraph(store, GraphFamily::ReferenceTwiss, 1)->Twiss[4].BetaX, 0);
}

}  // namespace
}  // namespace kesta

#include "core/orbits/tracking_run.h"

#include <gtest/gtest.h>

#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The example ring, sextupoles included, with a few kicks and a particle that starts off the axis at unit 5.
Model TrackedRing()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Orbit.KickArray[1] = {1e-4, -5e-5};
    model.Orbit.KickArray[40] = {-2e-4, 1e-4};
    model.Orbit.TrajectoryStartUnit = 5;
    model.Orbit.OrbitX[5] = {4e-3, 1e-4};
    model.Orbit.OrbitZ[5] = {-2e-3, 3e-4};
    model.Beam.MomentumDeviation = 1e-3;
    model.Orbit.MultiTurnDisplay = true;
    return model;
}

TEST(TrackingRun, StoresTheSameTurnsAloneAsWithinALongerRun)
{
    Model four = TrackedRing(), alone = TrackedRing();
    const Lattice nominal = four.Lattice;
    four.Orbit.DisplayFirstTurn = 1;
    four.Orbit.DisplayTurnCount = 4;
    alone.Orbit.DisplayFirstTurn = 3;
    alone.Orbit.DisplayTurnCount = 2;
    ASSERT_EQ(RunTracking(four).Refusal, TrackingRefusal::None);
    const TrackingRun run = RunTracking(alone);
    ASSERT_FALSE(run.Outcome.Lost);

    const int n = four.Lattice.UnitCount;
    EXPECT_EQ(run.EndSlot, 2 * n + 1);
    for (int k = 1; k <= 2 * n + 1; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(alone.Orbit.OrbitX[k], four.Orbit.OrbitX[2 * n + k]);
        ASSERT_EQ(alone.Orbit.OrbitZ[k], four.Orbit.OrbitZ[2 * n + k]);
    }
    EXPECT_EQ(four.Orbit.OrbitX[4], Coordinate{});  // before the start unit
    EXPECT_NE(four.Orbit.OrbitX[3 * n].Position, 0);
    // Tracking off momentum leaves the nominal strengths in place.
    EXPECT_EQ(alone.Lattice, nominal);
    EXPECT_TRUE(alone.State.ResultValid[Result::Trajectory]);
    EXPECT_FALSE(alone.Orbit.LinearOpticsOrbit);
}

// A lost particle leaves no earlier run in the slots behind it, and its turns end at the loss.
TEST(TrackingRun, StopsAtALossAndClearsWhatLiesBehind)
{
    Model model = TrackedRing();
    const int n = model.Lattice.UnitCount;
    model.Orbit.DisplayFirstTurn = 1;
    model.Orbit.DisplayTurnCount = 3;
    for (int k = 1; k <= 3 * n + 1; ++k) model.Orbit.OrbitX[k] = model.Orbit.OrbitZ[k] = {0.01, 0.01};
    model.Orbit.OrbitX[5] = {0.25, 0.02};  // grows beyond 0.3 m within the first turn

    const TrackingRun run = RunTracking(model);
    ASSERT_TRUE(run.Outcome.Lost);
    EXPECT_EQ(run.LossTurn, 1);
    const int loss = run.Outcome.LossSlot;
    ASSERT_LT(loss, n + 1);
    for (int k = loss + 1; k < run.EndSlot; ++k) ASSERT_EQ(model.Orbit.OrbitX[k], Coordinate{}) << k;
    // The loss mark stands where the particle was lost, which the model keeps for the table and the graph.
    for (const int k : {loss, run.EndSlot}) EXPECT_EQ(std::abs(model.Orbit.OrbitX[k].Position), 0.3) << k;
    EXPECT_EQ(model.Orbit.TrackLossSlot, loss);
    EXPECT_EQ(model.Orbit.TrackLossTurn, 1);

    // Any other trajectory is one that got through.
    SetResultValid(model, Result::Trajectory);
    EXPECT_EQ(model.Orbit.TrackLossSlot, 0);
}

// A lost track holds the turns up to the loss; the table and its summary once told of all the turns asked for.
TEST(TrackingRun, StoresTheTurnsUpToTheLoss)
{
    const struct {
        int FirstTurn, Turns;
        double StartX;  ///< [m], 0.25 loses the particle in the first turn
        int Stored;
    } cases[] = {{1, 15, 4e-3, 15}, {1, 15, 0.25, 1}, {3, 4, 0.25, 0}, {1, 1, 0.25, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.FirstTurn << " " << c.Turns << " " << c.StartX);
        Model model = TrackedRing();
        model.Orbit.DisplayFirstTurn = c.FirstTurn;
        model.Orbit.DisplayTurnCount = c.Turns;
        model.Orbit.OrbitX[5].Position = c.StartX;
        const TrackingRun run = RunTracking(model);
        EXPECT_EQ(run.Outcome.Lost, c.StartX > 0.1);
        EXPECT_EQ(StoredTurnCount(model.Orbit, model.Lattice.UnitCount), c.Stored);
    }
}

TEST(TrackingRun, RefusesWhatItCannotTrack)
{
    struct Case {
        const char* name;
        double dpp;
        int turns;
        int start;
        TrackingRefusal refusal;
    };
    const Case cases[] = {
        {"dp/p of -1", -1, 1, 1, TrackingRefusal::MomentumDeviation},
        {"dp/p below -1", -1.5, 1, 1, TrackingRefusal::MomentumDeviation},
        {"too many turns", 0, 16, 1, TrackingRefusal::TurnCount},
        {"start beyond the lattice", 0, 1, 321, TrackingRefusal::StartUnit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model = TrackedRing();
        ASSERT_EQ(model.Lattice.UnitCount, 320);  // 5001 div 320 = 15 turns fit
        model.Beam.MomentumDeviation = c.dpp;
        model.Orbit.DisplayTurnCount = c.turns;
        model.Orbit.TrajectoryStartUnit = c.start;
        const Orbit before = model.Orbit;
        EXPECT_EQ(RunTracking(model).Refusal, c.refusal);
        EXPECT_EQ(model.Orbit, before);
    }
}

}  // namespace
}  // namespace kesta

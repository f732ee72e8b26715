#include "core/orbits/tracking_run.h"

#include <algorithm>
#include <optional>

#include "core/orbits/momentum_scaling.h"

namespace kesta {
namespace {

void CopyEndToStart(Orbit& orbit, int unitCount)
{
    orbit.OrbitX[1] = orbit.OrbitX[unitCount + 1];
    orbit.OrbitZ[1] = orbit.OrbitZ[unitCount + 1];
}

/// Clears what lies behind a loss and puts the loss mark of the end slot of the track where the particle was lost and
/// at the end slot of the run.
void ClearBehindLoss(Orbit& orbit, int lossSlot, int trackEnd, int runEnd)
{
    const double markX = orbit.OrbitX[trackEnd].Position, markZ = orbit.OrbitZ[trackEnd].Position;
    for (int slot = lossSlot; slot <= runEnd; ++slot) orbit.OrbitX[slot] = orbit.OrbitZ[slot] = {};
    for (const int slot : {lossSlot, runEnd}) {
        orbit.OrbitX[slot].Position = markX;
        orbit.OrbitZ[slot].Position = markZ;
    }
}

}  // namespace

TrackingRun RunTracking(Model& model)
{
    Orbit& orbit = model.Orbit;
    const int n = model.Lattice.UnitCount;
    const int start = orbit.TrajectoryStartUnit;
    const double dpp = model.Beam.MomentumDeviation;
    const bool multiTurn = orbit.MultiTurnDisplay && model.Survey.IsCircularMachine;
    const long firstTurn = multiTurn ? orbit.DisplayFirstTurn : 1;
    const int turns = multiTurn ? orbit.DisplayTurnCount : 1;
    if (start < 1 || start > n) return {.Refusal = TrackingRefusal::StartUnit};
    if (!IsValidMomentumDeviation(dpp)) return {.Refusal = TrackingRefusal::MomentumDeviation};
    if (firstTurn < 1 || turns < 1 || turns > MaxStoredTurns(n)) return {.Refusal = TrackingRefusal::TurnCount};

    for (int k = 1; k < start; ++k) orbit.OrbitX[k] = orbit.OrbitZ[k] = {};
    std::optional<ScaledToMomentum> scaled;
    if (dpp != 0) scaled.emplace(model, dpp);

    const TrackingLattice lattice = ResolveTrackingLattice(model, {});
    RandomGenerator random;
    TrackingRun run{.EndSlot = n * turns + 1};
    const auto track = [&](int first, int end, long turn) {
        run.Outcome = TrackTrajectory(model, lattice, first, end, random);
        if (!run.Outcome.Lost) return true;
        // Turn `turn` starts at slot 1; the slot behind the loss tells how many turns on it lies.
        run.LossTurn = turn + (run.Outcome.LossSlot - 2) / n;
        // The turns before the first one stored are tracked over the first turn's slots.
        run.Outcome.LossSlot = std::min(run.Outcome.LossSlot, run.EndSlot);
        if (turn < firstTurn) run.Outcome.LossSlot = 1;
        ClearBehindLoss(orbit, run.Outcome.LossSlot, end, run.EndSlot);
        return false;
    };
    if (firstTurn == 1) {
        track(start, run.EndSlot, 1);
    } else if (track(start, n + 1, 1)) {
        bool alive = true;
        for (long turn = 2; alive && turn < firstTurn; ++turn) {
            CopyEndToStart(orbit, n);
            alive = track(1, n + 1, turn);
        }
        if (alive) {
            CopyEndToStart(orbit, n);
            track(1, run.EndSlot, firstTurn);
        }
    }

    scaled.reset();
    SetResultValid(model, Result::Trajectory);
    if (run.Outcome.Lost) {
        orbit.TrackLossSlot = run.Outcome.LossSlot;
        orbit.TrackLossTurn = run.LossTurn;
    }
    orbit.LinearOpticsOrbit = false;
    orbit.OrbitOnMomentum = dpp == 0;  // off momentum the track already holds the dispersion's share
    return run;
}

int StoredTurnCount(const Orbit& orbit, int unitCount)
{
    const int turns = orbit.MultiTurnDisplay ? orbit.DisplayTurnCount : 1;
    const int loss = orbit.TrackLossSlot;
    if (loss <= 0 || unitCount <= 0) return turns;
    // Slot 1 holds a loss before the first turn stored; slots 2 .. N+1 end the first one stored.
    return loss == 1 ? 0 : std::min(turns, (loss - 2) / unitCount + 1);
}

}  // namespace kesta

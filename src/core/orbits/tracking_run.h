// The trajectory command's calculation: one particle from a chosen unit with chosen start values, in a closed ring over
// many turns, of which a stretch of consecutive ones stays in the orbit arrays.
#pragma once

#include "core/particle/trajectory.h"

namespace kesta {

/// How many consecutive turns of N units the orbit arrays can hold.
constexpr int MaxStoredTurns(int unitCount)
{
    return unitCount > 0 ? (MaxUnitSlots - 1) / unitCount : 0;
}

enum class [[nodiscard]] TrackingRefusal{
    None,
    StartUnit,          ///< not a unit of the lattice
    MomentumDeviation,  ///< not above −1
    TurnCount,          ///< no turn to store, or more than the arrays hold
};

struct TrackingRun {
    TrackingRefusal Refusal = TrackingRefusal::None;
    TrackOutcome Outcome;
    long LossTurn = 0;  ///< the turn in which the particle was lost, counted from 1
    int EndSlot = 0;    ///< the slot behind the last stored unit
};

/// Tracks from the start in the model: `TrajectoryStartUnit`, its values in `OrbitX` and `OrbitZ`, and the beam's
/// `MomentumDeviation`, with the strengths scaled to it. With `MultiTurnDisplay` in a closed ring it tracks the turns
/// before `DisplayFirstTurn` and stores the `DisplayTurnCount` turns from it, turn 1 starting at the start unit and
/// every later one at unit 1. Slots before the start unit become 0. A loss stops the run: the slots behind it are
/// cleared, and the end slot keeps the positions that mark the loss. The strengths in force before are put back. Marks
/// the trajectory valid and as tracked rather than from linear optics.
TrackingRun RunTracking(Model& model);

/// The turns of the last track that the orbit arrays hold: those of `DisplayTurnCount` (1 without `MultiTurnDisplay`)
/// up to the one in which the particle was lost, none if it was lost before the first turn stored.
int StoredTurnCount(const Orbit& orbit, int unitCount);

}  // namespace kesta

// The single tracking kernel: one particle through a stretch of the lattice, stored slot by slot in the orbit arrays.
#pragma once

#include "base/random.h"
#include "core/optics/scatterer_tracking.h"
#include "core/particle/tracking_unit.h"

namespace kesta {

/// How a track ended.
struct TrackOutcome {
    bool Lost = false;
    /// The slot whose coordinates lay beyond the loss limit or were no numbers, or the exit slot of the scatterer
    /// that stopped the particle; 0 if it got through.
    int LossSlot = 0;
    ScatterOutcome Scatter = ScatterOutcome::Passed;  ///< why a scatterer stopped it
};

/// Tracks from slot `firstSlot`, whose values in `OrbitX` and `OrbitZ` are the start, through the units of the slots
/// `firstSlot` .. `endSlot` − 1 into slot `endSlot`. Slot s belongs to unit ((s − 1) mod N) + 1, so that a track of
/// several turns stores them one after the other. The momentum deviation is the beam's; a scatterer lowers it.
///
/// Every traversed slot is left with the values after its unit's entry rotation and kicks. A lost particle leaves the
/// slots behind the loss as they were, except the positions of slot `endSlot`, which become ±0.3 m on the side where
/// the limit was crossed (+0.3 m for a value that is no number, and in both planes after a scatterer stopped it).
TrackOutcome TrackTrajectory(Model& model, const TrackingLattice& lattice, int firstSlot, int endSlot,
                             RandomGenerator& random);

/// The same with the units resolved from the model as it stands.
TrackOutcome TrackTrajectory(Model& model, int firstSlot, int endSlot, TrackFlags flags, RandomGenerator& random);

/// The same without scatterers in reach; one that is met takes its numbers from a generator of seed 0.
TrackOutcome TrackTrajectory(Model& model, int firstSlot, int endSlot, TrackFlags flags);

}  // namespace kesta

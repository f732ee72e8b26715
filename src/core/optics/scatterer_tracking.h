// A single particle's random walk through a scatterer.
#pragma once

#include "base/random.h"
#include "core/model/model.h"

namespace kesta {

/// With any outcome but `Passed` the particle is lost.
enum class [[nodiscard]] ScatterOutcome{
    Passed = 1,
    NoMaterial = 2,  ///< no scatterer bears the unit's name
    Stopped = 3,
    TurnedBack = 4,  ///< scattered through 90° or more
};

struct ScatteredParticle {
    ScatterOutcome Outcome = ScatterOutcome::Passed;
    TrackStart Exit;          ///< of a lost particle, only the momentum deviation after its last whole step
    double Transmission = 1;  ///< its chance to have met no inelastic nuclear collision
};

/// Takes a particle through `thickness` metres of material in equal steps of at most one radiation length, each with
/// multiple scattering, for protons also nuclear elastic scattering, and the mean energy loss. Momentum deviations
/// refer to `reference`.
ScatteredParticle ScatterParticle(const ScattererRecord& material, double thickness, const BeamParticle& reference,
                                  const TrackStart& entry, RandomGenerator& random);

/// The same for the particle in `slot` of the orbit and the scatterer `unit`. Lowers the beam's `MomentumDeviation`
/// and, if the particle passes, writes the orbit and the transmission of the next slot.
ScatterOutcome ScatterTrajectoryInScatterer(Model& model, int unit, int slot, RandomGenerator& random);

}  // namespace kesta

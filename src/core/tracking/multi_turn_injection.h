// Multi-turn injection into a ring: beamlets injected turn after turn at the entry of the unit behind the septum, in
// one or three slices of momentum, with the momentum of the linac and the main field ramped and the vertical
// injection point painted, while the particles of the earlier turns go round.
#pragma once

#include <array>
#include <functional>

#include "core/tracking/beam_generation.h"
#include "core/tracking/distribution_run.h"

namespace kesta {

struct InjectionPlan {
    int SeptumUnit = 1;         ///< the unit directly behind the septum, at whose entry the beam comes in
    int Turns = 2;              ///< t, the turns injected
    double MomentumSpread = 0;  ///< s: three slices at −s/2, 0, +s/2 about the central momentum when not 0
    double LinacRamp = 0;       ///< added to the injected momentum at each later turn
    double FieldRamp = 0;       ///< dB/B per turn, taken off every particle's momentum deviation
    double PaintingEndZ = 0;    ///< z [m] of the last turn's centre; the first turn's is that of the beam
    /// The beamlets of the central slice of a turn, at its centre and momentum, as the beam dialogs gave them.
    BeamletRequest Beam;
    /// Dx, D'x, Dz, D'z that move the low and high slices off the centre.
    TwissPoint Dispersion;
    int ColourCode = 1;  ///< of the first turn; the later turns take the next of the six
    int ExtraTurns = 1;  ///< tracked after the last injection: at least 1, as the bump takes to fall
};

/// The momenta of the slices: central, low, high.
struct InjectionSlices {
    std::array<double, 3> Momenta{};
    int Count = 1;
};

InjectionSlices SlicesOf(const InjectionPlan& plan, double central);

/// The low and high slices of a turn about `request`'s centre: in the first turn the central slice is the one the
/// beam dialogs made. With no spread there are none.
void InjectSideSlices(ParticleStore& store, const InjectionPlan& plan, const InjectionSlices& slices,
                      const BeamletRequest& central, RandomGenerator& random);

enum class [[nodiscard]] InjectionOutcome{Done, Stopped};

struct InjectionHooks {
    std::function<void(DistributionProgress&)> BeforeStep;  ///< the bumper ramp
    std::function<bool()> StopRequested;
    std::function<void()> Shown;   ///< after a batch of steps
    std::function<void()> NoBeam;  ///< a run of turns has ended with no particle alive
};

/// Turns 2 to t and the final run, from the first turn in the store at the septum. Stopped when a turn does not
/// come round to the septum, by the right button or for want of beam.
InjectionOutcome InjectLaterTurns(Model& model, DistributionTracker& tracker, DistributionProgress& progress,
                                  DistributionSettings settings, const InjectionPlan& plan, InjectionSlices& slices,
                                  RandomGenerator& random, const InjectionHooks& hooks);

}  // namespace kesta

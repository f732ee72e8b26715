// The particles of the two tracking windows, and the losses that they book per unit.
#pragma once

#include <cstdint>

#include "base/array1.h"
#include "core/model/lattice.h"
#include "core/model/optics_data.h"

namespace kesta {

inline constexpr int MaxParticles = 5000;
inline constexpr int BeamletSize = 100;  ///< particles of one generated beamlet
inline constexpr int MaxBeamlets = 50;
/// The track of a single particle in the maps window: its start point and 2199 turns.
inline constexpr int MaxTrackPoints = 2200;

/// Colours are RGB values with red in the low byte.
constexpr std::uint32_t ParticleRgb(int red, int green, int blue)
{
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}

/// The plot background, navy; a particle of this colour is lost, neither tracked nor drawn nor counted.
inline constexpr std::uint32_t LostParticleColour = ParticleRgb(0, 0, 128);
inline constexpr std::uint32_t YellowParticle = ParticleRgb(255, 255, 0);

struct ParticleState {
    double MomentumDeviation = 0;  ///< dp/p
    std::uint32_t Colour = YellowParticle;

    bool Lost() const { return Colour == LostParticleColour; }
    bool operator==(const ParticleState&) const = default;
};

/// A point of a single particle's track, before a turn.
struct TrackPoint {
    Coordinate X, Z;
    std::uint32_t Colour = 0;
};

/// The losses of one unit: on the inner (lower) side counted negative, on the outer (upper) side positive.
struct UnitLosses {
    double Inner = 0, Outer = 0, Lower = 0, Upper = 0;

    bool operator==(const UnitLosses&) const = default;
};

/// Particles 1..`ParticleCount` at the entry of the unit where their window holds them: (x, x') and (z, z') [m, rad].
struct ParticleStore {
    Array1<Coordinate, MaxParticles> ParticlesH, ParticlesV;
    Array1<ParticleState, MaxParticles> ParticleStates;
    int ParticleCount = 0;
    int LiveCount = 0;
    Array1<TrackPoint, MaxTrackPoints> BeamParticles;
    /// While the distribution window is open: the particles lost at the entry of each unit, or in its scatterer.
    UnitArray<UnitLosses> LossRecord;

    bool Lost(int i) const { return ParticleStates[i].Lost(); }
    int Room() const { return MaxParticles - ParticleCount; }
    /// Appends one particle; the caller has checked the room.
    void Append(const Coordinate& h, const Coordinate& v, const ParticleState& state);
    /// Every slot zero and yellow, and no particles.
    void Reset();
};

}  // namespace kesta

// The particle file (*.pnt), one line per particle: x, x', z, z', dp/p and the colour; and the map file (*.map), one
// line per turn of a single particle: x, x', z, z', its normalised coordinates and its two invariants. Every value is
// followed by the separator, and every line by CR LF. The readers take the numbers in order from runs of the bytes
// 0-9 + - . E e $ and NUL; every other byte separates them, so that any separator, words and line ends may stand
// between numbers.
#pragma once

#include <string>
#include <string_view>

#include "core/model/model.h"

namespace kesta {

/// The most characters of one number in these files.
inline constexpr int MaxParticleTokenLength = 32;

enum class ParticleFileFault {
    None,
    NotANumber,  ///< a number is no number, too long, or a momentum deviation at or below −1
    StoreFull,   ///< the store filled up; the particles read so far are kept
};

struct ParticleFileRead {
    ParticleFileFault Fault = ParticleFileFault::None;
    int Read = 0;  ///< particles added
};

/// Appends the particles of a particle file behind those in the store, and counts them. With a number that cannot
/// be read nothing is added.
ParticleFileRead ReadParticleCoordinates(ParticleStore& store, std::string_view bytes);

/// Appends each line of a map file as a live yellow particle of momentum deviation `dpp`.
ParticleFileRead ReadMapParticles(ParticleStore& store, std::string_view bytes, double dpp);

/// The separator of the file dialog's format option: a tab for 3.2, a comma for 3.4, a blank for any other.
char ParticleFileSeparator(double formatOption);

/// Particles 1..`ParticleCount`, lost ones too.
std::string ParticleFileText(const ParticleStore& store, char separator);

/// Points 1..`points` of the single particle's track, normalised with the Twiss values of the map position.
std::string MapFileText(const ParticleStore& store, int points, const TwissPoint& at, char separator);

}  // namespace kesta

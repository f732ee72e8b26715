// The particle file (*.pnt), one line per particle: x, x', z, z', dp/p and the colour; and the map file (*.map), one
// line per turn of a single particle: x, x', z, z', its normalised coordinates and its two invariants. Every value is
// followed by the separator, and every line by CR LF.
//
// The readers take the numbers in order, after a UTF-8 byte-order mark if the file begins with one. Blanks, tabs,
// commas and semicolons separate them in any mix; lines end with CR LF, LF or CR, and byte 26 may end the file. A line
// may hold several particles and a particle may run on over line ends, but a line that goes on with a particle begun
// above holds nothing behind that particle's last number: so a file with a column more or less than a particle has is
// refused, rather than read with every number shifted. A line without any digit, such as a heading, is passed over; on
// a line of numbers every word must be a number. A particle with a value that is not finite (NaN, inf), as other
// programs write for lost particles, is left out and counted, so that the caller can say so.
#pragma once

#include <string>
#include <string_view>

#include "core/model/model.h"

namespace kesta {

/// The most characters of one number in these files.
inline constexpr int MaxParticleTokenLength = 32;

enum class ParticleFileFault {
    None,
    Empty,               ///< nothing but blanks and line ends
    NoParticle,          ///< no particle that can be read: only headings, or only particles left out
    Damaged,             ///< a control byte
    NotANumber,          ///< a word among the numbers that is no number, or one too long
    NotAColour,          ///< a colour that is not a whole number of 32 bits
    MomentumBelowLimit,  ///< a momentum deviation at or below −1, which turns every magnet
    Layout,              ///< a new particle begins on a line that goes on with the particle above
    Incomplete,          ///< the file ends inside a particle
    StoreFull,           ///< the store filled up; the particles read so far are kept
};

struct ParticleFileRead {
    ParticleFileFault Fault = ParticleFileFault::None;
    int Read = 0;              ///< particles added
    int Skipped = 0;           ///< particles left out for a value that is not finite
    int FirstSkippedLine = 0;  ///< the line where the first of them begins
    int Line = 0;              ///< the line of the fault, counted from 1
    std::string Word;          ///< the text at fault, as the file has it
};

/// True when the file was refused and nothing was added.
bool Refused(const ParticleFileRead& read);

/// Appends the particles of a particle file behind those in the store, and counts them. A refused file adds nothing.
ParticleFileRead ReadParticleCoordinates(ParticleStore& store, std::string_view bytes);

/// Appends each line of a map file as a live yellow particle of momentum deviation `dpp`.
ParticleFileRead ReadMapParticles(ParticleStore& store, std::string_view bytes, double dpp);

/// The numbers of one particle in each kind of file.
inline constexpr int ParticleFileWidth = 6, MapFileWidth = 10;

/// The separator of the file dialog's format option: a tab for 3.2, a comma for 3.4, a blank for any other.
char ParticleFileSeparator(double formatOption);

/// Particles 1..`ParticleCount`, lost ones too.
std::string ParticleFileText(const ParticleStore& store, char separator);

/// Points 1..`points` of the single particle's track, normalised with the Twiss values of the map position.
std::string MapFileText(const ParticleStore& store, int points, const TwissPoint& at, char separator);

}  // namespace kesta

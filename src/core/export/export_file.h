// The export data file: the lattice and its results as a delimited table for spreadsheets and other programs.
#pragma once

#include <array>
#include <ostream>
#include <span>

#include "core/model/model.h"

namespace kesta {

/// The column groups that the user chooses from, in the order in which they stand in the file.
enum class ExportGroup {
    Identifiers = 1,
    Position,
    Geometry,
    Twiss,
    Dispersion,
    Tracking,
    ClosedOrbit,
    BeamSizes,
    EnvelopesH,
    EnvelopesV,
    NormalisedTrack,
    RealSpaceTrack,
    BasicParameters,
    MatrixRowsX,       ///< R11 to R16
    MatrixRowsXSlope,  ///< R21 to R26
    MatrixRowsZ,       ///< R31 to R36
    MatrixRowsZSlope,  ///< R41 to R46
    SigmaRowX,
    SigmaRowXSlope,
    SigmaRowZ,
    SigmaRowZSlope,
    Separatrices,  ///< only ever written alone
};

inline constexpr int ExportGroupCount = 22;

/// The chosen groups and the character that follows every field.
struct ExportChoice {
    std::array<bool, ExportGroupCount> Chosen{};
    char Separator = ' ';

    bool Has(ExportGroup group) const { return Chosen[static_cast<int>(group) - 1]; }
    void Choose(ExportGroup group, bool chosen = true) { Chosen[static_cast<int>(group) - 1] = chosen; }
};

/// Whether the data of a group exist, so that it may be chosen.
bool IsExportGroupAvailable(const Model& model, ExportGroup group);

/// The heading line and a line for each unit and the end slot, or for each point of a track of several turns and the
/// end, of the chosen groups up to `SigmaRowZSlope`. Every value is the current one: the sigma matrices of uncoupled
/// optics come from the Twiss functions in memory, and beam sizes and envelopes from the optics and the beam.
void WriteExportFile(std::ostream& out, const Model& model, Study study, const ExportChoice& choice);

/// The separatrix group: the heading and 665 lines, each of three successive points of both lists of 2000 with the
/// step of x to the point three later, or the end marker 9999 where the list has no such point.
void WriteSeparatrixExport(std::ostream& out, std::span<const Coordinate> first, std::span<const Coordinate> second,
                           char separator);

}  // namespace kesta

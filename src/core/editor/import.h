#pragma once

#include "core/editor/line_page.h"
#include "core/files/lattice_format.h"

namespace kesta {

/// What an import would lose for lack of lines. The user is to agree to each loss.
struct ImportPlan {
    bool LosesUnits = false;          ///< the two lattices together are too long
    bool LosesImportedUnits = false;  ///< the file's units alone run off the page
    int UnitCount = 0;                ///< how many of them are taken
};

ImportPlan PlanImport(const LinePage& page, int line, int fileUnitCount);

/// Inserts the units of a file above `line`, unchecked. Where an old layout has no chamber, a unit keeps that of the
/// line that it lands on; where it has no magnet gap, the units of a name keep that of the line on which the first of
/// them lands, so that they stay one family. A family of the file whose name the lattice gives to a unit with other
/// values is renamed, as the page renames every family that comes in, and the page's `Renamed` tells so.
void ImportLattice(LinePage& page, int line, const LatticeDocument& file);

}  // namespace kesta

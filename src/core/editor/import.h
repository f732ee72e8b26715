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

/// A family of the file that took another name, since the lattice has a family of that name with other values.
struct ImportRename {
    NameText From;
    NameText To;

    bool operator==(const ImportRename&) const = default;
};

/// Inserts the units of a file above `line`, unchecked. Where an old layout has no chamber or no magnet gap, a unit
/// keeps those of the line that it lands on. Units of one name share one matrix, so a family of the file whose name
/// the lattice gives to a unit with other values is renamed, as the editor names the units that it makes: QF~2.
/// Returns those renamed, in the order of the file.
std::vector<ImportRename> ImportLattice(LinePage& page, int line, const LatticeDocument& file);

}  // namespace kesta

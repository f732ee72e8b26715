// The one way by which units come into a lattice: a file opened in any layout, an import, the editor's paste and
// undelete, the structures, recombination and subdivision all pass here. Units of one name share one matrix, so what
// comes in never joins a family with other values: the table shows what the optics study.
#pragma once

#include <span>
#include <vector>

#include "core/model/family_names.h"

namespace kesta {

/// What came of the units that came in.
struct LatticeEntry {
    /// The families that came in under a name that other units with other values hold, and the names of their own
    /// that they took, in the order in which they came.
    std::vector<FamilyRename> Renamed;
};

/// The `count` lines of `lines` from index `first` on have just come in. Units of one name share every value, so each
/// set of values under one name is a family of its own: the first set that comes in under a name keeps it, unless the
/// other lines give that name to units with other values; every other set takes a name of its own, as the editor
/// names the units that it makes (QF~2), or the name of just such a unit of the lattice. All members of a set take
/// the same name. Where the name goes first to the lines that were there, a family that was there is judged by its
/// first line.
[[nodiscard]] LatticeEntry EnterUnits(std::span<Unit> lines, std::size_t first, std::size_t count);

/// The same for a lattice that comes in whole.
[[nodiscard]] LatticeEntry EnterUnits(std::span<Unit> lattice);

}  // namespace kesta

// The one way by which units come into a lattice: a file opened in any layout, an import, the editor's paste and
// undelete, the structures, recombination and subdivision all pass here. Units of one name share one matrix, so what
// comes in never joins a family with other values; and a lattice that counts as checked is one that the check would
// leave as it is, so that the table shows what the optics study and a checked file is what F8 makes of it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/model/family_names.h"
#include "core/model/unit_rules.h"

namespace kesta {

/// A unit that the check would change, at its line of the lattice, from 1: the unit as the check would leave it and
/// each field that it would change, and how.
struct CheckedChange {
    int Line = 0;
    Unit Normalised;
    std::vector<FieldChange> Changes;

    bool operator==(const CheckedChange&) const = default;
};

/// What came of the units that came in.
struct LatticeEntry {
    /// The families that came in under a name that other units with other values hold, and the names of their own
    /// that they took, in the order in which they came.
    std::vector<FamilyRename> Renamed;
    /// For a lattice that counts as checked: the first unit that the check would refuse (or the lattice as a whole,
    /// where its lengths add up to 0 or it has more units than the editor takes), and the units that the check would
    /// change, in lattice order (none are kept where it refuses). Either way the lattice does not count as
    /// checked, and comes in as it stands, for the check to treat.
    std::optional<LatticeFault> Refused;
    std::vector<CheckedChange> Changed;

    bool PassesCheck() const { return !Refused && Changed.empty(); }
};

/// The `count` lines of `lines` from index `first` on have just come in. Units of one name share every value, so each
/// set of values under one name is a family of its own: the first set that comes in under a name keeps it, unless the
/// other lines give that name to units with other values; every other set takes a name of its own, as the editor
/// names the units that it makes (QF~2), or the name of just such a unit of the lattice. All members of a set take
/// the same name. Where the name goes first to the lines that were there, a family that was there is judged by its
/// first line.
[[nodiscard]] LatticeEntry EnterUnits(std::span<Unit> lines, std::size_t first, std::size_t count);

/// The same for a lattice that comes in whole, as from a file. One that is to count as `checked` is first held to the
/// check's rules for the whole lattice and to its rules and normalisation unit by unit: `Refused` and `Changed` tell
/// what the check would do. No value is changed by that.
[[nodiscard]] LatticeEntry EnterLattice(std::span<Unit> lattice, bool checked);

}  // namespace kesta

// Units of one name are one family of magnets and share their values. Unnamed units belong to no family.
#pragma once

#include "core/model/lattice.h"
#include "core/model/settings.h"
#include "core/model/unit_kinds.h"

namespace kesta {

/// Copies the definition of a unit; results and kicks stay where they are.
void CopyUnit(Lattice& lattice, int destination, int source);

/// Makes `slot` an empty line with the default chamber and no gap.
void ClearUnit(Lattice& lattice, int slot, const ProgramSettings& settings);

/// Carries the field just edited in `slot` to the rest of its family, over all of the editor's lines.
/// A unit that was given a new name takes the values of the last other unit of that name instead.
void PropagateToSameNamedUnits(Lattice& lattice, int slot, UnitField field);

/// For each of the units 1..N the first unit of its family, which is itself if it is the first or has no name.
/// Takes one pass over the lattice.
UnitArray<int> FirstOfFamily(const Lattice& lattice);

}  // namespace kesta

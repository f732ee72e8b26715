// The condensed lattice of turn-by-turn maps: every run of linear units becomes one "MATRX" unit that carries the
// product of their matrices, while the nonlinear units and the observation unit stand on their own. It lives in the
// slots behind the lattice, from slot N + 4 on, and starts at the observation unit, so that one pass over it is one
// turn from the observation point back to itself.
#pragma once

#include <vector>

#include "core/model/model.h"

namespace kesta {

/// Whether unit `k` must stay a unit of its own: it has a sextupole strength, or it is a multipole of sextupole order
/// or above, normal or skew.
bool IsCondensedBreakUnit(const Lattice& lattice, int k);

/// Builds the condensed lattice for the observation unit (1..N) and sets `model.Condensed`. False when the slots run
/// out; the slots written so far then stay and `model.Condensed` keeps its values. The caller clears the slots from
/// N + 3 on beforehand where it needs a clean area.
[[nodiscard]] bool BuildCondensedLattice(Model& model, int observationUnit);

/// The unit of the lattice at whose entry each condensed unit begins, in condensed order (element 0 is the unit at
/// `CondensedFirstSlot`): the observation unit first. Its rotation planes act at the entry of the condensed unit.
std::vector<int> CondensedSourceUnits(const Lattice& lattice, int observationUnit);

}  // namespace kesta

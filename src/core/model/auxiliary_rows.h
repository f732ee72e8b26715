// Slots behind the lattice that hold rows of their own.
#pragma once

namespace kesta {

/// A block of slots behind the lattice, such as the condensed lattice of tracking.
struct AuxiliaryRows {
    int CondensedFirstSlot = 0;
    int CondensedLastSlot = 0;
    int CondensedUnitCount = 0;
};

}  // namespace kesta

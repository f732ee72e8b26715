// The limits that the lattice check holds every unit to. A lattice that counts as checked meets them, whether the
// check has just passed it or a file says so. Each kind's own rules are those of its declaration.
#pragma once

#include "core/model/families.h"
#include "core/model/unit_kinds.h"

namespace kesta {

/// What is wrong, and in which cell of the lattice table.
struct LatticeFault {
    FaultKind Kind;
    int Line;
    UnitField Column;

    bool operator==(const LatticeFault&) const = default;
};

}  // namespace kesta

// The limits that the lattice check holds every unit to. A lattice that counts as checked meets them, whether the
// check has just passed it or a file says so.
#pragma once

#include <optional>

#include "core/model/families.h"

namespace kesta {

enum class FaultKind {
    NoLength,
    TooManyUnits,
    NegativeLength,
    NegativeGap,
    UnknownType,
    ZeroLength,
    BendsInBothPlanes,
    RectangularBendTooStrong,
    SectorBendTooStrong,
    EdgeAngleTooLarge,
    BadMultipoleOrder,
    TooManyBrackets,
    NothingToClose,
    UnreadableCode,
    CodeOutOfRange,
    NotClosed,
    ExpansionTooLong,  ///< found by the expansion, not by the check
};

/// What is wrong, and in which cell of the lattice table.
struct LatticeFault {
    FaultKind Kind;
    int Line;
    UnitField Column;

    bool operator==(const LatticeFault&) const = default;
};

/// A fault of one unit, and its cell.
struct UnitFault {
    FaultKind Kind;
    UnitField Column = UnitField::Type;
};

/// A negative length or magnet gap, which no unit may have.
std::optional<UnitFault> NegativeValueFault(const Unit& unit);

/// The first limit that a unit breaks, by the kind that its keyword names: a negative length or gap, no length for a
/// magnet that needs one, bends in both planes, a bend or an edge angle beyond its limit, a multipole order out of
/// range, or a keyword of no kind that the optics know.
std::optional<UnitFault> BrokenUnitRule(const Unit& unit);

}  // namespace kesta

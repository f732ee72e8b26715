#pragma once

#include <optional>
#include <span>

#include "core/editor/brackets.h"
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

struct CheckResult {
    std::optional<LatticeFault> Fault;
    /// The pair of brackets that is closed first, which holds no other. None unless the lattice is compressed.
    std::optional<BracketPair> FirstPair;
};

/// Checks typed lines and normalises them in place, up to the first fault: keywords get their standard form, values
/// that a kind does not use become zero, and rectangular bends get their edge angles.
[[nodiscard]] CheckResult CheckLattice(std::span<Unit> lines);

}  // namespace kesta

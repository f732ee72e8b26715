#pragma once

#include <optional>
#include <span>

#include "core/editor/brackets.h"
#include "core/model/families.h"
#include "core/model/unit_rules.h"

namespace kesta {

struct CheckResult {
    std::optional<LatticeFault> Fault;
    /// The pair of brackets that is closed first, which holds no other. None unless the lattice is compressed.
    std::optional<BracketPair> FirstPair;
};

/// Checks typed lines and normalises them in place, up to the first fault: keywords get their standard form, values
/// that a kind does not use become zero, and rectangular bends get their edge angles.
[[nodiscard]] CheckResult CheckLattice(std::span<Unit> lines);

}  // namespace kesta

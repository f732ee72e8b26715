#pragma once

#include "core/editor/lattice_check.h"

namespace kesta {

/// Checks the lattice and expands its structures, innermost first, until it holds plain units only. After a fault
/// the structures expanded so far stay so.
///
/// A unit with unlike ends (a sector bend's edge angles, a solenoid's end flags) is a different magnet when reversed.
/// Its name then gains the mark "!!", or loses it.
[[nodiscard]] std::optional<LatticeFault> CheckAndExpand(LinePage& page);

}  // namespace kesta

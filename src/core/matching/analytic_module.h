// The module of a chosen cell of the analytic solutions, made the lattice in memory.
#pragma once

#include "core/matching/analytic_table.h"

namespace kesta {

/// Writes the drifts and lenses of the cell in `slot` as units 1 to 5 or 7, "TLModule", a checked transfer line,
/// with the entry values at unit 1, their optics and chromaticity, the row "Exit" with the total length in the end
/// slot and the row "Wanted" with the wanted exit values two slots behind it. The caller marks the lattice, its
/// matrices and its Twiss functions valid.
void BuildThinLensModule(Model& model, MultipletKind kind, int slot);

}  // namespace kesta

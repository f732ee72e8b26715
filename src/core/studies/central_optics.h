// The uncoupled optics on the central orbit, from which every study in the ring and line windows starts.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Works out matrices, survey, Twiss functions and chromaticity anew, and in ring mode the transition gamma. A line
/// starts from the values at its first unit. The result flags are left to the caller.
Status RecomputeOptics(Model& model);

/// Makes the lattice in memory the central one: the only stored run, the lattice that goes back to the main window,
/// and the owner of the reference Twiss functions.
void AdoptAsCentralLattice(Model& model);

}  // namespace kesta

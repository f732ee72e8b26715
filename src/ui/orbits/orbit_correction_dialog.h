// The correction of one plane of the closed orbit in memory, computed from the dipole kicks or measured at the
// monitors: the monitors and correctors, the range of numbers of correctors, the solver, and one solution a line.
#pragma once

#include <string>

#include "core/orbits/orbit_correction.h"
#include "platform/owner.h"

namespace kesta::ui {

/// A line of the solutions: the number of correctors in four characters, then the peak-to-peak, mean and rms [m].
std::string SolutionLine(const CorrectionSolution& solution);

/// "CORRECTION  OF  A  CLOSED  ORBIT", or "CORRECTION  OF  A  MEASURED  CLOSED  ORBIT" when no computed orbit is in
/// memory, with the monitor and corrector lists of `model.Correction`. Answers whether a solution was chosen: its
/// orbit and kicks are then in memory. Otherwise the orbit and kicks are as they were.
bool RunOrbitCorrectionDialog(platform::Owner owner, Model& model);

}  // namespace kesta::ui

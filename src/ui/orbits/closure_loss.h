// What the closure boxes of the closed-orbit searches say of a turn that lost the particle.
#pragma once

#include <string>

#include "core/model/model.h"
#include "core/orbits/closed_orbit_search.h"

namespace kesta::ui {

/// "Particle lost in unit 7 (QD): no closed orbit." for a lost turn; empty for one that went round.
std::string ClosureLossText(const Lattice& lattice, const TurnClosure& closure);

}  // namespace kesta::ui

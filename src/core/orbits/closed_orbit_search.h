// The closed orbit of a ring by iteration: the start of a tracked turn is improved until the turn ends where it began.
// It works with the full tracking model (thin nonlinear kicks, planes uncoupled), so it also finds the orbit of an
// off-momentum particle and of a lattice with sextupoles and multipoles.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// [m²]: positions and angles squared and added with equal weight.
inline constexpr double ClosureTolerance = 5.0e-10;

/// End minus start of one turn.
struct TurnClosure {
    Coordinate X, Z;
    /// The unit in which the turn lost the particle; 0 if it went round. The end of a lost turn holds the loss limit
    /// rather than a position, so its errors say nothing and it never closes.
    int LossUnit = 0;
};

/// Slot N+1 of the orbit arrays minus `start`.
TurnClosure ClosureOf(const Orbit& orbit, int unitCount, const Coordinate& startX, const Coordinate& startZ);

/// False also for a turn that lost the particle.
bool IsHorizontalOrbitClosed(const TurnClosure& closure);
bool IsVerticalOrbitClosed(const TurnClosure& closure);

/// The merit that the search lowers: angle errors count ten times the position errors. Infinite for a lost turn.
double ClosureError(const TurnClosure& closure, int weightX, int weightZ);

/// Improves the start values in slot 1 of `OrbitX` and `OrbitZ`, which hold the values before the kicks and rotation
/// planes of unit 1, by four passes of line searches on x, x', z and z' in turn with steps a third, a ninth ... of the
/// closure errors. Every probe tracks one turn from the start values it tries. A plane that already closes is left
/// alone. A start whose turn loses the particle is never taken for a better one. On return slot 1 holds the improved
/// start, the later slots the turn tracked from it, and the result its closure; calling again refines it further.
TurnClosure FindClosedOrbit(Model& model);

}  // namespace kesta

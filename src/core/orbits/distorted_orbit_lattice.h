// The optics about an off-momentum or distorted closed orbit, worked out by the ordinary linear optics of a new
// lattice whose reference path is that orbit. Thin pseudo-units of type "MPOLE" first take over the dipole kicks and
// reserve the places where the orbit's feed-down acts; once the orbit is known every length becomes its path length,
// every thick magnet a sector bend along it, and the pseudo-units get their strengths from its offsets and slopes.
#pragma once

#include "core/model/model.h"

namespace kesta {

enum class [[nodiscard]] InsertionStatus{
    Done,
    NoRoomForPair = 1,       ///< no room for a kick pair, the pair behind a thin lens, or a fringe unit
    NoRoomForMultipole = 2,  ///< no room behind a multipole
};

/// Inserts, with `insertKicks`, an "HK" and a "VK" unit in front of every kicked unit, which take over its kicks
/// (each holds the kick of its plane, with no strength of its own until the orbit is known);
/// behind every thin quadrupole and every normal multipole of order n = 2..5 the n feed-down units "VB", "HB", "QU",
/// "SX", "OC" (two for a thin quadrupole); and with a quadrupole fringe model an "EN" and an "EX" unit around each run
/// of quadrupoles or gradient bends of one type. A lattice that runs out of room keeps the units inserted so far.
InsertionStatus InsertOrbitPseudoUnits(Model& model, Study study, bool insertKicks);

/// Turns the lattice left by `InsertOrbitPseudoUnits`, with the orbit of the beam's momentum deviation in `OrbitX`
/// and `OrbitZ` and its survey, into the lattice along that orbit: a thin dipole's kick becomes part of its bend, and
/// its kick is cleared. Neither the orbit nor the survey changes.
void BuildDistortedOrbitLattice(Model& model, Study study);

/// The chamber walls follow the orbit: each unit's walls move by minus the orbit at its entry.
void ShiftChamberWallsToOrbit(Model& model);

}  // namespace kesta

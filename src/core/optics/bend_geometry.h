// The arc of a bending magnet. Radius, curvature and sagitta carry the sign of the angle, and are 0 for a unit that
// does not bend in that plane. Thin dipoles have no arc, but bend the path at a point.
#pragma once

#include "core/model/optics_data.h"

namespace kesta {

double BendAngle(const Lattice& lattice, int unit, Plane plane);      ///< [rad]
double BendRadius(const Lattice& lattice, int unit, Plane plane);     ///< [m]
double BendCurvature(const Lattice& lattice, int unit, Plane plane);  ///< [1/m]; 0 for a unit of no length
double BendSagitta(const Lattice& lattice, int unit, Plane plane);    ///< [m]

/// The angle [rad] by which a thin dipole, a multipole of order 1 (horizontal) or −1 (vertical), bends the reference
/// path in `plane`, with the sign of a bend's angle in that plane; 0 for any other unit.
double ThinDipoleAngle(const Lattice& lattice, int unit, Plane plane);

/// The straight distance between the ends of any unit [m]. Of two bending angles the vertical one counts.
double BendChordLength(const Lattice& lattice, int unit);

}  // namespace kesta

// The first-order motion inside a unit, from the values at its entry: what graphs draw their curves between the unit
// ends from. The optics themselves are worked out at the unit ends alone.
#pragma once

#include <vector>

#include "core/model/model.h"
#include "core/optics/plane_matrix.h"

namespace kesta {

/// The interiors of the units of one turn, element 0 being unit 1. A unit whose matrix in the model is not that of
/// its faces about uniform focusing (a thin or coupled kind, a gradient error, a matrix out of date) has none.
std::vector<UnitInterior> UnitInteriors(const Model& model);

/// The matrix of a plane from the entry of the unit to `s` [m] inside it, the exit face not included.
PlaneMatrix InteriorMatrix(const UnitInterior& interior, Plane plane, double s);

/// The lattice functions of a plane carried through a matrix of determinant 1 (the dispersion through its third
/// column).
struct PlaneFunctions {
    double Beta = 0, Alpha = 0, D = 0, DD = 0;
};
PlaneFunctions TransportFunctions(const PlaneMatrix& m, const PlaneFunctions& entry);

}  // namespace kesta

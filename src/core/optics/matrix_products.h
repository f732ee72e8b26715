// Transfer matrices from the entry of unit `first` to the exit of unit `last`: R(last) · ... · R(first). If `last` lies
// before `first`, the range runs on through the end of the lattice and its start.
#pragma once

#include "core/model/model.h"
#include "core/model/unit_kinds.h"
#include "core/optics/plane_matrix.h"

namespace kesta {

/// A unit as the uncoupled optics sees it: skew quadrupoles and solenoids are drifts of their length.
inline PlaneMatrix UnitPlaneMatrix(const Lattice& lattice, const UnitMatrices& matrices, int unit, Plane plane)
{
    if (AlwaysCouples(lattice.Kind(unit))) return {.R12 = lattice.UnitLength[unit]};
    return GetPlaneMatrix(matrices[unit], plane);
}

/// The uncoupled product of one plane.
PlaneMatrix MultiplyUnitPlaneMatrices(const Lattice& lattice, const UnitMatrices& matrices, int first, int last,
                                      Plane plane);

/// The angle [rad] of all rotation planes at the entry of a unit, for `BuildRotationMatrix`; 0 while they are off.
double RotationAtEntry(const Model& model, int unit);

/// The full product, with coupling and the rotation planes between the units; one at the entry of `first` lies outside
/// the range. A range that does not wrap may also cover slots behind the lattice.
Matrix6 MultiplyUnitMatrices(const Model& model, int first, int last);

}  // namespace kesta

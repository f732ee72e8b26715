// The first-order motion inside a unit, from the values at its entry: what graphs draw their curves between the unit
// ends from. The optics themselves are worked out at the unit ends alone.
#pragma once

#include <array>
#include <vector>

#include "core/model/model.h"
#include "core/optics/plane_matrix.h"

namespace kesta {

/// The interiors of the units of one turn, element 0 being unit 1. A unit whose matrix in the model is not that of
/// its description, with the quadrupole kicks that the model's matrices carry, has none: a thin kind, a matrix out
/// of date or changed by hand. With `dpp` the strengths are those that a particle of that momentum deviation sees,
/// as a track off momentum has them, while the model's matrices hold the nominal ones.
std::vector<UnitInterior> UnitInteriors(const Model& model, double dpp = 0);

/// The matrix of a plane from the entry of the unit to `s` [m] inside it, the exit face not included, as the
/// uncoupled optics sees it: a unit that couples the planes is a drift.
PlaneMatrix InteriorMatrix(const UnitInterior& interior, Plane plane, double s);

/// The transverse matrix with the coupling of the planes, rows and columns x, x', z, z', and its column of dp/p.
struct InteriorTransfer {
    Matrix4 M;
    std::array<double, 4> D{};
};

/// From the entry of the unit to `s` [m] inside it, the exit face not included.
InteriorTransfer CoupledInteriorMatrix(const UnitInterior& interior, double s);

/// The same in the coordinates of the normal modes, whose angles are canonical: inside a solenoid the field is taken
/// to fall at `s` as at a circular end, which a later circular end would take back. Elsewhere the same.
Matrix4 CanonicalInteriorMatrix(const UnitInterior& interior, double s);

/// Through the whole unit, its exit face included.
InteriorTransfer CoupledUnitMatrix(const UnitInterior& interior);

/// The turn of the coordinates by the rotation planes at the unit's entry, before its matrix; the identity without.
Matrix4 EntryRotationMatrix(const UnitInterior& interior);

/// The lattice functions of a plane carried through a matrix of determinant 1 (the dispersion through its third
/// column).
struct PlaneFunctions {
    double Beta = 0, Alpha = 0, D = 0, DD = 0;
};
PlaneFunctions TransportFunctions(const PlaneMatrix& m, const PlaneFunctions& entry);

/// The beta and alpha of the two normal modes, with the coupling of the modes, at a place of a coupled lattice.
struct ModeFunctions {
    double Beta1 = 0, Alpha1 = 0, Beta2 = 0, Alpha2 = 0;
    ModeCoupling Coupling;
};

/// The normal modes carried through a transverse matrix: with M·V = V′·diag(E, F), where V and V′ are of the
/// Teng-Edwards form, each mode's functions go through its own block. None where the modes exchange their names
/// on the way, which the decomposition at the far end tells apart.
std::optional<ModeFunctions> TransportModes(const Matrix4& m, const ModeFunctions& entry);

}  // namespace kesta

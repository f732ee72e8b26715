#include "core/optics/unit_interior.h"

#include <cmath>

#include "core/optics/lattice_matrices.h"
#include "core/optics/unit_matrix.h"

namespace kesta {
namespace {

bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * (1 + std::abs(a) + std::abs(b));
}

bool SamePlane(const PlaneMatrix& a, const PlaneMatrix& b)
{
    return Near(a.R11, b.R11) && Near(a.R12, b.R12) && Near(a.R13, b.R13) && Near(a.R21, b.R21) && Near(a.R22, b.R22) &&
           Near(a.R23, b.R23);
}

/// Whether the model's matrix of the unit is the one that its description gives, with no coupling of the planes.
bool MatchesModel(const UniformUnit& u, const Matrix6& r)
{
    for (int i = 1; i <= 2; ++i) {
        for (int j = 3; j <= 4; ++j) {
            if (r(i, j) != 0 || r(j, i) != 0) return false;
        }
    }
    for (const Plane plane : BothPlanes) {
        const double exitKick = InPlane(plane, u.ExitKickX, u.ExitKickZ);
        const PlaneMatrix full = ThinLensMatrix(exitKick) * InteriorMatrix(u.Interior, plane, u.Interior.Length);
        if (!SamePlane(full, GetPlaneMatrix(r, plane))) return false;
    }
    return true;
}

}  // namespace

std::vector<UnitInterior> UnitInteriors(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    std::vector<UnitInterior> interiors(std::max(lattice.UnitCount, 0));
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const auto u = DescribeUniformUnit(GetUnit(lattice, k), ConditionsAtUnit(model, k));
        if (u && u->Interior.Length > 0 && std::isfinite(u->Interior.Length) && MatchesModel(*u, model.UnitMatrix[k])) {
            interiors[k - 1] = u->Interior;
        }
    }
    return interiors;
}

PlaneMatrix InteriorMatrix(const UnitInterior& interior, Plane plane, double s)
{
    const InteriorPlane& p = InPlane(plane, interior.X, interior.Z);
    return FocusingMatrix(p.Strength, s, p.Source) * ThinLensMatrix(p.EntryKick);
}

PlaneFunctions TransportFunctions(const PlaneMatrix& m, const PlaneFunctions& e)
{
    const double gamma = (1 + e.Alpha * e.Alpha) / e.Beta;
    return {.Beta = m.R11 * m.R11 * e.Beta - 2 * m.R11 * m.R12 * e.Alpha + m.R12 * m.R12 * gamma,
            .Alpha = -m.R11 * m.R21 * e.Beta + (m.R11 * m.R22 + m.R12 * m.R21) * e.Alpha - m.R12 * m.R22 * gamma,
            .D = m.R11 * e.D + m.R12 * e.DD + m.R13,
            .DD = m.R21 * e.D + m.R22 * e.DD + m.R23};
}

}  // namespace kesta

#include "core/optics/orbit_point.h"

#include "base/numbers.h"
#include "core/model/points.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/special_functions.h"

namespace kesta {
namespace {

/// How far into a bend its pole face lies at the transverse position (x, z). A positive edge angle shortens the magnet
/// on the outside of the arc. Of two bending angles the vertical one counts.
double FaceDepth(const Lattice& lattice, int bend, double edgeAngle, double x, double z)
{
    const double vertical = BendAngle(lattice, bend, Plane::Vertical);
    const double outwards = vertical != 0 ? -Sign(vertical) * z : Sign(BendAngle(lattice, bend, Plane::Horizontal)) * x;
    return outwards * SafeTangent(edgeAngle);
}

/// The distance along the beam from the entry of a unit to the pole face that stands there; 0 if there is none.
double ShiftToPoleFace(const Model& model, Study study, int unit, double x, double z)
{
    const Lattice& lattice = model.Lattice;
    const auto isBend = [&](int k) { return k >= 1 && k <= lattice.UnitCount && IsBend(lattice.Kind(k)); };
    const bool wraps = unit == 1 && study == Study::Ring && model.Survey.IsCircularMachine;
    const int before = wraps ? lattice.UnitCount : unit - 1;
    if (!isBend(unit) && isBend(before)) return -FaceDepth(lattice, before, lattice.EdgeAngle2[before], x, z);

    int ahead = unit;
    while (ahead < lattice.UnitCount && !isBend(ahead) && lattice.UnitLength[ahead] == 0) ++ahead;
    return isBend(ahead) ? FaceDepth(lattice, ahead, lattice.EdgeAngle1[ahead], x, z) : 0;
}

}  // namespace

OrbitPoint ComputeOrbitPointInSpace(const Model& model, Study study, int index, int offset)
{
    const int unit = index - offset;
    const LocalFrame frame = FrameAt(GetSurveyPoint(model.Survey, unit));
    const Coordinate x = model.Orbit.OrbitX[index], z = model.Orbit.OrbitZ[index];
    const double shift = ShiftToPoleFace(model, study, unit, x.Position, z.Position);
    const Vector3 direction = x.Angle * frame.Side + frame.Forward + z.Angle * frame.Up;
    return {.Position = frame.Origin + x.Position * frame.Side + z.Position * frame.Up + shift * frame.Forward,
            .Direction = (1 / Norm(direction)) * direction,
            .HorizontalAngle = HorizontalAngleOf(direction),
            .Elevation = ElevationOf(direction)};
}

}  // namespace kesta

/*
 * Derives radius, curvature, sagitta and chord from a unit's length and its bending angle, which
 * `BendAngle` gives as 0 for any kind that is not a bend; thin dipoles get their angle from the
 * multipole strength instead.
 */
#include "core/optics/bend_geometry.h"

#include "core/model/unit_kinds.h"
#include "core/optics/special_functions.h"

namespace kesta {

double BendAngle(const Lattice& lattice, int unit, Plane plane)
{
    return IsBend(lattice.Kind(unit)) ? InPlane(plane, lattice.BendAngleH, lattice.BendAngleV)[unit] : 0;
}

double BendRadius(const Lattice& lattice, int unit, Plane plane)
{
    const double angle = BendAngle(lattice, unit, plane);
    // A radius of 0 stands for a straight unit, so test it before dividing by it.
    return angle == 0 ? 0 : lattice.UnitLength[unit] / angle;
}

double BendCurvature(const Lattice& lattice, int unit, Plane plane)
{
    const double length = lattice.UnitLength[unit];
    return length == 0 ? 0 : BendAngle(lattice, unit, plane) / length;
}

double BendSagitta(const Lattice& lattice, int unit, Plane plane)
{
    // This is ρ·(1 − cos(angle/2)) with ρ = length/angle: 2 m and 0.2 rad give ρ = 10 m and a
    // sagitta of about 0.05 m.
    return lattice.UnitLength[unit] / 2 * OneMinusCosOverArg(BendAngle(lattice, unit, plane) / 2);
}

double ThinDipoleAngle(const Lattice& lattice, int unit, Plane plane)
{
    if (Declared(lattice.Kind(unit)).Bends != PathBend::ThinDipole) return 0;
    // It kicks towards +x or +z: against a positive horizontal angle, and with a positive vertical one.
    const double kick = lattice.MultipoleStrength[unit];
    const int order = lattice.MultipoleOrder[unit];
    // Strength 0.01 at order 1 gives −0.01 rad horizontally and 0 vertically.
    if (plane == Plane::Horizontal) return order == ThinDipoleOrder ? -kick : 0;
    return order == -ThinDipoleOrder ? kick : 0;
}

double BendChordLength(const Lattice& lattice, int unit)
{
    const double vertical = BendAngle(lattice, unit, Plane::Vertical);
    const double angle = vertical != 0 ? vertical : BendAngle(lattice, unit, Plane::Horizontal);
    return lattice.UnitLength[unit] * SinOverArg(angle / 2);
}

}  // namespace kesta

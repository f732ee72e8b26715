/*
 * Takes the Twiss values stored for both ends of a unit and carries them through the pole faces to
 * just inside the body, once for each plane in which the unit bends.
 */
#include "core/optics/bend_faces.h"

#include "core/optics/bend_geometry.h"
#include "core/optics/lattice_matrices.h"

namespace kesta {

UnitEnds AccumulateBendEdgeTerms(const Model& model, int unit, Plane plane)
{
    const Lattice& lattice = model.Lattice;
    UnitEnds ends{PlaneTwissAt(model.Twiss, unit, plane), PlaneTwissAt(model.Twiss, unit + 1, plane)};
    for (const Plane bendingPlane : BothPlanes) {
        const double curvature = std::abs(BendCurvature(lattice, unit, bendingPlane));
        if (curvature == 0) continue;
        const double gapIntegral = 2 * lattice.MagnetGap[unit] * ConditionsAtUnit(model, unit).FringeFieldIntegral;
        const auto face = [&](double angle) { return PoleFace(angle, curvature, gapIntegral, plane == bendingPlane); };
        ends.Entry = Transport(ends.Entry, face(lattice.EdgeAngle1[unit]));
        // The stored values lie beyond the second face, so its inverse leads back into the body.
        ends.Exit = Transport(ends.Exit, Inverse(face(lattice.EdgeAngle2[unit])));
    }
    return ends;
}

}  // namespace kesta

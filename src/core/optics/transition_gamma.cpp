/*
 * Sums the extra path length per unit of momentum deviation over the bends and turns it into the
 * transition gamma. The dispersion comes from the stored Twiss functions, so they must be
 * propagated first.
 */
#include "core/optics/transition_gamma.h"

#include <cmath>

#include "core/model/unit_kinds.h"
#include "core/optics/bend_geometry.h"
#include "core/optics/plane_matrix.h"
#include "core/optics/unit_integrals.h"

namespace kesta {

double MomentumCompactionIntegral(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    double sum = 0;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        const PathBend bends = Declared(lattice.Kind(k)).Bends;
        if (bends == PathBend::ThinDipole) {
            // It lengthens the path by its angle times the dispersion where it stands.
            for (const Plane plane : BothPlanes) {
                const double angle = ThinDipoleAngle(lattice, k, plane);
                if (angle != 0) sum += PlaneSign(plane) * angle * InPlane(plane, model.Twiss.Dx, model.Twiss.Dz)[k];
            }
            continue;
        }
        if (bends != PathBend::ByAngles) continue;
        for (const Plane plane : BothPlanes) {
            if (BendAngle(lattice, k, plane) == 0) continue;
            const UnitBody body = BodyOf(model, k, plane);
            // `Source` already carries the sign of its plane, h or −v, so `PlaneSign` must not be
            // applied again as it is for thin dipoles.
            sum += body.Source * IntegrateDispersion(body);
        }
    }
    return sum;
}

double ComputeTransitionGamma(const Model& model)
{
    const double extraPath = MomentumCompactionIntegral(model);
    if (extraPath == 0) return InfiniteTransitionGamma;
    // A ring of 100 m with 4 m of extra path gives √25 = 5. A negative sum must not reach the
    // root.
    return extraPath < 0 ? ImaginaryTransitionGamma : std::sqrt(model.Lattice.TotalLength() / extraPath);
}

}  // namespace kesta

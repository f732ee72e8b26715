#include "core/optics/transition_gamma.h"

#include <cmath>

#include "core/optics/bend_geometry.h"
#include "core/optics/unit_integrals.h"

namespace kesta {

double MomentumCompactionIntegral(const Model& model)
{
    double sum = 0;
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        if (!IsBend(model.Lattice.Kind(k))) continue;
        for (const Plane plane : BothPlanes) {
            if (BendAngle(model.Lattice, k, plane) == 0) continue;
            const UnitBody body = BodyOf(model, k, plane);
            sum += body.Source * IntegrateDispersion(body);
        }
    }
    return sum;
}

double ComputeTransitionGamma(const Model& model)
{
    const double extraPath = MomentumCompactionIntegral(model);
    if (extraPath == 0) return InfiniteTransitionGamma;
    return extraPath < 0 ? ImaginaryTransitionGamma : std::sqrt(model.Lattice.TotalLength() / extraPath);
}

}  // namespace kesta

/*
 * Measures how the lattice functions of an off-momentum orbit differ from a stored reference,
 * scaled by the momentum deviation. The reference has to be stored first, while the lattice
 * functions to compare against are in memory; those of the off-axis orbit must then replace them
 * before the W-vectors are computed. The results overwrite the orbit arrays.
 */
#include "core/optics/w_vectors.h"

#include <algorithm>
#include <cmath>

#include "core/model/points.h"

namespace kesta {
namespace {

// With alpha 0 in both, beta going from 10 to 10.1 m at a deviation of 0.001 gives b = 0.1/(√101 ·
// 0.001) ≈ 9.95 and a = 0.
Coordinate ChromaticVariables(const TwissPoint& reference, const TwissPoint& offAxis, Plane plane, double delta)
{
    const double beta0 = InPlane(plane, reference.BetaX, reference.BetaZ);
    const double alpha0 = InPlane(plane, reference.AlphaX, reference.AlphaZ);
    const double beta = InPlane(plane, offAxis.BetaX, offAxis.BetaZ);
    const double alpha = InPlane(plane, offAxis.AlphaX, offAxis.AlphaZ);
    const double scale = std::sqrt(beta * beta0) * delta;
    // Covers a deviation of 0 and a beta of 0, which would divide by 0.
    if (scale == 0) return {};
    return {(beta - beta0) / scale, (alpha * beta0 - alpha0 * beta) / scale};
}

}  // namespace

bool ComputeWVectors(Model& model)
{
    const int points = model.Lattice.EndSlot();
    const int current = model.OffAxis.EquilibriumOrbitCurrent;
    const std::vector<TwissPoint>& reference = model.OffAxis.ReferenceTwiss;
    // Checked before anything is written, so a refusal leaves the orbit intact.
    if (current < 1 || reference.empty() || std::ssize(reference) < points) return false;

    const double delta = model.OffAxis.EquilibriumOrbitStore[current].MomentumDeviation;
    for (int k = 1; k <= points; ++k) {
        const TwissPoint& central = reference[k - 1];
        const TwissPoint offAxis = GetTwissPoint(model.Twiss, k);
        model.Orbit.OrbitX[k] = ChromaticVariables(central, offAxis, Plane::Horizontal, delta);
        model.Orbit.OrbitZ[k] = ChromaticVariables(central, offAxis, Plane::Vertical, delta);
    }
    SetResultValid(model, Result::WVectors);
    return true;
}

void StoreReferenceTwiss(Model& model)
{
    // Keeps the count within the slots that the unit arrays have.
    const int count = std::clamp(model.Lattice.EndSlot(), 0, UnitArray<double>::size());
    std::vector<TwissPoint>& reference = model.OffAxis.ReferenceTwiss;
    reference.clear();
    reference.reserve(count);
    for (int k = 1; k <= count; ++k) reference.push_back(GetTwissPoint(model.Twiss, k));
}

}  // namespace kesta

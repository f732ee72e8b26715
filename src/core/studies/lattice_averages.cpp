/*
 * Sums the integrals of β, dispersion and √β unit by unit in both planes and divides them by the
 * path length; extremes are taken separately from the stored arrays.
 */
#include "core/studies/lattice_averages.h"

#include "core/model/range_statistics.h"
#include "core/model/unit_search.h"
#include "core/optics/bend_faces.h"
#include "core/optics/special_functions.h"
#include "core/optics/unit_integrals.h"

namespace kesta {
namespace {

/// √β and its slope −α/√β.
ValueAndSlope RootBeta(const PlaneTwiss& twiss)
{
    // Since β′ = −2α, the slope of √β is β′/(2√β) = −α/√β; β = 4 and α = 1 give 2 and −0.5. β must
    // be above 0.
    const double root = std::sqrt(twiss.Beta);
    return {root, -twiss.Alpha / root};
}

}  // namespace

LatticeAverages ComputeLatticeAverages(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    const Twiss& twiss = model.Twiss;
    const int count = lattice.UnitCount;
    LatticeAverages averages;
    averages.Length = PathLengthBetweenUnits(lattice, 1, count + 1);
    if (count < 1) return averages;

    // Index 0 is horizontal, 1 vertical.
    double beta[2] = {}, dispersion[2] = {}, rootBeta[2] = {};
    for (int k = 1; k <= count; ++k) {
        for (const Plane plane : BothPlanes) {
            const int p = plane == Plane::Horizontal ? 0 : 1;
            const UnitBody body = BodyOf(model, k, plane);
            const UnitEnds ends = AccumulateBendEdgeTerms(model, k, plane);
            beta[p] += IntegrateBeta(body);
            dispersion[p] += IntegrateDispersion(body);
            // Unlike the two integrals above, this one uses only the values and slopes at the
            // unit's ends, taken with the bend edge terms included.
            rootBeta[p] += HermiteIntegral(RootBeta(ends.Entry), RootBeta(ends.Exit), lattice.UnitLength[k]);
        }
    }
    const Extremes betaX = ArrayExtremes(twiss.BetaX, 1, count), betaZ = ArrayExtremes(twiss.BetaZ, 1, count);
    const Extremes dx = ArrayExtremes(twiss.Dx, 1, count), dz = ArrayExtremes(twiss.Dz, 1, count);
    averages.MaximumBetaX = betaX.Maximum;
    averages.MaximumBetaZ = betaZ.Maximum;
    averages.MaximumDx = dx.Maximum;
    averages.MaximumDz = dz.Maximum;
    averages.MinimumDx = dx.Minimum;
    averages.MinimumDz = dz.Minimum;
    // Without length there is nothing to divide by: the extremes are returned and the averages
    // stay 0.
    if (averages.Length == 0) return averages;
    const double length = averages.Length;
    averages.BetaX = beta[0] / length;
    averages.BetaZ = beta[1] / length;
    averages.Dx = dispersion[0] / length;
    averages.Dz = dispersion[1] / length;
    averages.RootBetaX = rootBeta[0] / length;
    averages.RootBetaZ = rootBeta[1] / length;
    return averages;
}

}  // namespace kesta

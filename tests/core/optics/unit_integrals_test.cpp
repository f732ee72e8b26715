/*
 * Compares the closed integrals of lattice functions over a unit's body with numerical ones, and
 * the bodies taken from a model with its unit matrices. A UnitBody holds a length, a focusing
 * strength, a dispersion source and the functions at its start; At carries these to a depth
 * inside, and ExpectIntegral samples them there. The later tests get their bodies from BodyOf,
 * which needs a model with unit matrices and lattice functions in place.
 */
#include "core/optics/unit_integrals.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/bend_faces.h"
#include "core/optics/lattice_matrices.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// Carries the start values over the distance s in one step, so rounding doesn't build up from
// sample to sample. Positive strength focuses.
PlaneTwiss At(const UnitBody& body, double s)
{
    return Transport(body.Start, FocusingMatrix(body.Strength, s, body.Source));
}

/// Checks ∫f(a, b) ds by Simpson's rule, where a and b are the lattice functions of two planes of one body.
void ExpectIntegral(double integral, const UnitBody& a, const UnitBody& b,
                    const std::function<double(const PlaneTwiss&, const PlaneTwiss&)>& f)
{
    // Simpson's rule needs an even number of steps.
    constexpr int Steps = 4000;  // the rule's error is then below 1e-11 for the strongest body here
    const double step = a.Length / Steps;
    double sum = 0, scale = 0;
    for (int i = 0; i <= Steps; ++i) {
        // The weights run 1, 4, 2, 4, …, 4, 1: the ends count once, odd points four times and even
        // ones twice.
        const int weight = i == 0 || i == Steps ? 1 : 2 + 2 * (i % 2);
        const double term = weight * step / 3 * f(At(a, i * step), At(b, i * step));
        sum += term;
        // The sum of magnitudes sets the tolerance, which stays meaningful when positive and
        // negative parts of the integrand nearly cancel.
        scale += std::abs(term);
    }
    EXPECT_NEAR(integral, sum, 1e-10 * scale);
}

TEST(UnitIntegrals, EqualQuadratureForAnyStrength)
{
    // ±0.249 and ±0.251 lie on either side of the change from series to circular and hyperbolic functions.
    for (const double k : {0.0, 1e-12, -1e-12, 1e-5, 0.249, 0.251, -0.249, -0.251, 6.0, -3.0}) {
        for (const double source : {0.0, -0.3}) {
            SCOPED_TRACE(testing::Message{} << "K " << k << ", source " << source);
            const UnitBody x{2, k, source, {.Beta = 9, .Alpha = 1.3, .D = 1.1, .DD = -0.2}};
            // The strengths of both planes add up to 0.09 = 0.3², the weak focusing of a bend with
            // the source −0.3. Without a source or starting dispersion, z serves only for its β
            // and γ.
            const UnitBody z{2, 0.09 - k, 0, {.Beta = 4, .Alpha = -0.6}};
            ExpectIntegral(IntegrateBeta(x), x, x, [](auto& t, auto&) { return t.Beta; });
            ExpectIntegral(IntegrateDispersion(x), x, x, [](auto& t, auto&) { return t.D; });
            ExpectIntegral(IntegrateKPWTerm(x), x, x, [](auto& t, auto&) { return t.Alpha * t.DD; });
            ExpectIntegral(IntegrateDispersionInvariant(x), x, x, [](auto& t, auto&) {
                // This equals γD² + 2αDD' + βD'², because γ = (1 + α²)/β.
                return (Square(t.D) + Square(t.Alpha * t.D + t.Beta * t.DD)) / t.Beta;
            });
            const auto betaD = [](auto& a, auto& b) { return a.Beta * b.D; };
            const auto gammaD = [](auto& a, auto& b) { return a.Gamma() * b.D; };
            ExpectIntegral(IntegrateBetaDispersion(x), x, x, betaD);
            ExpectIntegral(IntegrateGammaDispersion(x), x, x, gammaD);
            // The order of the arguments matters: β and γ come from the first body and the
            // dispersion from the second.
            ExpectIntegral(IntegrateAcrossPlanes(z, x).BetaDispersion, z, x, betaD);
            ExpectIntegral(IntegrateAcrossPlanes(z, x).GammaDispersion, z, x, gammaD);
        }
    }
}

/// Units of every sort of body, with unequal faces on the bends, as a line with dispersion in both planes.
Model MixedLine(FringeFieldModel fringe)
{
    std::vector<Unit> units{test::Quadrupole("Q", 0.5, 0.8), test::Drift("D", 1),
                            test::SectorBend("STRAIGHT", 1, 0, -0.4)};
    for (const double angle : {0.5, -0.5}) {
        // The curvature is ±0.5 / 2 = ±0.25, whose square is the gradient 0.0625.
        Unit bend = test::SectorBend(BlankUnitName, 2, angle, 0.0625);  // K = h² − k = 0 exactly
        bend.EdgeAngle1 = 0.3;
        bend.EdgeAngle2 = -0.1;
        bend.MagnetGap = 0.05;
        units.push_back(bend);
        // The swap turns the same bend into a vertical one. Its gradient then adds to the weak
        // focusing, 0.0625 + 0.0625 = 0.125 vertically, and defocuses horizontally.
        std::swap(bend.BendAngleH, bend.BendAngleV);
        units.push_back(bend);
    }
    Model model = test::ModelOf(units);
    model.Options.FringeFieldModel = fringe;
    model.Start.TwissStartValues = {8, 0.5, 5, -1, 0.7, 0.1, -0.4, 0.05};
    test::ComputeLineOptics(model);
    return model;
}

void ExpectSame(const PlaneTwiss& a, const PlaneTwiss& b)
{
    EXPECT_NEAR(a.Beta, b.Beta, 1e-10);
    EXPECT_NEAR(a.Alpha, b.Alpha, 1e-10);
    EXPECT_NEAR(a.D, b.D, 1e-10);
    EXPECT_NEAR(a.DD, b.DD, 1e-10);
}

TEST(UnitIntegrals, BodiesLeadFromFaceToFaceAsTheUnitMatricesDo)
{
    for (const auto fringe : {FringeFieldModel::Quadrupole, FringeFieldModel::Dipole}) {
        const Model model = MixedLine(fringe);
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            for (const Plane plane : BothPlanes) {
                SCOPED_TRACE(k);
                const UnitEnds inside = AccumulateBendEdgeTerms(model, k, plane);
                UnitBody body = BodyOf(model, k, plane);
                // For the dipole model the body starts from the accumulated entry values, so there
                // the comparison at the exit is the one that tests something.
                if (fringe == FringeFieldModel::Dipole) body.Start = inside.Entry;
                ExpectSame(body.Start, inside.Entry);
                ExpectSame(At(body, body.Length), inside.Exit);
            }
        }
    }
}

TEST(UnitIntegrals, AWeakQuadrupoleFollowsTheSpaceChargeInItsMatrix)
{
    Model model = test::ModelOf({test::Quadrupole("Q", 2, 1e-12)});
    // The matrix now holds a defocusing that the unit's own gradient of 1e-12 doesn't show, so
    // BodyOf has to find the strength in the matrix.
    model.UnitMatrix[1] = BuildQuadrupoleMatrix(2, 1e-12, {.SpaceChargeKx = 0.01});
    const PlaneTwiss start{.Beta = 10, .Alpha = 1};
    SetPlaneTwiss(model.Twiss, 1, Plane::Horizontal, start);
    // Strength counts focusing as positive, while the gradient and the space charge term both
    // defocus horizontally: hence −(0.01 + 1e-12).
    const UnitBody expected{2, -0.01 - 1e-12, 0, start};
    ExpectIntegral(IntegrateBeta(BodyOf(model, 1, Plane::Horizontal)), expected, expected,
                   [](auto& t, auto&) { return t.Beta; });
}

}  // namespace
}  // namespace kesta

#include "core/tracking/separatrices.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/optics/chromaticity.h"
#include "core/tracking/condensed_lattice.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Sextupole = 5;  // SF of the first cell, 0.2 m long
constexpr double K2 = -1.5;   // [1/m³]

/// The example ring with one sextupole, whose kick at its middle is thin, and QF scaled to put Qx at `tune`.
Model OneSextupoleFodo(double tune)
{
    Model model = test::LoadExample("fodo");
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Lattice.SextupoleStrength[k] = 0;
    model.Lattice.SextupoleStrength[Sextupole] = K2;
    const Lattice nominal = model.Lattice;
    auto tuneAt = [&](double scale) {
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            if (model.Lattice.UnitName[k] == nominal.UnitName[1]) {
                model.Lattice.QuadGradient[k] = nominal.QuadGradient[k] * scale;
            }
        }
        test::ComputeRingOptics(model);
        return model.Twiss.TuneX;
    };
    double a = 1, b = 1.01, fa = tuneAt(a) - tune, fb = tuneAt(b) - tune;
    for (int i = 0; i < 30 && std::abs(fb) > 1e-12; ++i) {
        const double c = b - fb * (b - a) / (fb - fa);
        a = b, fa = fb, b = c, fb = tuneAt(c) - tune;
    }
    ComputeChromaticity(model, Study::Ring);
    return model;
}

/// The sextupole's strength S = ½·k₂·L·β^{3/2} [m^−½], with β at its middle, where the kernel kicks.
double Strength(const Model& model)
{
    const Twiss& t = model.Twiss;
    const double half = model.Lattice.UnitLength[Sextupole] / 2, beta = t.BetaX[Sextupole], alpha = t.AlphaX[Sextupole];
    const double middle = beta - 2 * alpha * half + (1 + alpha * alpha) / beta * half * half;
    return 0.5 * K2 * 2 * half * std::pow(middle, 1.5);
}

/// The area [m·rad] of the triangle of the unstable fixed points of a third-integer resonance, δQ from 1/3 away.
double TriangleArea(double deltaQ, double s)
{
    return 48 * std::sqrt(3.0) * Pi * Pi * deltaQ * deltaQ / (s * s);
}

using Point = std::array<double, 2>;

Point Turns(const PhaseSpaceMap::Entry& map, Point at, int turns, double dpp)
{
    Particle p{.X = at[0], .Xp = at[1], .Delta = dpp};
    for (int t = 0; t < turns; ++t) PhaseSpaceMap::Turn(map, p);
    return {p.X, p.Xp};
}

/// A fixed point of `turns` turns by Newton's method with a Jacobian of central differences.
std::optional<Point> FixedPoint(const PhaseSpaceMap::Entry& map, Point at, int turns, double dpp)
{
    for (int i = 0; i < 50; ++i) {
        const Point f = Turns(map, at, turns, dpp);
        const double gx = f[0] - at[0], gy = f[1] - at[1];
        if (std::hypot(gx, gy * 10) < 1e-15) return at;
        double j[2][2] = {};
        for (int c = 0; c < 2; ++c) {
            const double h = c == 0 ? 1e-7 : 1e-8;
            Point plus = at, minus = at;
            plus[c] += h, minus[c] -= h;
            const Point fp = Turns(map, plus, turns, dpp), fm = Turns(map, minus, turns, dpp);
            j[0][c] = (fp[0] - fm[0]) / (2 * h) - (c == 0);
            j[1][c] = (fp[1] - fm[1]) / (2 * h) - (c == 1);
        }
        const double det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
        if (!(std::abs(det) > 0)) return std::nullopt;
        at[0] -= (j[1][1] * gx - j[0][1] * gy) / det;
        at[1] -= (-j[1][0] * gx + j[0][0] * gy) / det;
        if (!std::isfinite(at[0]) || std::abs(at[0]) > 0.2) return std::nullopt;
    }
    return std::nullopt;
}

/// The tune of the map linearised about its closed orbit.
double MapTune(const PhaseSpaceMap::Entry& map, double dpp, double whole)
{
    const Point orbit = *FixedPoint(map, {0, 0}, 1, dpp);
    constexpr double H = 1e-8;
    const Point xp = Turns(map, {orbit[0] + H, orbit[1]}, 1, dpp), xm = Turns(map, {orbit[0] - H, orbit[1]}, 1, dpp);
    const Point yp = Turns(map, {orbit[0], orbit[1] + H}, 1, dpp), ym = Turns(map, {orbit[0], orbit[1] - H}, 1, dpp);
    const double trace = (xp[0] - xm[0]) / (2 * H) + (yp[1] - ym[1]) / (2 * H);
    return whole + std::acos(trace / 2) / (2 * Pi);
}

/// The unstable fixed points of three turns, found from starts about the origin at the distance theory gives.
TEST(Separatrices, UnstableFixedPointsSpanTheClosedFormTriangle)
{
    for (const double deltaQ : {-0.002, -0.001, 0.001, 0.002}) {
        Model model = OneSextupoleFodo(13.0 / 3 + deltaQ);
        ASSERT_TRUE(BuildCondensedLattice(model, 1));
        PhaseSpaceMap map{model, Study::Ring, 1, false};
        ASSERT_EQ(map.SelectMomentum(0, {}), MapBuild::Built);
        const PhaseSpaceMap::Entry& entry = *map.Find(0);
        const double dq = MapTune(entry, 0, 4) - 13.0 / 3;
        const double s = Strength(model);
        const double beta = model.Twiss.BetaX[1], alpha = model.Twiss.AlphaX[1];
        const double radius = 8 * Pi * std::abs(dq / s);  // in normalised coordinates
        std::vector<Point> found;
        for (int k = 0; k < 24; ++k) {
            const double phi = 2 * Pi * k / 24, xn = radius * std::cos(phi), xpn = radius * std::sin(phi);
            const Point start{xn * std::sqrt(beta), (xpn - alpha * xn) / std::sqrt(beta)};
            const auto point = FixedPoint(entry, start, 3, 0);
            if (!point || std::hypot((*point)[0] / std::sqrt(beta), 0.0) + std::abs((*point)[1]) < 1e-6) continue;
            const bool known = std::any_of(found.begin(), found.end(), [&](const Point& q) {
                return std::abs(q[0] - (*point)[0]) < 1e-6 && std::abs(q[1] - (*point)[1]) < 1e-7;
            });
            if (!known) found.push_back(*point);
        }
        ASSERT_EQ(found.size(), 3u) << deltaQ;
        const double area = 0.5 * std::abs((found[1][0] - found[0][0]) * (found[2][1] - found[0][1]) -
                                           (found[2][0] - found[0][0]) * (found[1][1] - found[0][1]));
        EXPECT_NEAR(area / TriangleArea(dq, s), 1, 0.05) << deltaQ;
    }
}

/// The emittance that the separatrix run gives the waiting beam is that of the triangle of its momentum's map, less
/// the rounding of the corners that a tracked particle inside cannot reach.
TEST(Separatrices, EmittanceOfTheWaitingBeamIsThatOfItsTriangle)
{
    Model model = OneSextupoleFodo(4.33);
    ASSERT_TRUE(BuildCondensedLattice(model, 1));
    PhaseSpaceMap map{model, Study::Ring, 1, false};
    const SeparatrixResult result = ComputeSeparatrices(model, map, {.HalfAperture = 0.09}, {});
    ASSERT_EQ(result.Outcome, SeparatrixOutcome::Done) << static_cast<int>(result.Outcome);
    EXPECT_EQ(result.Count1 % 3, 0);
    EXPECT_EQ(model.Separatrices.SeparatrixPoints1[1], model.Separatrices.SeparatrixPoints1[3]);
    const double dq = MapTune(*map.Find(result.OffResonanceDeviation), result.OffResonanceDeviation, 4) - 13.0 / 3;
    const double expected = TriangleArea(dq, Strength(model)) * 1e6 / Pi;
    EXPECT_GE(result.Emittance / expected, 0.6);
    EXPECT_LE(result.Emittance / expected, 1.0);
    // The walls of the map position are its own again.
    EXPECT_EQ(model.Lattice.ChamberWallsH[1].High, 0.07);
}

}  // namespace
}  // namespace kesta

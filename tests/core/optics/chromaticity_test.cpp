#include "core/optics/chromaticity.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "core/optics/matrix_algebra.h"
#include "core/optics/transition_gamma.h"
#include "core/particle/tracking_unit.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/reference.h"

namespace kesta {
namespace {

using Units = std::vector<Unit>;
using enum ChromaticityFormula;

struct Results {
    double TuneX, TuneZ, ChromaticityX, ChromaticityZ, TransitionGamma;
};

Results ResultsOf(Model& model, Study study, ChromaticityFormula formula)
{
    model.Options.ChromaticityFormula = formula;
    ComputeChromaticity(model, study);
    const Twiss& t = model.Twiss;
    return {t.TuneX, t.TuneZ, t.ChromaticityX, t.ChromaticityZ, ComputeTransitionGamma(model)};
}

Results AsRing(const Units& units, ChromaticityFormula formula = Kpw)
{
    Model model = test::ModelOf(units);
    test::ComputeRingOptics(model);
    return ResultsOf(model, Study::Ring, formula);
}

Results AsLine(const Units& units, const TwissPoint& start, ChromaticityFormula formula = Kpw)
{
    Model model = test::ModelOf(units);
    model.Start.TwissStartValues = start;
    test::ComputeLineOptics(model);
    return ResultsOf(model, Study::Line, formula);
}

void ExpectSame(const Results& a, const Results& b)
{
    constexpr double Tolerance = 1e-8;
    EXPECT_NEAR(a.TuneX, b.TuneX, Tolerance);
    EXPECT_NEAR(a.TuneZ, b.TuneZ, Tolerance);
    EXPECT_NEAR(a.ChromaticityX, b.ChromaticityX, Tolerance);
    EXPECT_NEAR(a.ChromaticityZ, b.ChromaticityZ, Tolerance);
    EXPECT_NEAR(a.TransitionGamma, b.TransitionGamma, Tolerance);
}

Unit ThinMultipole(int order, double strength)
{
    return {.UnitType = UnitKind::Multipole, .MultipoleStrength = strength, .MultipoleOrder = order};
}

Unit Sextupole(double length, double strength)
{
    return {.UnitType = UnitKind::Sextupole, .UnitLength = length, .SextupoleStrength = strength};
}

Unit Bend(double length, double angle, double gradient, double sextupole, double edge1, double edge2)
{
    Unit bend = test::SectorBend(BlankUnitName, length, angle, gradient);
    bend.SextupoleStrength = sextupole;
    bend.EdgeAngle1 = edge1;
    bend.EdgeAngle2 = edge2;
    return bend;
}

/// A closed ring in which every term of the formulas counts: combined functions, unequal faces and a reverse bend.
Units BusyRing()
{
    const Unit drift = test::Drift("D", 0.8);
    return test::Repeat(
        {test::Quadrupole("QF", 0.4, -0.9), drift, Sextupole(0.3, 0.4),
         Bend(2, TwoPi / 8 + 0.1, 0.17, -0.05, 0.25, 0.1), drift, ThinMultipole(3, -0.2), test::ThinLens("T", 0.04),
         Bend(0.7, -0.1, -0.1, 0, 0.15, -0.2), ThinMultipole(2, -0.03), drift},
        8);
}

Units Changed(Units units, void (*change)(Unit&))
{
    std::ranges::for_each(units, change);
    return units;
}

void Mirror(Unit& unit)
{
    unit.BendAngleH *= -1;
    unit.BendAngleV *= -1;
    unit.SextupoleStrength *= -1;
    if (std::abs(unit.MultipoleOrder) == 3) unit.MultipoleStrength *= -1;
}

/// A quarter turn about the axis. It makes a normal sextupole of strength m a skew one of strength −m, which sits at
/// vertical dispersion where the other sat at horizontal. No thick unit has a skew sextupole field, so the lattices
/// that swap their planes carry no thick sextupoles.
void SwapPlanes(Unit& unit)
{
    unit.BendAngleV = -std::exchange(unit.BendAngleH, 0);
    for (double* strength :
         {&unit.QuadGradient, &unit.ThinQuadStrength, &unit.SextupoleStrength, &unit.MultipoleStrength}) {
        *strength *= -1;
    }
    if (unit.MultipoleOrder == 3) unit.MultipoleOrder = -3;
}

void WithoutThickSextupoles(Unit& unit)
{
    unit.SextupoleStrength = 0;
}

Results WithPlanesSwapped(const Results& r)
{
    return {r.TuneZ, r.TuneX, r.ChromaticityZ, r.ChromaticityX, r.TransitionGamma};
}

void TripleLengths(Unit& unit)
{
    unit.UnitLength *= 3;
    unit.ThinQuadStrength /= 3;
    unit.QuadGradient /= 9;
    unit.SextupoleStrength /= 27;
    unit.MultipoleStrength /= unit.MultipoleOrder == 3 ? 9 : 3;
}

Units Sliced(const Units& units, int slices)
{
    Units result;
    for (const Unit& unit : units) {
        const int count = unit.UnitLength > 0 ? slices : 1;
        for (int i = 1; i <= count; ++i) {
            Unit& slice = result.emplace_back(unit);
            slice.UnitName = BlankUnitName;
            slice.UnitLength /= count;
            slice.BendAngleH /= count;
            if (i > 1) slice.EdgeAngle1 = 0;
            if (i < count) slice.EdgeAngle2 = 0;
        }
    }
    return result;
}

TEST(RingChromaticity, AgreesWithTheReferenceOpticsAsDoesTransitionGamma)
{
    for (const test::Reference& reference : test::AllReferences()) {
        if (!reference.IsRing()) continue;
        SCOPED_TRACE(reference.Name);
        Model model = test::SolvedModel(reference);
        const Results results = ResultsOf(model, Study::Ring, Kpw);
        EXPECT_NEAR(results.ChromaticityX, reference.Summary.at("chrom_x"), 1e-5);
        EXPECT_NEAR(results.ChromaticityZ, reference.Summary.at("chrom_z"), 1e-5);
        EXPECT_NEAR(results.TransitionGamma / reference.Summary.at("gamma_tr"), 1, 1e-7);
    }
}

TEST(RingChromaticity, OfAThinFodoCellIsItsClosedFormInRadians)
{
    constexpr double Length = 4, Strength = 0.3;
    const Unit drift = test::Drift("D", Length);
    const double halfPhase = std::asin(Length * Strength / 2);
    const double slope = -2 * std::tan(halfPhase);
    for (const auto formula : {ThinLens, Kpw}) {
        ExpectSame(AsRing({test::ThinLens("F", -Strength), drift, ThinMultipole(2, Strength), drift}, formula),
                   {2 * halfPhase, 2 * halfPhase, slope, slope, InfiniteTransitionGamma});
    }
}

/// A ring of constant field index n, whose orbits are circles: Qx² = 1 − n and Qz² = n. The field falls linearly, so
/// on the circle of an off-momentum particle the index is higher by n·(1 + n)/(1 − n) per dp/p.
struct WeakFocusing {
    static constexpr double Radius = 5, Index = 0.36;
    const double Qx = std::sqrt(1 - Index), Qz = std::sqrt(Index);
    const double IndexSlope = Index * (1 + Index) / (1 - Index);
    const Results Expected{Qx, Qz, -IndexSlope / (2 * Qx), IndexSlope / (2 * Qz), Qx};
    const TwissPoint Matched{.BetaX = Radius / Qx, .BetaZ = Radius / Qz, .Dx = Radius / (1 - Index)};

    static Units Turns(int turns, int bendsPerTurn)
    {
        const double angle = TwoPi / bendsPerTurn;
        return test::Repeat({test::SectorBend("B", Radius * angle, angle, Index / Square(Radius))},
                            turns * bendsPerTurn);
    }
};

TEST(RingChromaticity, OfAWeakFocusingRingIsItsClosedForm)
{
    ExpectSame(AsRing(WeakFocusing::Turns(1, 4)), WeakFocusing{}.Expected);
}

TEST(RingChromaticity, DoesNotDependOnHowTheRingIsWrittenDown)
{
    const Units ring = BusyRing();
    Units shifted = ring;
    std::ranges::rotate(shifted, shifted.begin() + 4);
    for (const auto formula : {ThinLens, Kpw}) {
        const Results expected = AsRing(ring, formula);
        ExpectSame(AsRing(shifted, formula), expected);
        ExpectSame(AsRing(Sliced(ring, 3), formula), expected);
        ExpectSame(AsRing(Changed(ring, Mirror), formula), expected);
        ExpectSame(AsRing(Changed(ring, TripleLengths), formula), expected);
    }
}

TEST(RingChromaticity, SwapsWithThePlanes)
{
    // One cell, so that neither survey closes and both results are in radians.
    Units cell = Changed(BusyRing(), WithoutThickSextupoles);
    cell.resize(cell.size() / 8);
    for (const auto formula : {ThinLens, Kpw}) {
        const Results expected = WithPlanesSwapped(AsRing(cell, formula));
        const Units upright = Changed(cell, SwapPlanes);
        ExpectSame(AsRing(upright, formula), expected);
        ExpectSame(AsRing(Changed(upright, Mirror), formula), expected);
    }
}

/// A cell with horizontal and vertical bends, so that both dispersions are non-zero at its two sextupoles: thin
/// ones of integrated strength `strength` each, or thick ones of that strength per metre.
Units CellWithBothDispersions(double strength, bool thick)
{
    const auto sextupole = [&](double sign) {
        return thick ? Sextupole(0.3, sign * strength) : ThinMultipole(3, sign * strength);
    };
    Unit upwards = test::SectorBend("V", 2, 0);
    upwards.BendAngleV = 0.2;
    const Unit drift = test::Drift("D", 0.5);
    return {test::Quadrupole("QF", 0.4, -0.9),
            drift,
            sextupole(1),
            test::SectorBend("B", 2, 0.25),
            drift,
            test::Quadrupole("QD", 0.4, 0.9),
            drift,
            sextupole(-1.5),
            upwards,
            drift};
}

TEST(RingChromaticity, OfSextupolesIsTheTuneShiftOfTheirGradientOnTheOffMomentumOrbit)
{
    // Off momentum the closed orbit runs at Dx·dp/p, where a sextupole has the gradient of a thin lens m·Dx·dp/p;
    // at Dz·dp/p it has a skew gradient, which shifts no tune at first order. The thick sextupole stands as thin
    // lenses at the middles of its slices, where its body, a drift, carries Dx on linearly.
    constexpr double Strength = 0.4, Dpp = 1e-6;
    constexpr int Slices = 40;
    for (const bool thick : {false, true}) {
        SCOPED_TRACE(thick ? "thick" : "thin");
        Model model = test::ModelOf(CellWithBothDispersions(Strength, thick));
        test::ComputeRingOptics(model);
        Units shifted;
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            const double m = thick ? model.Lattice.SextupoleStrength[k] : model.Lattice.MultipoleStrength[k];
            const bool isSextupole = model.Lattice.Kind(k) == (thick ? UnitKind::Sextupole : UnitKind::Multipole);
            if (!isSextupole) {
                shifted.push_back(CellWithBothDispersions(Strength, thick)[k - 1]);
                continue;
            }
            ASSERT_GT(std::abs(model.Twiss.Dz[k]), 0.05);  // what the sextupole must leave aside
            if (!thick) {
                shifted.push_back(test::ThinLens("S", m * model.Twiss.Dx[k] * Dpp));
                continue;
            }
            const double length = model.Lattice.UnitLength[k], slice = length / Slices;
            for (int i = 0; i < Slices; ++i) {
                const double dx = model.Twiss.Dx[k] + model.Twiss.DDx[k] * (i + 0.5) * slice;
                shifted.insert(shifted.end(), {test::Drift("", slice / 2), test::ThinLens("S", m * slice * dx * Dpp),
                                               test::Drift("", slice / 2)});
            }
        }
        const Results off = AsRing(shifted);
        for (const auto formula : {ThinLens, Kpw}) {
            const Results on = AsRing(CellWithBothDispersions(Strength, thick), formula);
            const Results without = AsRing(CellWithBothDispersions(0, thick), formula);
            // The lenses make a finite step of dp/p; the slices take a midpoint rule.
            EXPECT_NEAR(on.ChromaticityX - without.ChromaticityX, (off.TuneX - without.TuneX) / Dpp, 1e-4);
            EXPECT_NEAR(on.ChromaticityZ - without.ChromaticityZ, (off.TuneZ - without.TuneZ) / Dpp, 1e-4);
        }
    }
}

/// Sixteen cells that bend vertically alone, so that Dx is zero and Dz large, with two thin skew sextupoles of
/// strength `skew` behind bends.
Units VerticallyBendingRing(double skew)
{
    Unit bend = test::SectorBend("V", 2, 0);
    bend.BendAngleV = TwoPi / 32;
    const Unit drift = test::Drift("D", 0.5);
    Units ring = test::Repeat(
        {test::Quadrupole("QF", 0.4, -0.9), drift, bend, drift, test::Quadrupole("QD", 0.4, 0.9), drift, bend, drift},
        16);
    for (const int behindBend : {67, 3}) ring.insert(ring.begin() + behindBend, ThinMultipole(-3, skew));
    return ring;
}

/// dQ/(dp/p) of the tracking kernel, whose multipoles give their full kicks but whose other units have the matrices
/// of the design momentum: the tunes of small oscillations about the closed orbits at dp/p = ±δ, from its one-turn
/// map linearised by central differences.
std::array<double, 2> TrackedSextupoleChromaticities(const Model& model)
{
    using Vector = std::array<double, 4>;
    const TrackingLattice lattice = ResolveTrackingLattice(model, {});
    const auto turn = [&](const Vector& v, double dpp) {
        Particle p{.X = v[0], .Xp = v[1], .Z = v[2], .Zp = v[3], .Delta = dpp};
        for (const TrackingUnit& unit : lattice.Units) TrackUnit(unit, p);
        return Vector{p.X, p.Xp, p.Z, p.Zp};
    };
    const auto linearised = [&](const Vector& at, double dpp) {
        constexpr double Step = 1e-7;  // [m], [rad]
        Matrix4 m;
        for (int j = 0; j < 4; ++j) {
            Vector plus = at, minus = at;
            plus[j] += Step;
            minus[j] -= Step;
            const Vector a = turn(plus, dpp), b = turn(minus, dpp);
            for (int i = 0; i < 4; ++i) m(i + 1, j + 1) = (a[i] - b[i]) / (2 * Step);
        }
        return m;
    };
    const auto phases = [&](double dpp) {
        Vector orbit{};
        for (int step = 0; step < 4; ++step) {  // Newton's steps to the fixed point of the turn
            const Vector image = turn(orbit, dpp);
            const Matrix4 inverse = *InvertMatrix(linearised(orbit, dpp) - Matrix4::Identity());
            Vector next = orbit;
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) next[i] -= inverse(i + 1, j + 1) * (image[j] - orbit[j]);
            }
            orbit = next;
        }
        const Matrix4 m = linearised(orbit, dpp);
        const auto phase = [&](int at) {
            const double cosMu = (m(at, at) + m(at + 1, at + 1)) / 2;
            return std::atan2(std::copysign(std::sqrt(1 - cosMu * cosMu), m(at, at + 1)), cosMu);
        };
        return std::array{phase(1), phase(3)};
    };
    // The lenses that stand for the sextupoles change the phases by their strength cubed as well, which a central
    // difference over ±1e-4 takes for a slope larger by 2e-5 of it; Richardson's step over half the interval takes
    // that out and leaves rounding.
    const auto slopes = [&](double dpp) {
        const auto above = phases(dpp), below = phases(-dpp);
        return std::array{std::remainder(above[0] - below[0], TwoPi) / (2 * dpp * TwoPi),
                          std::remainder(above[1] - below[1], TwoPi) / (2 * dpp * TwoPi)};
    };
    constexpr double Dpp = 1e-4;
    const auto wide = slopes(Dpp), narrow = slopes(Dpp / 2);
    return {(4 * narrow[0] - wide[0]) / 3, (4 * narrow[1] - wide[1]) / 3};
}

TEST(RingChromaticity, OfSkewSextupolesAtVerticalDispersionIsTheTrackedTuneShift)
{
    // About an orbit at Dz·dp/p a skew sextupole is a normal lens; with Dx zero it couples nothing.
    for (const double skew : {5.0, -5.0}) {
        SCOPED_TRACE(skew);
        Model model = test::ModelOf(VerticallyBendingRing(skew));
        test::ComputeRingOptics(model);
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            ASSERT_EQ(model.Twiss.Dx[k], 0);
            if (model.Lattice.MultipoleOrder[k] == -3) {
                ASSERT_GT(std::abs(model.Twiss.Dz[k]), 1);
            }
        }
        const std::array<double, 2> tracked = TrackedSextupoleChromaticities(model);
        ASSERT_GT(std::abs(tracked[0]), 1);
        for (const auto formula : {ThinLens, Kpw}) {
            const Results on = ResultsOf(model, Study::Ring, formula);
            const Results without = AsRing(VerticallyBendingRing(0), formula);
            // The central differences over 1e-7 of the turn, which the products of the two sextupoles' kicks make
            // cubic, and rounding leave a few 1e-9.
            EXPECT_NEAR(on.ChromaticityX - without.ChromaticityX, tracked[0], 2e-8);
            EXPECT_NEAR(on.ChromaticityZ - without.ChromaticityZ, tracked[1], 2e-8);
        }
    }
}

TEST(RingChromaticity, TheTwoFormulasAgreeWithoutGradientsOrEdgesInTheBends)
{
    // They differ there by ∫(h²·β − h³·β·D − 2·h·α·D') ds + [−h·β·D'], which D'' + h²·D = h makes vanish.
    const Units ring = test::Repeat({test::Quadrupole("QF", 0.4, -0.8), test::SectorBend("B", 3, TwoPi / 12),
                                     test::Quadrupole("QD", 0.4, 0.8), test::SectorBend("B", 3, TwoPi / 12)},
                                    6);
    ExpectSame(AsRing(ring, ThinLens), AsRing(ring, Kpw));
}

TEST(LineChromaticity, OfThinLensesIsTheSlopeOfThePhaseOnTheOffMomentumOrbit)
{
    const TwissPoint start{.BetaX = 6, .AlphaX = -1, .BetaZ = 9, .AlphaZ = 0.5, .Dx = 1.5};
    const Unit drift = test::Drift("D", 3);
    const auto line = [&](double dpp, const Unit& sextupole) {
        return Units{sextupole, drift, test::ThinLens("F", -0.25 / (1 + dpp)), drift, ThinMultipole(2, 0.3 / (1 + dpp)),
                     drift};
    };
    constexpr double Dpp = 1e-6, Strength = 0.1;
    const Results off = AsLine(line(Dpp, test::ThinLens("S", Strength * start.Dx * Dpp)), start);
    for (const auto formula : {ThinLens, Kpw}) {
        const Results on = AsLine(line(0, ThinMultipole(3, Strength)), start, formula);
        // The calculation takes a finite step of dp/p = 0.001.
        EXPECT_NEAR(on.ChromaticityX, (off.TuneX - on.TuneX) / Dpp, 5e-3);
        EXPECT_NEAR(on.ChromaticityZ, (off.TuneZ - on.TuneZ) / Dpp, 5e-3);
    }
}

TEST(LineChromaticity, EachLumpedLensAddsTheExactChangeOfThePhaseAlsoBeyondAQuarterTurn)
{
    // A converging beam, whose phase advances by 166° in the drift after the thin sextupole. At dp/p = 0.001 the
    // sextupole is a lens of βx·Δk = 0.1, 3, 6 and 20: from 6 on it turns the horizontal phase back by more than a
    // quarter turn, and focuses the vertical phase on.
    const TwissPoint start{.BetaX = 10, .AlphaX = 5, .BetaZ = 10, .AlphaZ = 5, .Dx = 1};
    const Unit drift = test::Drift("D", 10);
    constexpr double Dpp = 0.001;
    const Results bare = AsLine({test::ThinLens("S", 0), drift}, start);
    for (const double strength : {10.0, 300.0, 600.0, 2000.0}) {
        SCOPED_TRACE(strength);
        const Results lens = AsLine({test::ThinLens("S", strength * start.Dx * Dpp), drift}, start);
        for (const auto formula : {ThinLens, Kpw}) {
            const Results line = AsLine({ThinMultipole(3, strength), drift}, start, formula);
            EXPECT_NEAR(line.ChromaticityX, (lens.TuneX - bare.TuneX) / Dpp, 1e-7);
            EXPECT_NEAR(line.ChromaticityZ, (lens.TuneZ - bare.TuneZ) / Dpp, 1e-7);
        }
    }
}

TEST(LineChromaticity, OfAMatchedBeamOverWholeOscillationsIsThatOfTheRing)
{
    // Five turns are four horizontal and three vertical oscillations, over which the mismatch cancels.
    const WeakFocusing ring;
    const Results line = AsLine(WeakFocusing::Turns(5, 20), ring.Matched);
    EXPECT_NEAR(line.ChromaticityX / (5 * TwoPi), ring.Expected.ChromaticityX, 1e-6);
    EXPECT_NEAR(line.ChromaticityZ / (5 * TwoPi), ring.Expected.ChromaticityZ, 1e-6);
}

TEST(LineChromaticity, SurvivesMirroringScalingAndSwappingThePlanes)
{
    const Units line = BusyRing();
    const TwissPoint start{.BetaX = 6, .AlphaX = -1, .BetaZ = 4, .AlphaZ = 0.5};
    for (const auto formula : {ThinLens, Kpw}) {
        const Results expected = AsLine(line, start, formula);
        ExpectSame(AsLine(Changed(line, Mirror), start, formula), expected);
        ExpectSame(AsLine(Changed(line, TripleLengths), {18, -1, 12, 0.5}, formula), expected);
        const Units plain = Changed(line, WithoutThickSextupoles);
        ExpectSame(AsLine(Changed(plain, SwapPlanes), {4, 0.5, 6, -1}, formula),
                   WithPlanesSwapped(AsLine(plain, start, formula)));
    }
}

/// Rings whose bending is shared by thin dipoles, horizontal ones alone and those of both planes: each adds its angle
/// times the dispersion where it stands to the path. The figures are those of an independent code, to its digits.
TEST(TransitionGamma, CountsTheThinDipolesShareOfThePath)
{
    const std::pair<const char*, double> cases[] = {{"thin_dipoles_t01.lat", 1.8865}, {"thin_dipoles_t03.lat", 1.3049}};
    for (const auto& [file, expected] : cases) {
        Model model = test::LoadLattice(test::SourcePath("tests/scenarios/fixtures") / file);
        test::ComputeRingOptics(model);
        EXPECT_NEAR(ComputeTransitionGamma(model), expected, 5e-5) << file;
    }
}

TEST(TransitionGamma, IsImaginaryWhereTheDispersionShortensThePath)
{
    EXPECT_EQ(AsLine({test::SectorBend("B", 1, 0.1)}, {.Dx = -1}).TransitionGamma, ImaginaryTransitionGamma);
}

}  // namespace
}  // namespace kesta

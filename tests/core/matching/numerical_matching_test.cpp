#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "core/matching/match_parameters.h"
#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/points.h"
#include "core/optics/twiss.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

using Q = MatchQuantity;

void Choose(Model& model, std::initializer_list<MatchCell> cells, double lower = -99.9999, double upper = 99.9999)
{
    Matching& m = model.Matching;
    for (const MatchCell& cell : cells) m.MatchVariables[++m.MatchVarCount] = {cell, lower, upper};
}

void Want(Model& model, MatchPoint point, const TwissPoint& wanted)
{
    PutTwissPoint(model.Twiss, MatchTargetSlot(model.Lattice, point), wanted);
}

/// line.lat with its two quadrupoles Q3, Q4 and four thin lenses TL1, TL2, TL4, TL5 as variables, and a round,
/// waist-shaped beam without dispersion wanted at the exit.
Model LineMatch(int variables = 6)
{
    Model model = test::LoadExample("line");
    test::ComputeLineOptics(model);
    Lattice& lattice = model.Lattice;
    const int units[] = {11, 13, 47, 49, 53, 57};
    const double start[] = {0.70, -1.55, 0.44, -0.44, -0.48, 0.20};
    for (int i = 0; i < variables; ++i) {
        Choose(model, {{units[i], MatchParameter::Gradient}});
        *MatchParameterOf(lattice, {units[i], MatchParameter::Gradient}) = start[i];
    }
    model.Matching.Conditions.DispersionX = true;
    Want(model, MatchPoint::Out, {.BetaX = 4, .AlphaX = 0, .BetaZ = 4, .AlphaZ = 0, .Dx = 0, .DDx = 0});
    return model;
}

std::vector<double> Values(MatchParameters& parameters)
{
    std::vector<double> values;
    for (int j = 1; j <= parameters.Count(); ++j) values.push_back(parameters.Value(j));
    return values;
}

TEST(NumericalMatching, TheSimplexMatchesTheLineToAKnownSolution)
{
    Model model = LineMatch();
    MatchParameters parameters(model);
    MatchedOptics optics(model, parameters);
    SearchOutcome outcome;
    int runs = 0;
    do {
        outcome = RunSimplexSearch(optics.Problem(), {}, {.RefuseMatchedStart = true});
    } while (outcome.End == SearchEnd::LocalMinimum && ++runs < 40);
    // Runs that end by themselves end as they always have: the same points after the same evaluations.
    EXPECT_EQ(optics.Evaluations(), 23090);
    EXPECT_EQ(runs + 1, 10);
    ASSERT_EQ(outcome.End, SearchEnd::Matched) << runs;
    // Solutions of an independent code, found by its simplex and by its least-squares search.
    const std::vector<std::vector<double>> solutions = {
        {0.7801781462, -1.412404843, 0.4026012003, -0.4835561635, -0.4354376383, 0.2224979589},
        {0.7801781462, -1.412404843, 0.4535485437, -0.4304086095, -0.4870086363, 0.3886628714}};
    const std::vector<double> found = Values(parameters);
    const auto near = [&](const std::vector<double>& solution) {
        for (int i = 0; i < 6; ++i) {
            if (!(std::abs(found[i] - solution[i]) < 1e-6)) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(solutions[0]) || near(solutions[1]))
        << found[0] << " " << found[1] << " " << found[2] << " " << found[3] << " " << found[4] << " " << found[5];
    FinishMatchRun(model);
    EXPECT_LT(MismatchFactor(model), MatchedMerit);
}

TEST(NumericalMatching, DispersionAloneMatchesInOneSimplexRunAndByTheDirectSearch)
{
    for (const bool simplex : {true, false}) {
        // Q3 and Q4 from the start of the full match, the thin lenses as the file has them. With the thin lenses at
        // that start too, the simplex flattens beside the solution at 1.4e-14, just above a match, and ends as a
        // local minimum; from the file's Q3 and Q4 the direct search's first cycle finds no better point at all.
        Model model = LineMatch(2);
        Matching& m = model.Matching;
        for (const Q q : {Q::BetaX, Q::AlphaX, Q::BetaZ, Q::AlphaZ}) m.MatchWeights(MatchPoint::Out, q) = 0;
        MatchParameters parameters(model);
        MatchedOptics optics(model, parameters);
        if (simplex) {
            EXPECT_EQ(RunSimplexSearch(optics.Problem()).End, SearchEnd::Matched);
            continue;
        }
        // Runs of the direct search, each stopped after a cycle that no longer improves, with its steps then
        // divided by 10 as the window's "x 0.1" does; the merit never rises.
        double previous = optics.Merit();
        int runs = 0;
        SearchEnd end = SearchEnd::Stopped;
        while (end == SearchEnd::Stopped && runs < 12) {
            ++runs;
            double cycleStart = std::numeric_limits<double>::infinity();
            bool stagnant = false;
            const SearchReports reports{.StopRequested = [&] { return stagnant; },
                                        .CycleStart =
                                            [&](double merit) {
                                                EXPECT_LE(merit, previous);
                                                stagnant = merit >= cycleStart;
                                                cycleStart = previous = merit;
                                            }};
            end = RunDirectSearch(optics.Problem(), reports).End;
            m.Steps.Gradient /= 10;
        }
        EXPECT_EQ(end, SearchEnd::Matched);
        EXPECT_LE(runs, 6);
    }
}

TEST(NumericalMatching, EverySimplexRunOnTheLineEndsByItself)
{
    // Wanted values that the variables cannot reach leave a merit of hundreds, whose vertices can never come within
    // 1e-14 of each other. The wanted values are the line's own but for the one changed, as the table first offers.
    struct Case {
        const char* name;
        std::vector<int> units;  ///< gradients chosen, in order
        int linkedTo = 0;        ///< a thin lens linked to the first variable at half its strength
        Q quantity;
        double wanted;
    };
    const Case cases[] = {
        {"Q3, exit beta-x 30", {11}, 0, Q::BetaX, 30},
        {"Q3 and TL1 linked, exit alpha-x 5", {11}, 47, Q::AlphaX, 5},
    };
    for (const Case& c : cases) {
        Model model = test::LoadExample("line");
        test::ComputeLineOptics(model);
        for (const int unit : c.units) Choose(model, {{unit, MatchParameter::Gradient}});
        if (c.linkedTo != 0) {
            model.Matching.MatchLinkedCells[1] = {c.linkedTo, MatchParameter::Gradient};
            model.Matching.MatchLinks[1] = 0.5;
        }
        TwissPoint wanted = GetTwissPoint(model.Twiss, model.Lattice.EndSlot());
        double* values[] = {&wanted.BetaX, &wanted.AlphaX, &wanted.BetaZ, &wanted.AlphaZ};
        *values[static_cast<int>(c.quantity) - static_cast<int>(Q::BetaX)] = c.wanted;
        Want(model, MatchPoint::Out, wanted);
        MatchParameters parameters(model);
        MatchedOptics optics(model, parameters);
        const double start = optics.Merit();
        int turns = 0;
        const SearchOutcome outcome = RunSimplexSearch(
            optics.Problem(),
            {.StopRequested = [&] { return turns > 50000; }, .Turn = [&](const Simplex&, double) { ++turns; }});
        EXPECT_EQ(outcome.End, SearchEnd::LocalMinimum) << c.name << " after " << turns << " turns";
        EXPECT_GT(outcome.Merit, 1) << c.name;
        EXPECT_LE(outcome.Merit, start) << c.name;
        EXPECT_EQ(outcome.Merit, optics.Merit()) << c.name;
    }
}

TEST(NumericalMatching, EveryEvaluatedLatticeKeepsLimitsLinksAndLengthAndAFreshMerit)
{
    Model model = LineMatch();
    Matching& m = model.Matching;
    Lattice& lattice = model.Lattice;
    m.MatchVarCount = 0;
    // Q3 with an upper limit that binds, Q4 linked to the thin lens TL1 at a ratio of -0.5, and TL2 moving between
    // its two drifts, which are given names of their own so that no other drift follows them. TL1 keeps its own
    // strength, as a link made in the table leaves it: the first lattice judged must already keep the ratio.
    Choose(model, {{11, MatchParameter::Gradient}}, 0.75, 0.9);
    Choose(model, {{13, MatchParameter::Gradient}});
    Choose(model, {{49, MatchParameter::Gradient}});
    m.MatchLinkedCells[2] = {47, MatchParameter::Gradient};
    m.MatchLinks[2] = -0.5;
    lattice.QuadGradient[11] = 0.76;
    ASSERT_NE(lattice.ThinQuadStrength[47], -0.5 * lattice.QuadGradient[13]);
    lattice.UnitName[48] = "D200A";
    lattice.UnitName[50] = "D200B";
    Choose(model, {{49, MatchParameter::Position}});
    m.Steps.Length = 0.05;
    const auto totalLength = [&] {
        double sum = 0;
        for (int k = 1; k <= lattice.UnitCount; ++k) sum += lattice.UnitLength[k];
        return sum;
    };
    const double length = totalLength();

    MatchParameters parameters(model);
    MatchedOptics optics(model, parameters);
    int checked = 0;
    bool bound = false, moved = false;
    const double before = lattice.UnitLength[48];
    SearchProblem problem = optics.Problem();
    // Q3's limits are all that can refuse it.
    const auto step = problem.Step;
    const auto set = problem.Set;
    problem.Step = [&](int j, double d) { return step(j, d) || (bound = bound || j == 1, false); };
    problem.Set = [&](int j, double x) { return set(j, x) || (bound = bound || j == 1, false); };
    problem.Merit = [&] {
        const double merit = optics.Merit();
        ++checked;
        EXPECT_GE(lattice.QuadGradient[11], 0.75);
        EXPECT_LE(lattice.QuadGradient[11], 0.9);
        moved = moved || lattice.UnitLength[48] != before;
        EXPECT_NEAR(lattice.ThinQuadStrength[47], -0.5 * lattice.QuadGradient[13], 1e-15);
        EXPECT_NEAR(totalLength(), length, 1e-12);
        Model fresh = model;
        EXPECT_EQ(RecomputeMatchedOptics(fresh), Status::Ok);
        EXPECT_EQ(MismatchFactor(fresh), merit);
        return merit;
    };
    // Each search, stopped, leaves the lattice at a point no worse than where it began, with the merit it tells.
    int polls = 0;
    const double start = optics.Merit();
    const SearchOutcome simplex = RunSimplexSearch(problem, {.StopRequested = [&] { return ++polls > 60; }});
    EXPECT_LE(simplex.Merit, start);
    const SearchOutcome direct = RunDirectSearch(problem, {.StopRequested = [&] { return ++polls > 120; }});
    EXPECT_LE(direct.Merit, simplex.Merit);
    EXPECT_EQ(direct.Merit, optics.Merit());
    EXPECT_GT(checked, 100);
    EXPECT_GT(optics.Propagations(), 50);
    EXPECT_TRUE(bound);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(HasFailure());
}

TEST(NumericalMatching, TheOpticsLeftByASearchAreThoseOfAFreshRecomputation)
{
    // Phases that the merit does not weigh are not carried on during a search; once it ends they must stand as a
    // propagation through the whole line gives them, to the last bit, like every other value.
    for (const bool phasesWeighed : {false, true}) {
        Model model = LineMatch();
        model.Matching.Conditions.PhaseAdvances = phasesWeighed;
        {
            MatchParameters parameters(model);
            MatchedOptics optics(model, parameters);
            int polls = 0;
            RunSimplexSearch(optics.Problem(), {.StopRequested = [&] { return ++polls > 40; }});
        }
        Model fresh = model;
        ASSERT_EQ(RecomputeMatchedOptics(fresh), Status::Ok);
        const Twiss &t = model.Twiss, &f = fresh.Twiss;
        for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
            ASSERT_EQ(t.MuX[k], f.MuX[k]) << k << " " << phasesWeighed;
            ASSERT_EQ(t.MuZ[k], f.MuZ[k]) << k << " " << phasesWeighed;
            ASSERT_EQ(t.BetaX[k], f.BetaX[k]) << k;
            ASSERT_EQ(t.AlphaZ[k], f.AlphaZ[k]) << k;
            ASSERT_EQ(t.Dx[k], f.Dx[k]) << k;
        }
        EXPECT_EQ(t.TuneX, f.TuneX);
        EXPECT_EQ(t.TuneZ, f.TuneZ);
    }
}

TEST(NumericalMatching, TheMismatchFactorOfADriftHasItsClosedForm)
{
    // Through a drift of length L from a waist β0: β = β0 + L²/β0, α = −L/β0, μ = atan(L/β0); D grows by D'·L.
    const double L = 2, bx0 = 1, bz0 = 4, d0 = 0.5, dd0 = 0.1, dz0 = -0.2, ddz0 = 0.05;
    Model model = test::ModelOf({test::Drift("D", L)});
    model.Start.TwissStartValues = {
        .BetaX = bx0, .AlphaX = 0, .BetaZ = bz0, .AlphaZ = 0, .Dx = d0, .DDx = dd0, .Dz = dz0, .DDz = ddz0};
    test::ComputeLineOptics(model);
    const double bx = bx0 + L * L / bx0, ax = -L / bx0, bz = bz0 + L * L / bz0, az = -L / bz0;
    const double dx = d0 + dd0 * L, dz = dz0 + ddz0 * L;
    const double mux = std::atan(L / bx0), muz = std::atan(L / bz0);
    Want(model, MatchPoint::Out,
         {.BetaX = 3, .AlphaX = -1, .BetaZ = 7, .AlphaZ = 0.5, .Dx = 1, .DDx = 0.3, .Dz = 0.1, .DDz = 0});
    const int out = MatchTargetSlot(model.Lattice, MatchPoint::Out);
    model.Twiss.MuX[out] = 1;
    model.Twiss.MuZ[out] = 0.2;
    MatchWeights& w = model.Matching.MatchWeights;
    const double wbx = w(MatchPoint::Out, Q::BetaX), wax = w(MatchPoint::Out, Q::AlphaX);
    const double wbz = w(MatchPoint::Out, Q::BetaZ), waz = w(MatchPoint::Out, Q::AlphaZ);
    const double wdx = w(MatchPoint::Out, Q::Dx), wddx = w(MatchPoint::Out, Q::DDx);
    const double wdz = w(MatchPoint::Out, Q::Dz), wddz = w(MatchPoint::Out, Q::DDz);
    const double wmx = w(MatchPoint::Out, Q::MuX), wmz = w(MatchPoint::Out, Q::MuZ);
    const auto sq = [](double x) { return x * x; };
    const double betas = wbx * sq(bx - 3) + wbz * sq(bz - 7), alphas = wax * sq(ax + 1) + waz * sq(az - 0.5);
    const double zTerms = wbz * sq(bz - 7) + waz * sq(az - 0.5);
    const double collimation = 0.25 * sq(dd0 / dx + ax / bx) * (wbx + wax + wdx + wddx);

    struct Case {
        const char* name;
        MatchConditionFlags flags;
        double expected;
    };
    const Case cases[] = {
        {"none", {}, betas + alphas},
        {"horizontal dispersion", {.DispersionX = true}, betas + alphas + wdx * sq(dx - 1) + wddx * sq(dd0 - 0.3)},
        {"vertical dispersion", {.DispersionZ = true}, betas + alphas + wdz * sq(dz - 0.1) + wddz * sq(ddz0)},
        {"phases", {.PhaseAdvances = true}, betas + alphas + wmx * sq(mux - 1) + wmz * sq(muz - 0.2)},
        // Without scatterers the table holds no emittances or widths to match: a switch left on weighs nothing.
        {"emittances without scatterers", {.Emittances = true}, betas + alphas},
        {"beam sizes without scatterers", {.BeamSizes = true}, betas + alphas},
        {"equal betas", {.MatchRelationFlags = {true, false, false, false}}, 0.5 * sq(bx - bz) * (wbx + wbz) + alphas},
        {"equal alphas", {.MatchRelationFlags = {false, true, false, false}}, betas + 0.5 * sq(ax - az) * (wax + waz)},
        {"both alpha relations",
         {.MatchRelationFlags = {false, true, true, false}},
         betas + 0.5 * sq(ax - az) * (wax + waz) + 0.5 * sq(ax + az) * (wax + waz)},
        {"collimation", {.DispersionX = true, .MatchRelationFlags = {true, true, false, true}}, zTerms + collimation},
    };
    for (const Case& c : cases) {
        model.Matching.Conditions = c.flags;
        EXPECT_NEAR(MismatchFactor(model), c.expected, 1e-12 * c.expected) << c.name;
    }

    // Collimation where Dx is exactly 0 still weighs the vertical plane.
    model.Start.TwissStartValues.Dx = model.Start.TwissStartValues.DDx = 0;
    test::ComputeLineOptics(model);
    model.Matching.Conditions = {.MatchRelationFlags = {false, false, false, true}};
    EXPECT_NEAR(MismatchFactor(model), zTerms, 1e-12 * zTerms);

    // Met wanted values give zero; the inner point weighs all its optics.
    Want(model, MatchPoint::Out, GetTwissPoint(model.Twiss, 2));
    model.Matching.Conditions = {.Mid1Used = true};
    model.Matching.MatchMid1Unit = 1;
    Want(model, MatchPoint::Mid1, GetTwissPoint(model.Twiss, 1));
    EXPECT_EQ(MismatchFactor(model), 0);
    model.Twiss.MuX[MatchTargetSlot(model.Lattice, MatchPoint::Mid1)] = 0.5;
    EXPECT_DOUBLE_EQ(MismatchFactor(model), w(MatchPoint::Mid1, Q::MuX) * 0.25);
    model.Options.ScatterersInBeam = true;  // then the inner phases have no wanted values
    EXPECT_EQ(MismatchFactor(model), 0);
}

TEST(NumericalMatching, TheMismatchFactorOfTheBeamOnADriftHasItsClosedForm)
{
    // With scatterers in the beam and none in the line the emittances pass unchanged, and a width is the number of
    // sigmas times √(β·ε) [mm] for β [m] and ε [π mm mrad]. The second inner point weighs its optics and the beam.
    const double L = 2, bx0 = 1, bz0 = 4, ex = 3, ez = 0.5;
    Model model = test::ModelOf({test::Drift("D", L)});
    model.Start.TwissStartValues = {.BetaX = bx0, .BetaZ = bz0};
    model.Options.ScatterersInBeam = true;
    model.Beam.EmittanceH = ex;
    model.Beam.EmittanceV = ez;
    test::ComputeLineOptics(model);
    const double bx = bx0 + L * L / bx0, ax = -L / bx0, bz = bz0 + L * L / bz0, az = -L / bz0;
    const double sh = model.Beam.EnvelopeSigmasH, sv = model.Beam.EnvelopeSigmasV;
    Want(model, MatchPoint::Out, {.BetaX = bx, .AlphaX = ax, .BetaZ = bz, .AlphaZ = az});
    const int out = MatchTargetSlot(model.Lattice, MatchPoint::Out),
              mid2 = MatchTargetSlot(model.Lattice, MatchPoint::Mid2);
    Want(model, MatchPoint::Mid2, {.BetaX = 2, .AlphaX = 0, .BetaZ = bz0, .AlphaZ = 0});
    model.Matching.MatchMid2Unit = 1;
    MatchWeights& w = model.Matching.MatchWeights;
    const auto sq = [](double x) { return x * x; };
    BeamAlongLine& wanted = model.Scattered;  // the wanted emittances and widths
    struct Case {
        const char* name;
        MatchConditionFlags flags;
        double x, z;  ///< the wanted values of both planes, at the exit and at the inner point
        double expected;
    };
    const double wx = sh * std::sqrt(bx * ex), wz = sv * std::sqrt(bz * ez);
    const double mid2Betas = w(MatchPoint::Mid2, Q::BetaX) * sq(bx0 - 2);
    const Case cases[] = {
        {"emittances",
         {.Emittances = true},
         2.5,
         1,
         w(MatchPoint::Out, Q::EmittanceX) * sq(ex - 2.5) + w(MatchPoint::Out, Q::EmittanceZ) * sq(ez - 1)},
        {"beam sizes",
         {.BeamSizes = true},
         4,
         3,
         w(MatchPoint::Out, Q::WidthX) * sq(wx - 4) + w(MatchPoint::Out, Q::WidthZ) * sq(wz - 3)},
        {"second inner point with emittances", {.Emittances = true, .Mid2Used = true}, ex, ez, mid2Betas},
        // With them the table holds no wanted phases.
        {"phases with scatterers", {.PhaseAdvances = true}, ex, ez, 0},
        {"second inner point with beam sizes",
         {.BeamSizes = true, .Mid2Used = true},
         wx,
         wz,
         mid2Betas + w(MatchPoint::Mid2, Q::WidthX) * sq(sh * std::sqrt(bx0 * ex) - wx) +
             w(MatchPoint::Mid2, Q::WidthZ) * sq(sv * std::sqrt(bz0 * ez) - wz)},
    };
    for (const Case& c : cases) {
        model.Matching.Conditions = c.flags;
        wanted.ScatteredEmittanceX[out] = wanted.ScatteredEmittanceX[mid2] = c.x;
        wanted.ScatteredEmittanceZ[out] = wanted.ScatteredEmittanceZ[mid2] = c.z;
        EXPECT_NEAR(MismatchFactor(model), c.expected, 1e-12 * c.expected) << c.name;
    }
}

TEST(NumericalMatching, ChangesKeepLimitsFamiliesLinksAndRectangularEdges)
{
    Model model = test::ModelOf({test::Drift("D1", 1), test::ThinLens("T", 0.5), test::Drift("D2", 1),
                                 test::ThinLens("T", 0.5), test::SectorBend("B", 1, 0.1)});
    Lattice& lattice = model.Lattice;
    lattice.UnitType[5] = "RBEND";
    Choose(model, {{2, MatchParameter::Gradient}}, -1, 1);
    Choose(model, {{2, MatchParameter::Position}});
    Choose(model, {{5, MatchParameter::Length}}, 0.01, 2);
    model.Matching.MatchLinkedCells[3] = {5, MatchParameter::BendAngleH};
    model.Matching.MatchLinks[3] = 0.2;
    MatchParameters p(model);
    std::vector<int> changed;

    EXPECT_TRUE(p.Step(1, 0.5));                // up to the limit itself
    EXPECT_EQ(lattice.ThinQuadStrength[4], 1);  // the family follows
    EXPECT_FALSE(p.Set(1, 1.0000001));
    EXPECT_EQ(p.TakeChanges(changed), 2);
    EXPECT_EQ(std::set(changed.begin(), changed.end()), (std::set<int>{2, 4}));

    EXPECT_EQ(p.Value(2), 1);  // a position's coordinate: the drift before
    EXPECT_TRUE(p.Step(2, 0.25));
    EXPECT_EQ(lattice.UnitLength[1], 0.75);
    EXPECT_EQ(lattice.UnitLength[3], 1.25);
    EXPECT_EQ(p.Value(2), 0.75);   // lowered by a positive step
    EXPECT_FALSE(p.Step(2, 0.8));  // the drift before would be negative
    EXPECT_EQ(lattice.UnitLength[1], 0.75);
    EXPECT_TRUE(p.Set(2, 0.5));  // a position is set to its coordinate, whichever way a step moves it
    EXPECT_EQ(p.Value(2), 0.5);
    EXPECT_EQ(lattice.UnitLength[3], 1.5);
    EXPECT_FALSE(p.Set(2, 2.5));  // the drift behind would be negative
    EXPECT_EQ(p.Value(2), 0.5);
    EXPECT_EQ(p.TakeChanges(changed), 1);

    EXPECT_TRUE(p.Set(3, 1.5));
    EXPECT_DOUBLE_EQ(lattice.BendAngleH[5], 0.3);  // the ratio applies to the value
    EXPECT_DOUBLE_EQ(lattice.EdgeAngle1[5], 0.15);
    EXPECT_DOUBLE_EQ(lattice.EdgeAngle2[5], 0.15);
    EXPECT_EQ(p.TakeChanges(changed), 5);
    EXPECT_EQ(p.TakeChanges(changed), 0);

    // Clamping acts on the thin lens's own strength, with its family.
    lattice.ThinQuadStrength[2] = lattice.ThinQuadStrength[4] = 3;
    EXPECT_TRUE(ClampMatchVariable(model, 1));
    EXPECT_EQ(lattice.ThinQuadStrength[2], 1);
    EXPECT_EQ(lattice.ThinQuadStrength[4], 1);
    EXPECT_FALSE(ClampMatchVariable(model, 1));
}

}  // namespace
}  // namespace kesta

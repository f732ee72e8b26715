#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/matching/analytic_module.h"
#include "core/matching/analytic_solutions.h"
#include "core/matching/matched_optics.h"
#include "core/matching/mismatch.h"
#include "core/model/points.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

void Choose(Model& model, MatchCell cell)
{
    Matching& m = model.Matching;
    m.MatchVariables[++m.MatchVarCount] = {cell, -99.9999, 99.9999};
}

/// line.lat from the same start as the tests: Q3, Q4 and four thin lenses towards a round waist without dispersion.
Model LineMatch()
{
    Model model = test::LoadExample("line");
    test::ComputeLineOptics(model);
    const int units[] = {11, 13, 47, 49, 53, 57};
    const double start[] = {0.70, -1.55, 0.44, -0.44, -0.48, 0.20};
    for (int i = 0; i < 6; ++i) {
        Choose(model, {units[i], MatchParameter::Gradient});
        *MatchParameterOf(model.Lattice, {units[i], MatchParameter::Gradient}) = start[i];
    }
    model.Matching.Conditions.DispersionX = true;
    PutTwissPoint(model.Twiss, MatchTargetSlot(model.Lattice, MatchPoint::Out), {.BetaX = 4, .BetaZ = 4});
    return model;
}

// The whole match as the user runs it: the simplex again and again until the line is matched.
void LineMatchBySimplex(benchmark::State& state)
{
    const Model start = LineMatch();
    Model model = start;
    int evaluations = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the copy is the benchmark's, not the match's; into the same model, so none is freed
        model = start;
        state.ResumeTiming();
        MatchParameters parameters(model);
        MatchedOptics optics(model, parameters);
        SearchEnd end = SearchEnd::LocalMinimum;
        runs = 0;
        while (end == SearchEnd::LocalMinimum && runs < 40) {
            end = RunSimplexSearch(optics.Problem()).End;
            ++runs;
        }
        FinishMatchRun(model);
        evaluations = optics.Evaluations();
        benchmark::DoNotOptimize(model.Twiss.BetaX[model.Lattice.EndSlot()]);
    }
    state.counters["runs"] = runs;
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(LineMatchBySimplex)->Unit(benchmark::kMillisecond);

// Evaluations where the variables sit near the end of a long line: only the last units are carried on.
void LongLineEvaluations(benchmark::State& state)
{
    std::vector<Unit> cell{test::Drift("D", 0.5), test::Quadrupole("QF", 0.3, 1.2), test::Drift("D", 0.5),
                           test::Quadrupole("QD", 0.3, -1.2)};
    std::vector<Unit> units = test::Repeat(cell, 246);
    for (int k = 0; k < 16; ++k) {
        units.push_back(k % 2 ? test::Drift(fmt::format("E{}", k), 0.4)
                              : test::Quadrupole(fmt::format("M{}", k), 0.2, k % 4 ? -1 : 1));
    }
    Model model = test::ModelOf(units);
    test::ComputeLineOptics(model);
    for (int k = 0; k < 6; ++k) Choose(model, {1000 - 15 + 2 * k, MatchParameter::Gradient});
    PutTwissPoint(model.Twiss, MatchTargetSlot(model.Lattice, MatchPoint::Out), {.BetaX = 4, .BetaZ = 4});
    MatchParameters parameters(model);
    MatchedOptics optics(model, parameters);
    for (auto _ : state) {
        for (int e = 0; e < 3000; ++e) {
            const int j = e % 6 + 1;
            parameters.Step(j, e % 12 < 6 ? 1e-3 : -1e-3);
            benchmark::DoNotOptimize(optics.Merit());
        }
    }
    state.counters["units"] = model.Lattice.UnitCount;
}
BENCHMARK(LongLineEvaluations)->Unit(benchmark::kMillisecond);

// One page of thin-lens multiplets from the kind's defaults, as the command computes it, and the module of its first
// valid cell, as a double-click builds it.
void MultipletPage(benchmark::State& state)
{
    const auto kind = static_cast<MultipletKind>(state.range(0));
    Model model;
    AnalyticBoundaryConditions conditions = DefaultAnalyticBoundaryConditions(kind);
    for (const Plane plane : BothPlanes) {
        const ExitSlopeChoice choice = ExitDispersionSlopes(conditions, plane);
        SetExitDispersion(conditions, plane, choice.Dispersion, choice.SecondRoot);
    }
    PutAnalyticBoundaryConditions(model, conditions);
    const AnalyticSolutionTable table = SolutionTableOf(kind);
    int valid = 0;
    for (auto _ : state) {
        ComputeAnalyticSolutions(model, kind);
        valid = 0;
        int first = 0;
        for (int slot = table.FirstSlot; slot <= table.LastSlot(); ++slot) {
            if (SolutionMarkAt(model, slot) != SolutionMark::Valid) continue;
            if (++valid == 1) first = slot;
        }
        if (first > 0) BuildThinLensModule(model, kind, first);
        benchmark::DoNotOptimize(model.Twiss.BetaX[model.Lattice.EndSlot()]);
    }
    state.counters["valid"] = valid;
}
BENCHMARK(MultipletPage)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kesta

/*
 * Times the linear optics of the big5000 ring, as a whole pass and step by step, and then the pass
 * on rings of growing size. The ring is loaded and its optics computed once, before the loop, and
 * each round works on that same model. A step timed alone therefore finds the results of the steps
 * before it already in place.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/optics/chromaticity.h"
#include "core/optics/lattice_matrices.h"
#include "core/optics/transition_gamma.h"
#include "core/optics/twiss.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

Model BigRing()
{
    Model model = test::LoadLattice(test::ExamplePath("big5000"));
    test::ComputeRingOptics(model);
    return model;
}

// The order matters: the matrices give the periodic solution, which is then carried along the ring
// before the chromaticity is computed.
void FullPass(Model& model)
{
    BuildAllUnitMatrices(model);
    ComputePeriodicTwiss(model);
    benchmark::DoNotOptimize(PropagateTwiss(model, Study::Ring));
    ComputeChromaticity(model, Study::Ring);
    model.Twiss.TransitionGamma = ComputeTransitionGamma(model);
}

// A plain function pointer takes both the named functions and the lambdas, as these capture
// nothing.
void OnBigRing(benchmark::State& state, void (*compute)(Model&))
{
    Model model = BigRing();
    for (auto _ : state) compute(model);
}
BENCHMARK_CAPTURE(OnBigRing, FullPass, FullPass)->Unit(benchmark::kMillisecond);
// Its steps, in order.
BENCHMARK_CAPTURE(OnBigRing, UnitMatrices, [](Model& model) {
    BuildAllUnitMatrices(model);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnBigRing, PeriodicTwiss, [](Model& model) {
    ComputePeriodicTwiss(model);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnBigRing, PropagateTwiss, [](Model& model) {
    benchmark::DoNotOptimize(PropagateTwiss(model, Study::Ring));
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnBigRing, RingChromaticity, ComputeRingChromaticity)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OnBigRing, TransitionGamma, [](Model& model) {
    benchmark::DoNotOptimize(ComputeTransitionGamma(model));
})->Unit(benchmark::kMillisecond);
// The line's computation is timed on the same ring model, with the ring's optics in it.
BENCHMARK_CAPTURE(OnBigRing, LineChromaticity, ComputeLineChromaticity)->Unit(benchmark::kMillisecond);

/// No unit can share another's matrix, and the time must still grow only linearly with the units.
void FullPassWithDistinctNames(benchmark::State& state)
{
    std::vector<Unit> units = GetUnits(BigRing().Lattice);
    // Keeps the first range(0) units of the ring.
    units.resize(state.range(0));
    for (std::size_t i = 0; i < units.size(); ++i) units[i].UnitName = NameText{fmt::format("U{}", i)};
    Model model = test::ModelOf(units);
    // The shortened ring is a new model, so its optics is computed once before the timing.
    test::ComputeRingOptics(model);
    for (auto _ : state) FullPass(model);
}
BENCHMARK(FullPassWithDistinctNames)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

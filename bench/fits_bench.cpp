#include <benchmark/benchmark.h>

#include "core/fits/coupling_coefficients.h"
#include "core/fits/driving_terms.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// big5000 with a skew kick at every unit, so that each one is a coupling source.
Model CoupledBigRing()
{
    Model model = test::LoadLattice(test::ExamplePath("big5000"));
    test::ComputeRingOptics(model);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) model.Orbit.KickArray[k] = {1e-5, 1e-5};
    return model;
}

// The coefficients and driving terms at every unit, as the tables show them.
void CouplingAndDrivingTerms(benchmark::State& state)
{
    const Model model = CoupledBigRing();
    const CouplingRange all{1, model.Lattice.EndSlot(), true, true};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeCouplingCoefficients(model, 0, 1, all));
        benchmark::DoNotOptimize(ComputeSummedCouplingCoefficients(model, all));
        benchmark::DoNotOptimize(ComputeResonanceTerms(model, 3, 0, 0, true));
        benchmark::DoNotOptimize(ComputeResonanceTerms(model, 2, 0, 1, false));
    }
}
BENCHMARK(CouplingAndDrivingTerms)->Unit(benchmark::kMillisecond);

// What the ring window's two commands compute and keep: both coupling parts in two modes, and one driving term.
void RingCouplingCommands(benchmark::State& state)
{
    Model model = CoupledBigRing();
    model.Coupling.SummedCoupling = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeRingCoupling(model));
        benchmark::DoNotOptimize(ComputeRingDrivingTerms(model, 1, -2, 0, true));
    }
}
BENCHMARK(RingCouplingCommands)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

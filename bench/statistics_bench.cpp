#include <benchmark/benchmark.h>

#include "core/orbits/statistics_runs.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// The whole statistics run: errors drawn, closed orbits and the four numbers of each of 1000 machines.
void ThousandRandomClosedOrbitsOfFodo(benchmark::State& state)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 1e-4;
    model.Settings.KickErrorSettings.RandomDipole.AxialShiftSigma = 1e-3;
    model.Settings.KickErrorSettings.RandomDipole.TiltSigma = 1e-3;
    RandomGenerator random{1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GenerateRandomClosedOrbits(model, MaxMachines, 0, random, [](int, int) { return true; }));
    }
}
BENCHMARK(ThousandRandomClosedOrbitsOfFodo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

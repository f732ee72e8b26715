/*
 * Times the statistics runs over random machines: closed orbits, corrected closed orbits, gradient
 * errors and coupling. Each benchmark loads an example ring, computes its optics, sets the error
 * spreads in the model's settings and then repeats one Generate call in the timed loop. Loading,
 * optics and settings stay outside that loop, so only the run itself is measured. Every run takes
 * MaxMachines machines, so a change of that constant changes all the figures.
 */
#include <benchmark/benchmark.h>

#include "base/numbers.h"
#include "core/orbits/correction_units.h"
#include "core/orbits/coupling_statistics.h"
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
    // The fixed seed starts every launch of the benchmark from the same random state, which keeps
    // figures comparable.
    RandomGenerator random{1};
    // One model serves all iterations; it is neither copied nor reset between them.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GenerateRandomClosedOrbits(model, MaxMachines, 0, random, [](int, int) { return true; }));
    }
}
BENCHMARK(ThousandRandomClosedOrbitsOfFodo)->Unit(benchmark::kMillisecond);

// The same machines, each corrected in the horizontal plane with up to 10 of its 16 correctors.
void ThousandCorrectedClosedOrbitsOfFodo(benchmark::State& state)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomDipole.KickSigmaH = 1e-4;
    model.Settings.KickErrorSettings.RandomDipole.AxialShiftSigma = 1e-3;
    // Named once because the collected equipment and the correction settings must refer to the
    // same plane.
    const Plane plane = Plane::Horizontal;
    // Built before the loop, so collecting the units does not count towards the measured time.
    const CorrectionStatisticsSettings correction{
        .Plane = plane,
        .Units = CollectCorrectionUnits(model.Lattice, CollectPlaneEquipment(model.Lattice, plane), true, true),
        .MaxCorrectors = 10};
    RandomGenerator random{1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GenerateCorrectedClosedOrbits(model, MaxMachines, 0, correction, random, [](int, int) { return true; }));
    }
}
BENCHMARK(ThousandCorrectedClosedOrbitsOfFodo)->Unit(benchmark::kMillisecond);

// The beta modulation of 1000 rings with random gradient errors.
void ThousandGradientMachinesOfFodo(benchmark::State& state)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomQuadrupole.QuadrupoleSigma = 1e-3;
    RandomGenerator random{1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GenerateRandomGradientMachines(model, MaxMachines, 0, random, [](int, int) { return true; }));
    }
}
BENCHMARK(ThousandGradientMachinesOfFodo)->Unit(benchmark::kMillisecond);

// The coupling coefficients at one observer of 1000 rings with random skew errors in their quadrupoles.
void ThousandCouplingMachines(benchmark::State& state, const char* example)
{
    Model model = test::LoadExample(example);
    test::ComputeRingOptics(model);
    model.Settings.KickErrorSettings.RandomSkew.QuadTiltSigma = 1e-3;
    // The harmonics come from the tunes, so the optics must be computed first. The sum is rounded
    // after adding: tunes of 4.4 and 3.3 give 7.7 and so 8, where rounding each first would give
    // 7.
    const CouplingMachines machines{.MachineCount = MaxMachines,
                                    .DifferenceHarmonic = RoundToInt(model.Twiss.TuneX - model.Twiss.TuneZ),
                                    .SumHarmonic = RoundToInt(model.Twiss.TuneX + model.Twiss.TuneZ),
                                    .ObserverUnit = 1};
    RandomGenerator random{1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GenerateRandomCouplingMachines(model, machines, random, [](int, int) { return true; }));
    }
}
// The captured text becomes the `example` argument, so both rings run through the same code with
// the same number of machines.
BENCHMARK_CAPTURE(ThousandCouplingMachines, fodo, "fodo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThousandCouplingMachines, big5000, "big5000")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

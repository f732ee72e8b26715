#include <benchmark/benchmark.h>

#include "core/tracking/beam_generation.h"
#include "core/tracking/condensed_lattice.h"
#include "core/tracking/distribution_run.h"
#include "core/tracking/phase_space_map.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

/// The example ring with 5000 particles at unit 1, of one momentum or of `momenta` spread over ±1e-3.
Model FodoWithFullStore(int momenta = 1)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    RandomGenerator random{11};
    const int beamlets = MaxBeamlets / momenta;
    for (int m = 0; m < momenta; ++m) {
        BeamletRequest request{.Beamlets = beamlets,
                               .Kind = BeamDistributionKind::GaussianUncorrelated,
                               .Colour = YellowParticle,
                               .MomentumDeviation = momenta == 1 ? 0 : -1e-3 + 2e-3 * m / (momenta - 1),
                               .EmittanceH = 20,
                               .EmittanceV = 10,
                               .SigmasH = 2.5,
                               .SigmasV = 2.5,
                               .BetaX = model.Twiss.BetaX[1],
                               .AlphaX = model.Twiss.AlphaX[1],
                               .BetaZ = model.Twiss.BetaZ[1],
                               .AlphaZ = model.Twiss.AlphaZ[1]};
        GenerateBeamlets(model.Particles, request, random);
    }
    return model;
}

/// 5000 particles through 1000 turns of the ring as the window's Run steps them, with the walls.
void DistributionThousandTurns(benchmark::State& state, int momenta)
{
    for (auto _ : state) {
        state.PauseTiming();
        Model model = FodoWithFullStore(momenta);
        DistributionTracker tracker{model};
        DistributionProgress progress{.Running = true};
        RandomGenerator random;
        const long steps = 1000L * model.Lattice.UnitCount;
        state.ResumeTiming();
        for (long done = 0; done < steps && progress.Running;) {
            done += tracker.Advance(progress, {.WallsOn = true}, steps - done, random);
        }
        benchmark::DoNotOptimize(model.Particles.LiveCount);
    }
}
BENCHMARK_CAPTURE(DistributionThousandTurns, OneMomentum, 1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(DistributionThousandTurns, ThreeMomenta, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The same particles through 1000 turns of the condensed map at the map position.
void MapThousandTurns(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Model model = FodoWithFullStore();
        if (!BuildCondensedLattice(model, 1)) return state.SkipWithError("no room");
        PhaseSpaceMap map{model, Study::Ring, 1, false};
        long turns = 0;
        state.ResumeTiming();
        // As a run makes them: a frame's worth of turns at a time.
        for (int t = 0; t < 1000; t += 50)
            benchmark::DoNotOptimize(ComputeMapTurns(model, map, turns, 50, {.WallsOn = true}, {}));
        benchmark::DoNotOptimize(model.Particles.LiveCount);
    }
}
BENCHMARK(MapThousandTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The space-charge kicks of one step: 5000 particles, 12.5 million pairs, on the threads that a run keeps from step
/// to step.
void SpaceChargeStep(benchmark::State& state)
{
    Model model = FodoWithFullStore();
    std::vector<double> h, v;
    WorkerPool workers;
    for (auto _ : state) {
        ComputeSpaceChargeKicks(model.Particles, 0.5, 1e-9, h, v, workers);
        benchmark::DoNotOptimize(h.data());
    }
}
BENCHMARK(SpaceChargeStep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

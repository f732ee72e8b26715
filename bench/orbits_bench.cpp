#include <benchmark/benchmark.h>

#include "core/optics/survey.h"
#include "core/orbits/closed_orbit.h"
#include "core/orbits/closed_orbit_search.h"
#include "core/orbits/distorted_orbit_lattice.h"
#include "core/orbits/orbit_correction.h"
#include "core/particle/trajectory.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

Model RingWithKickAtEveryUnit(std::string_view name)
{
    Model model = test::LoadExample(name);
    test::ComputeRingOptics(model);
    for (int k = 1; k <= model.Lattice.UnitCount; ++k)
        model.Orbit.KickArray[k] = {1e-6 * (k % 7 - 3), 1e-6 * (k % 5 - 2)};
    return model;
}

/// The closed orbits of the statistics runs, one for each random machine.
void ThousandClosedOrbitsOfFodo(benchmark::State& state)
{
    Model model = RingWithKickAtEveryUnit("fodo");
    for (auto _ : state) {
        for (int machine = 0; machine < 1000; ++machine) {
            model.Orbit.KickArray[1 + machine % model.Lattice.UnitCount].H += 1e-9;
            benchmark::DoNotOptimize(ComputeClosedOrbitFromKicks(model));
        }
        benchmark::DoNotOptimize(model.Orbit.OrbitX[1]);
    }
}
BENCHMARK(ThousandClosedOrbitsOfFodo)->Unit(benchmark::kMillisecond);

/// The same with the optics worked out once, as a run over many machines of one lattice can.
void ThousandClosedOrbitsOfFodoOneOptics(benchmark::State& state)
{
    Model model = RingWithKickAtEveryUnit("fodo");
    const ClosedOrbitOptics optics = *ClosedOrbitOptics::Of(model.Twiss, model.Lattice.UnitCount);
    for (auto _ : state) {
        for (int machine = 0; machine < 1000; ++machine) {
            model.Orbit.KickArray[1 + machine % model.Lattice.UnitCount].H += 1e-9;
            optics.FillOrbit(model.Orbit.KickArray, model.Orbit.OrbitX, model.Orbit.OrbitZ);
        }
        benchmark::DoNotOptimize(model.Orbit.OrbitX[1]);
    }
}
BENCHMARK(ThousandClosedOrbitsOfFodoOneOptics)->Unit(benchmark::kMillisecond);

void ClosedOrbitOfBig5000(benchmark::State& state)
{
    Model model = RingWithKickAtEveryUnit("big5000");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeClosedOrbitFromKicks(model));
        benchmark::DoNotOptimize(model.Orbit.OrbitX[1]);
    }
}
BENCHMARK(ClosedOrbitOfBig5000)->Unit(benchmark::kMillisecond);

/// A COMPUTE of the correction dialog at its limits: 103 monitors and 103 correctors of a ring of 5000 units, and a
/// solution for each of 1 to 20 correctors.
void CorrectionOfBig5000(benchmark::State& state)
{
    const Model start = RingWithKickAtEveryUnit("big5000");
    PlaneEquipment equipment = CollectPlaneEquipment(start.Lattice, Plane::Horizontal);
    equipment.Pickups.resize(MaxPickups);
    equipment.Correctors.resize(MaxPickups);
    const CorrectionUnits units = CollectCorrectionUnits(start.Lattice, equipment, true, true);
    for (auto _ : state) {
        Model model = start;
        benchmark::DoNotOptimize(ComputeClosedOrbitFromKicks(model));
        OrbitCorrection correction{model, Plane::Horizontal, units, false};
        benchmark::DoNotOptimize(correction.Compute(1, 20, static_cast<CorrectionMethod>(state.range(0))));
    }
}
BENCHMARK(CorrectionOfBig5000)
    ->Arg(static_cast<int>(CorrectionMethod::GaussJordan))
    ->Arg(static_cast<int>(CorrectionMethod::Svd))
    ->Unit(benchmark::kMillisecond);

/// One particle turn after turn through the resolved units, as the distribution tracking does it.
void UnitPassesInDba(benchmark::State& state)
{
    Model model = test::LoadExample("dba");
    test::ComputeRingOptics(model);
    const TrackingLattice lattice = ResolveTrackingLattice(model, {});
    Particle p{.X = 1e-3, .Z = 1e-3};
    for (auto _ : state) {
        for (const TrackingUnit& unit : lattice.Units) TrackUnit(unit, p);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * lattice.UnitCount());
}
BENCHMARK(UnitPassesInDba);

/// The same through the kernel that stores every slot.
void StoredTurnOfDba(benchmark::State& state)
{
    Model model = test::LoadExample("dba");
    test::ComputeRingOptics(model);
    const TrackingLattice lattice = ResolveTrackingLattice(model, {});
    RandomGenerator random;
    for (auto _ : state) {
        model.Orbit.OrbitX[1] = {1e-3, 0};
        TrackTrajectory(model, lattice, 1, model.Lattice.EndSlot(), random);
        benchmark::DoNotOptimize(model.Orbit.OrbitX[2]);
    }
    state.SetItemsProcessed(state.iterations() * lattice.UnitCount());
}
BENCHMARK(StoredTurnOfDba);

void ClosedOrbitSearchOfFodo(benchmark::State& state)
{
    Model model = RingWithKickAtEveryUnit("fodo");
    for (auto _ : state) {
        model.Orbit.OrbitX[1] = model.Orbit.OrbitZ[1] = {};
        benchmark::DoNotOptimize(FindClosedOrbit(model));
    }
}
BENCHMARK(ClosedOrbitSearchOfFodo)->Unit(benchmark::kMillisecond);

/// Kick units in front of every tenth unit of the first N of the largest ring, then the lattice along the orbit, both
/// in passes that stay linear in the units however many are inserted: the time grows as N.
void DistortedOrbitLattice(benchmark::State& state)
{
    std::vector<Unit> units = GetUnits(test::LoadExample("big5000").Lattice);
    units.resize(static_cast<std::size_t>(state.range(0)));
    Model model = test::ModelOf(units);
    test::ComputeLineOptics(model);
    for (int k = 1; k <= model.Lattice.UnitCount; k += 10) model.Orbit.KickArray[k] = {1e-6, -1e-6};
    for (auto _ : state) {
        state.PauseTiming();
        Model copy = model;
        state.ResumeTiming();
        benchmark::DoNotOptimize(InsertOrbitPseudoUnits(copy, Study::Line, true));
        ComputeSurveyGeometry(copy);  // the places of the pseudo-units, from which the path lengths come
        BuildDistortedOrbitLattice(copy, Study::Line);
        benchmark::DoNotOptimize(copy.Lattice.UnitLength[1]);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DistortedOrbitLattice)->Arg(600)->Arg(1200)->Arg(2400)->Unit(benchmark::kMillisecond)->Complexity();

/// The whole largest ring along an off-momentum orbit: the pass that looks for places of feed-down, and the rebuilt
/// lattice. Kick units would not fit into its 5000 units.
void OffAxisLatticeOfBig5000(benchmark::State& state)
{
    Model model = test::LoadExample("big5000");
    test::ComputeRingOptics(model);
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) {
        model.Orbit.OrbitX[k] = {model.Twiss.Dx[k] * 1e-3, model.Twiss.DDx[k] * 1e-3};
    }
    model.Beam.MomentumDeviation = 1e-3;
    for (auto _ : state) {
        state.PauseTiming();
        Model copy = model;
        state.ResumeTiming();
        benchmark::DoNotOptimize(InsertOrbitPseudoUnits(copy, Study::Ring, false));
        BuildDistortedOrbitLattice(copy, Study::Ring);
        benchmark::DoNotOptimize(copy.Lattice.UnitLength[1]);
    }
}
BENCHMARK(OffAxisLatticeOfBig5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

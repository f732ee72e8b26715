#include <cmath>

#include <benchmark/benchmark.h>

#include "core/aids/eddy_ring.h"
#include "core/aids/scatterer_design.h"
#include "core/files/snapshots.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// The field on both axes of the default nozzle: 400 sources onto 40 field points.
void FieldComputation(benchmark::State& state)
{
    Model model;
    SetDefaultScattererSystem(model);
    ComputeScattererDesign(model);
    for (auto _ : state) benchmark::DoNotOptimize(ComputeFieldMaps(model));
}
BENCHMARK(FieldComputation)->Unit(benchmark::kMillisecond);

// fodo repeated 13 times with its bends a thirteenth as strong, QF listed: its 208 QF units get four more units
// each, and the ring's optics is computed with them.
void EddyCurrentsOn(benchmark::State& state)
{
    Model model = test::LoadExample("fodo");
    std::vector<Unit> units = test::Repeat(GetUnits(model.Lattice), 13);
    for (Unit& unit : units) unit.BendAngleH /= 13;
    SetUnits(model.Lattice, units);
    test::ComputeRingOptics(model);
    SaveTempLattice(model, Snapshot::Study);
    int qf = 0;
    for (int k = 1; k <= model.Lattice.UnitCount && qf == 0; ++k) {
        if (model.Lattice.UnitName[k].View().starts_with("QF")) qf = k;
    }
    AddEddyCurrentEntry(model, qf);
    EddyCurrentRecord& entry = model.Tables.EddyCurrentTable[1];
    entry.PipeTimeConstants = ChamberTimeConstants(false, 0.03, EddyChamberAperture(model.Lattice, qf), 0.002, 7.2e-7,
                                                   model.Lattice.UnitLength[qf]);
    entry.PipeDataValid = true;
    model.State.ResultValid[Result::EddyCurrents] = true;
    const RampInput ramp{.InjectionLevel = 1, .ExtractionLevel = 3, .RampDuration = 0.05, .CalculationTime = 0.02};
    state.counters["units"] = model.Lattice.UnitCount + 4 * CountEddyCurrentMagnets(model);
    for (auto _ : state) {
        if (SwitchEddyCurrentsOn(model, Study::Ring, ramp) != EddyOutcome::On) state.SkipWithError("not on");
        state.PauseTiming();
        SwitchEddyCurrentsOff(model, Study::Ring);
        state.ResumeTiming();
    }
}
BENCHMARK(EddyCurrentsOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

/*
 * Times reading, composing and writing a large lattice, taking it through a snapshot and back, and
 * cutting its units into slices. Input is prepared before each loop, so the reading benchmark
 * parses bytes already in memory. A round that fails is reported through SkipWithError instead of
 * passing as a fast one.
 */
#include <benchmark/benchmark.h>

#include "core/editor/subdivision.h"
#include "core/files/lattice_file.h"
#include "core/files/snapshots.h"
#include "support/files.h"
#include "support/lattices.h"

namespace kesta {
namespace {

std::string BigRingBytes()
{
    return ReadWholeFile(test::ExamplePath("big5000")).Bytes;
}

void ReadBigRing(benchmark::State& state)
{
    const std::string bytes = BigRingBytes();
    // One model takes every read, so later rounds read into a filled one.
    Model model;
    for (auto _ : state) {
        if (ReadLattice(model, bytes).Result != IoResult::Ok) state.SkipWithError("unreadable");
    }
}
BENCHMARK(ReadBigRing)->Unit(benchmark::kMillisecond);

void ComposeBigRing(benchmark::State& state)
{
    const Model model = test::LoadExample("big5000");
    for (auto _ : state) benchmark::DoNotOptimize(ComposeLattice(DocumentOf(model)).Bytes().size());
}
BENCHMARK(ComposeBigRing)->Unit(benchmark::kMillisecond);

/// With the draft beside the old file, its flush to the disk and the rename.
void WriteBigRingFile(benchmark::State& state)
{
    const Model model = test::LoadExample("big5000");
    // The folder outlives the loop, so from the second round on the write replaces an existing
    // file.
    const test::ScratchFolder folder;
    for (auto _ : state) {
        if (WriteLatticeFile(model, folder / "big.lat") != IoResult::Ok) state.SkipWithError("unwritable");
    }
}
BENCHMARK(WriteBigRingFile)->Unit(benchmark::kMillisecond);

void SnapshotAndReturn(benchmark::State& state)
{
    Model model = test::LoadExample("big5000");
    for (auto _ : state) {
        SaveTempLattice(model, Snapshot::Study);
        if (!LoadTempLattice(model, Snapshot::Study)) state.SkipWithError("no snapshot");
    }
}
BENCHMARK(SnapshotAndReturn)->Unit(benchmark::kMillisecond);

/// A ring of `range(0)` units cut into 5000 slices.
void CutIntoFiveThousandSlices(benchmark::State& state)
{
    std::vector<Unit> units = GetUnits(test::LoadExample("big5000").Lattice);
    units.resize(state.range(0));
    Model model = test::ModelOf(units);
    const LatticeSnapshot uncut = TakeSnapshot(model);

    // Each unit with length takes an equal share of the slices still to give, and both totals then
    // shrink, so rounding leaves nothing over. With 3 such units and 10 spare slices the shares
    // are 10/3 = 3, 7/2 = 3 and 4/1 = 4, which gives counts of 4, 4 and 5.
    UnitArray<int> counts;
    auto thick = std::ranges::count_if(units, [](const Unit& unit) { return unit.UnitLength != 0; });
    int spare = 5000 - static_cast<int>(units.size());
    for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
        // Units without length were not counted in thick, so they must not take a share.
        if (model.Lattice.UnitLength[k] == 0) continue;
        counts[k] = 1 + spare / static_cast<int>(thick--);
        spare -= counts[k] - 1;
    }
    for (auto _ : state) {
        if (SubdivideUnits(model, counts) != SubdivisionResult::Ok || model.Lattice.UnitCount != 5000) {
            state.SkipWithError("not cut");
        }
        // Cutting changes the model in place; the counts fit the next round only once the uncut
        // lattice is back.
        state.PauseTiming();
        RestoreSnapshot(model, uncut);
        state.ResumeTiming();
    }
}
BENCHMARK(CutIntoFiveThousandSlices)->Arg(500)->Arg(1000)->Arg(2500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

/*
 * Times turning the computed results of the big5000 ring into text: the full export file, the MAD
 * file and the clipboard copy of the Twiss table. Each benchmark builds its model once before the
 * timed loop, so loading and optics stay out of the figures. The two file writers get a fresh
 * stream in memory each round, so disk speed does not enter.
 */
#include <sstream>

#include <benchmark/benchmark.h>

#include "core/export/export_file.h"
#include "core/export/mad_file.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/tables/clipboard_text.h"

namespace kesta {
namespace {

Model BigRing()
{
    Model model = test::LoadLattice(test::ExamplePath("big5000"));
    test::ComputeRingOptics(model);
    return model;
}

/// Every group but the separatrices, which go alone.
void FullExport(benchmark::State& state)
{
    const Model model = BigRing();
    ExportChoice choice{.Separator = '\t'};
    // Group 0 is the one left out, hence the start at 1.
    for (int g = 1; g < ExportGroupCount; ++g) choice.Choose(static_cast<ExportGroup>(g));
    for (auto _ : state) {
        std::ostringstream out;
        WriteExportFile(out, model, Study::Ring, choice);
        // Reading the size through view() uses the result without copying the text.
        benchmark::DoNotOptimize(out.view().size());
    }
}
BENCHMARK(FullExport)->Unit(benchmark::kMillisecond);

void MadFile(benchmark::State& state)
{
    const Model model = BigRing();
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(WriteMadFile(out, model, MadSigns::Strict));
        benchmark::DoNotOptimize(out.view().size());
    }
}
BENCHMARK(MadFile)->Unit(benchmark::kMillisecond);

/// A line selection of the whole Twiss table: every unit and the end, with all 21 columns.
void TwissTableToClipboard(benchmark::State& state)
{
    Model model = BigRing();
    SetResultValid(model, Result::Twiss);
    // The Twiss result is marked valid before this; value() throws if no table is described.
    const ui::TableKind table = ui::DescribeTable(model, TableOf(Result::Twiss)).value();
    const ui::TableView view{.SelectedFirstLine = 1, .SelectedLastLine = table.LastLine};
    for (auto _ : state) benchmark::DoNotOptimize(ui::ComposeClipboardText(model, table, view).size());
}
BENCHMARK(TwissTableToClipboard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

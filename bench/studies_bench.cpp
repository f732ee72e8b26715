#include <benchmark/benchmark.h>

#include "core/studies/central_optics.h"
#include "core/studies/study_entry.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"

namespace kesta {
namespace {

/// The ring entry once the closure report is answered: periodic and propagated optics, chromaticity, transition
/// gamma, sigma matrices, the coupling scan, the snapshots and the reference graph. The matrices and the survey,
/// which come before the report, stay valid from the first round.
void RingEntryAfterClosureReport(benchmark::State& state)
{
    Model model = test::LoadLattice(test::ExamplePath("big5000"));
    test::ScriptedDialogs dialogs{model};
    for (auto _ : state) {
        if (EnterRingMode(model, dialogs).Outcome != StudyOutcome::Entered) state.SkipWithError("not entered");
    }
}
BENCHMARK(RingEntryAfterClosureReport)->Unit(benchmark::kMillisecond);

/// What a command does when the lattice has changed: matrices, survey, Twiss functions, chromaticity and gamma.
void RecomputeCentralOptics(benchmark::State& state)
{
    Model model = test::LoadLattice(test::ExamplePath("big5000"));
    for (auto _ : state) {
        if (RecomputeOptics(model, Study::Ring) != Status::Ok) state.SkipWithError("unstable");
    }
}
BENCHMARK(RecomputeCentralOptics)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

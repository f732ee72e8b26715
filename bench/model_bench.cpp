/*
 * Times ResetMemory on one model that is reset repeatedly without being refilled.
 */
#include <benchmark/benchmark.h>

#include "core/model/reset.h"

namespace kesta {
namespace {

void FullReset(benchmark::State& state)
{
    Model model;
    for (auto _ : state) ResetMemory(model);
}
BENCHMARK(FullReset)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kesta

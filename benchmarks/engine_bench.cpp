// The headless game's speed: complete spins a real second, and how far virtual time runs ahead of
// real time on an idle machine screen.
#include <benchmark/benchmark.h>

#include "headless_game.h"

namespace {

void BM_CompleteSpins(benchmark::State& state) {
  bench::HeadlessGame g(rules::MachineId::gameEight, 1e12);
  const double startMs = g.rt->nowMs();
  int64_t spins = 0, refused = 0;
  for (auto _ : state) {
    if (g.spin()) ++spins;
    else ++refused;
    g.takeLog();
  }
  state.counters["spins_per_s"] =
      benchmark::Counter(static_cast<double>(spins), benchmark::Counter::kIsRate);
  state.counters["virtual_ms_per_real_ms"] =
      benchmark::Counter((g.rt->nowMs() - startMs) / 1000.0, benchmark::Counter::kIsRate);
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_CompleteSpins)->UseRealTime()->MinTime(2);

// A machine screen left alone: a minute of virtual time per iteration.
void BM_IdleMachineScreen(benchmark::State& state) {
  bench::HeadlessGame g(rules::MachineId::gameEight, 50000);
  const double startMs = g.rt->nowMs();
  for (auto _ : state) {
    g.rt->advance(60000);
    g.takeLog();
  }
  state.counters["virtual_x_real"] =
      benchmark::Counter((g.rt->nowMs() - startMs) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleMachineScreen)->UseRealTime()->MinTime(1);

}  // namespace

BENCHMARK_MAIN();

// Pay evaluations a second, per machine: the rule evaluator, the machine's pay table, and a flat
// array of multiples (the fastest a lookup can be) as the baseline, on the same stops.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "rules/machine_stats.h"
#include "rules/pay_table.h"

namespace {

using rules::MachineId;

constexpr size_t stopsInRun = 4096;

// Stop values drawn uniformly over the machine's strip, three a spin.
std::vector<double> someStops(MachineId id) {
  const int n = rules::payTable(id).valuesPerReel();
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::vector<double> out(stopsInRun * 3);
  for (double& v : out) v = pick(gen) * 0.5;
  return out;
}

MachineId machineOf(const benchmark::State& state) {
  return static_cast<MachineId>(state.range(0));
}

void BM_RuleEvaluator(benchmark::State& state) {
  const MachineId id = machineOf(state);
  const auto stops = someStops(id);
  for (auto _ : state)
    for (size_t i = 0; i < stops.size(); i += 3)
      benchmark::DoNotOptimize(rules::evaluate(id, stops[i], stops[i + 1], stops[i + 2]).multiple);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stopsInRun));
  state.SetLabel(std::string(rules::machineName(id)));
}

void BM_PayTable(benchmark::State& state) {
  const MachineId id = machineOf(state);
  const auto stops = someStops(id);
  const rules::PayTable& table = rules::payTable(id);
  for (auto _ : state)
    for (size_t i = 0; i < stops.size(); i += 3)
      benchmark::DoNotOptimize(table.multiple(stops[i], stops[i + 1], stops[i + 2]));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stopsInRun));
  state.SetLabel(std::string(rules::machineName(id)));
}

// No checks at all: the values are trusted to be on the strip.
void BM_FlatArray(benchmark::State& state) {
  const MachineId id = machineOf(state);
  const auto stops = someStops(id);
  const rules::PayTable& table = rules::payTable(id);
  const int n = table.valuesPerReel();
  std::vector<int> flat(static_cast<size_t>(n) * n * n);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < n; ++c)
        flat[(static_cast<size_t>(a) * n + b) * n + c] = table.multiple(a * 0.5, b * 0.5, c * 0.5);
  for (auto _ : state)
    for (size_t i = 0; i < stops.size(); i += 3) {
      const size_t k =
          (static_cast<size_t>(stops[i] * 2) * n + static_cast<size_t>(stops[i + 1] * 2)) * n +
          static_cast<size_t>(stops[i + 2] * 2);
      benchmark::DoNotOptimize(flat[k]);
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stopsInRun));
  state.SetLabel(std::string(rules::machineName(id)));
}

void machines(benchmark::internal::Benchmark* b) {
  for (MachineId id : rules::allMachines) b->Arg(static_cast<int>(id));
}
BENCHMARK(BM_RuleEvaluator)->Apply(machines);
BENCHMARK(BM_PayTable)->Apply(machines);
BENCHMARK(BM_FlatArray)->Apply(machines);

}  // namespace

BENCHMARK_MAIN();

#!/bin/sh
# The engine's figures, from a Release build in build-bench/: headless spins a real second and
# virtual time against real time, RSS after 10k and 100k spins, pay evaluations a second per
# machine (rule evaluator, pay table, flat-array baseline), and the time of `slots-math rtp all`.
#   scripts/bench-engine.sh [--quick]     --quick: shorter runs, RSS after 1k and 10k spins
set -e
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/bench-engine.sh [--quick]" >&2; exit 2 ;;
esac
# What the benchmarks and slots-math build from (the configure step asks for GoogleTest).
sh scripts/ensure-packages.sh g++ cmake ninja-build libgtest-dev libbenchmark-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target bench-engine bench-spin-rss bench-pay slots-math >/dev/null
b=build-bench/benchmarks
# Every benchmark runs on one thread.
pin=""

echo "== headless game (gameEight, count-ups included)"
$pin $b/bench-engine --benchmark_format=console 2>/dev/null | grep BM_ | sed 's/  */ /g'

echo "== resident memory"
if [ "$quick" = 1 ]; then $pin $b/bench-spin-rss 1000 10000; else $pin $b/bench-spin-rss 10000 100000; fi

echo "== pay evaluations per second (M/s): rules, table, flat array"
mintime=0.2
[ "$quick" = 1 ] && mintime=0.05
$pin $b/bench-pay --benchmark_min_time=$mintime --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_/ { split($1, n, "/"); gsub(/"/, "", n[1]); gsub(/"/, "", $8); rate[n[1], $8] = $7 / 1e6; order[++k] = $8 }
  END {
    printf "%-11s %10s %10s %10s\n", "machine", "rules", "table", "flat";
    for (i = 1; i <= k; i++) { m = order[i]; if (done[m]++) continue;
      printf "%-11s %10.1f %10.1f %10.1f\n", m, rate["BM_RuleEvaluator", m], rate["BM_PayTable", m], rate["BM_FlatArray", m] }
  }'

echo "== slots-math rtp all (median of 11 runs)"
for i in 1 2 3 4 5 6 7 8 9 10 11; do
  s=$(date +%s%N); $pin build-bench/slots-math rtp all >/dev/null; e=$(date +%s%N)
  echo $(( (e - s) / 1000 ))
done | sort -n | sed -n 6p | awk '{ printf "rtp all: %.1f ms\n", $1 / 1000 }'

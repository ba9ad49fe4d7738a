#!/bin/sh
# Measures slots-sim (not a test): spins per real second by thread count, 1, 2, 4, ... up to the
# cores, each thread with the same work (8 players of --spins spins), each rate against threads x
# the one-thread rate, and the time 10^8 spins take at the rate on every core. --total N also
# times one run of N spins on every core.
#   scripts/bench-sim.sh [--spins N] [--policy plain|player] [--total N]
set -e
cd "$(dirname "$0")/.."
spins=10000
policy=plain
total=""
while [ $# -gt 0 ]; do
  case "$1" in
    --spins) spins="$2"; shift 2 ;;
    --policy) policy="$2"; shift 2 ;;
    --total) total="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-sim.sh [--spins N] [--policy plain|player] [--total N]"; exit 0 ;;
    *) echo "bench-sim.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build libgtest-dev
[ -f build-release/build.ninja ] || cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target slots-sim >/dev/null

out=$(mktemp -d /tmp/slots-bench-sim-XXXXXX)
trap 'rm -rf "$out"' EXIT INT TERM
cores=$(nproc)
key() { sed -n "s/.*\"$1\":\([0-9.e+-]*\).*/\1/p" "$out/report.json"; }
rate() {  # threads players spins -> "spins/s cpu-µs-a-spin" from the report
  ./build-release/slots-sim --players "$2" --spins "$3" --threads "$1" --policy "$policy" --out "$out" >/dev/null
  echo "$(key spins_per_second) $(key cpu_seconds) $(key spins)"
}
echo "slots-sim, policy $policy, $spins spins a player, 8 players a thread, $cores cores"
# The machine may be shared: the processor time a spin takes shows what the threads cost each
# other, apart from the cores that other work takes.
printf '%8s %14s %12s %14s\n' threads spins/s "vs linear" "cpu µs/spin"
one=""
t=1
while :; do
  set -- $(rate "$t" $((8 * t)) "$spins")
  [ -z "$one" ] && one="$1"
  awk -v t="$t" -v r="$1" -v one="$one" -v cpu="$2" -v n="$3" \
    'BEGIN { printf "%8d %14.0f %11.2fx %14.1f\n", t, r, r / (t * one), 1e6 * cpu / n }'
  last="$1"
  [ "$t" -ge "$cores" ] && break
  t=$((t * 2))
  [ "$t" -gt "$cores" ] && t="$cores"
done
awk -v r="$last" -v c="$cores" 'BEGIN { printf "10^8 spins at the %d-thread rate: %.0f s\n", c, 1e8 / r }'
if [ -n "$total" ]; then
  players=$((cores * 8))
  per=$(( (total + players - 1) / players ))
  start=$(date +%s.%N)
  ./build-release/slots-sim --players "$players" --spins "$per" --policy "$policy" --out "$out" >/dev/null
  end=$(date +%s.%N)
  awk -v n=$((players * per)) -v s="$start" -v e="$end" 'BEGIN { printf "%d spins on %s threads: %.1f s (%.0f spins/s)\n", n, "'"$cores"'", e - s, n / (e - s) }'
fi

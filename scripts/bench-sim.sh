#!/bin/sh
# Measures slots-sim (not a test): spins per real second by thread count, 1, 2, 4, ... up to the
# cores, each thread with the same work (4 players of --spins spins), and each rate against
# threads x the one-thread rate. --total N also times one run of N spins on every core.
#   scripts/bench-sim.sh [--spins N] [--policy plain|player] [--total N]
set -e
cd "$(dirname "$0")/.."
spins=2000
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
rate() {  # threads players spins -> spins/s from the report
  ./build-release/slots-sim --players "$2" --spins "$3" --threads "$1" --policy "$policy" --out "$out" >/dev/null
  sed -n 's/.*"spins_per_second":\([0-9.e+]*\).*/\1/p' "$out/report.json"
}
echo "slots-sim, policy $policy, $spins spins a player, 4 players a thread, $cores cores"
printf '%8s %14s %12s\n' threads spins/s "vs linear"
one=""
t=1
while :; do
  r=$(rate "$t" $((4 * t)) "$spins")
  [ -z "$one" ] && one="$r"
  awk -v t="$t" -v r="$r" -v one="$one" 'BEGIN { printf "%8d %14.0f %11.2fx\n", t, r, r / (t * one) }'
  [ "$t" -ge "$cores" ] && break
  t=$((t * 2))
  [ "$t" -gt "$cores" ] && t="$cores"
done
if [ -n "$total" ]; then
  players=$((cores * 8))
  per=$(( (total + players - 1) / players ))
  start=$(date +%s.%N)
  ./build-release/slots-sim --players "$players" --spins "$per" --policy "$policy" --out "$out" >/dev/null
  end=$(date +%s.%N)
  awk -v n=$((players * per)) -v s="$start" -v e="$end" 'BEGIN { printf "%d spins on %s threads: %.1f s (%.0f spins/s)\n", n, "'"$cores"'", e - s, n / (e - s) }'
fi

#!/bin/sh
# The speed and size figures side by side in one run (figures only, nothing asserted):
#  - complete spins a real second of gameEight, in process (bench-engine) and through slots-driver
#    by a script (tap Spin, advance 2500, the overlay taps a spin may need, advance 500), and
#    their ratio;
#  - instructions a complete spin under callgrind, for both and for a plain slots-sim spin (the
#    difference of two runs of different lengths, so that start-up is not counted), and the
#    driver's own work a command (lines that ask the game for nothing: read, answered, written
#    out);
#  - slots-sim spins a second by threads (scripts/bench-sim.sh);
#  - the first visit's bytes by file (scripts/first-visit.sh; --no-web leaves it out).
#   scripts/bench-all.sh [--no-web] [--spins N]     N: spins of the wall-clock runs (20000)
set -e
cd "$(dirname "$0")/.."
web=1
spins=20000
while [ $# -gt 0 ]; do
  case "$1" in
    --no-web) web=0; shift ;;
    --spins) spins="$2"; shift 2 ;;
    *) echo "usage: scripts/bench-all.sh [--no-web] [--spins N]" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build libgtest-dev libbenchmark-dev valgrind
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target bench-engine bench-spin-rss slots-driver slots-sim >/dev/null
b=build-bench
out=$(mktemp -d /tmp/slots-bench-all-XXXXXX)
trap 'rm -rf "$out"' EXIT INT TERM

# A driver script of N spins: the machine opened from the lobby, then each spin as a player's
# script would play it, the bonus pages' buttons tapped blind (absent ones are refused).
script() {
  printf 'advance 4000\ntap lobby.iconHolder.game9\nadvance 3000\n'
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s",
    "tap gameEight.buttonCont.spinBtn\nadvance 2500\n" \
    "tap gameEight.spinWheel.spinWheelBtn\ntap gameEight.spinWheelPopUp.collectBtn\n" \
    "tap gameEight.miniGame.box1\ntap gameEight.congratsPageMc.thankYou\n" \
    "tap gameEight.levelUpMsg.okBtn\nadvance 500\n" }'
}
preset='{"balance":1000000000000,"levelNumber":40}'
driver() { $b/slots-driver --preset "$preset" --script "$1"; }
taken() { grep -c '"path":"gameEight.buttonCont.spinBtn","taken":true' "$1" || true; }

echo "== complete spins a real second (gameEight)"
inproc=$($b/benchmarks/bench-engine --benchmark_filter=BM_CompleteSpins --benchmark_format=json \
  2>/dev/null | sed -n 's/.*"spins_per_s": \([0-9.e+]*\).*/\1/p' | head -1)
script "$spins" >"$out/run.txt"
s=$(date +%s%N)
driver "$out/run.txt" >"$out/run.out"
e=$(date +%s%N)
n=$(taken "$out/run.out")
awk -v i="$inproc" -v n="$n" -v ns=$((e - s)) 'BEGIN {
  d = n / (ns / 1e9);
  printf "in process:   %10.0f spins/s\n", i;
  printf "slots-driver: %10.0f spins/s (%d of the script'"'"'s spins taken)\n", d, n;
  printf "driver / in process: %.2f\n", d / i }'

echo "== instructions a complete spin (callgrind)"
collected() { sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1"; }
cg() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>"$out/cg.err" >/dev/null
  collected "$out/cg.err"; }
a=$(cg $b/benchmarks/bench-spin-rss 100)
z=$(cg $b/benchmarks/bench-spin-rss 400)
script 100 >"$out/s1.txt"
script 400 >"$out/s2.txt"
driver "$out/s1.txt" >"$out/s1.out"
driver "$out/s2.txt" >"$out/s2.out"
da=$(cg $b/slots-driver --preset "$preset" --script "$out/s1.txt")
dz=$(cg $b/slots-driver --preset "$preset" --script "$out/s2.txt")
sim() { cg $b/slots-sim --players 1 --spins "$1" --threads 1 --out "$out/sim"; }
sa=$(sim 500)
sz=$(sim 2000)
# The driver's own work: "advance 0" and a tap of an element that is not there, as the script's
# blind taps of the bonus pages are most of the time.
own() {
  printf 'advance 4000\ntap lobby.iconHolder.game9\nadvance 3000\n'
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s",
    "advance 0\ntap gameEight.spinWheel.spinWheelBtn\n" }'
}
own 500 >"$out/o1.txt"
own 2500 >"$out/o2.txt"
oa=$(cg $b/slots-driver --preset "$preset" --script "$out/o1.txt")
oz=$(cg $b/slots-driver --preset "$preset" --script "$out/o2.txt")
awk -v a="$a" -v z="$z" -v da="$da" -v dz="$dz" -v na="$(taken "$out/s1.out")" \
  -v nz="$(taken "$out/s2.out")" -v sa="$sa" -v sz="$sz" -v oa="$oa" -v oz="$oz" 'BEGIN {
  i = (z - a) / 300; d = (dz - da) / (nz - na);
  printf "in process:   %8.1f k instructions a spin\n", i / 1e3;
  printf "slots-driver: %8.1f k instructions a spin (%.1f k more)\n", d / 1e3, (d - i) / 1e3;
  printf "slots-sim:    %8.1f k instructions a plain spin\n", (sz - sa) / 1500 / 1e3;
  printf "slots-driver'"'"'s own work: %.2f k instructions a command (advance 0, a tap of nothing)\n",
    (oz - oa) / 4000 / 1e3 }'

echo "== slots-sim"
sh scripts/bench-sim.sh

if [ "$web" = 1 ]; then
  echo "== first visit"
  sh scripts/first-visit.sh
fi

#!/bin/sh
# Measures verified play's replay (not a test): records an hour of scripted honest play on the
# headless device (its deals answered on loopback), prints its journal's size raw and compressed,
# and the CPU time slots-verify's replay of that hour takes, the best of a few runs.
#   scripts/bench-replay.sh [--minutes N] [--runs N]
set -e
cd "$(dirname "$0")/.."
minutes=60
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) echo "usage: scripts/bench-replay.sh [--minutes N] [--runs N]"; exit 0 ;;
    *) echo "bench-replay.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/ensure-packages.sh g++ cmake ninja-build libgtest-dev gzip brotli
[ -f build-release/build.ninja ] || cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j8 --target slots-replay-bench >/dev/null

out=$(mktemp -d /tmp/slots-bench-replay-XXXXXX)
trap 'rm -rf "$out"' EXIT INT TERM
./build-release/slots-replay-bench "$out/journal.txt" --minutes "$minutes" --runs "$runs"
raw=$(wc -c < "$out/journal.txt")
gz=$(gzip -9c "$out/journal.txt" | wc -c)
br=$(brotli -c -q 11 "$out/journal.txt" | wc -c)
echo "journal of the play: $raw bytes raw, $gz bytes gzip -9, $br bytes brotli -q 11 (goal: 100 KB compressed an hour)"

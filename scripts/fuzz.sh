#!/bin/sh
# Runs the libFuzzer targets of tests/fuzz for long (the test command runs each for seconds):
# builds the fuzz preset (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in build-fuzz,
# then each target in turn from its seed corpus. New inputs are kept in build-fuzz/fuzz-found/NAME;
# an input that crashes, leaks or hangs is saved there (crash-*, leak-*, timeout-*) and the
# script fails. --merge then adds the
# found inputs that reach new code to the seed corpus in the checkout.
#   scripts/fuzz.sh [--seconds N] [--merge] [json store form request page]
set -e
cd "$(dirname "$0")/.."
seconds=300
merge=""
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    -h|--help) echo "usage: scripts/fuzz.sh [--seconds N] [--merge] [TARGET...]"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets="$targets $1"; shift ;;
  esac
done
[ -n "$targets" ] || targets="json store form request page"
sh scripts/ensure-packages.sh clang libclang-rt-14-dev cmake ninja-build libgtest-dev libboost1.81-dev \
  libsqlite3-dev libhiredis-dev pkg-config
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in $targets; do
  found="build-fuzz/fuzz-found/$t"
  mkdir -p "$found"
  echo "fuzz_$t: ${seconds}s from tests/fuzz/corpus/$t"
  status=0
  build-fuzz/tests/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$found/" "$found" "tests/fuzz/corpus/$t" \
    >"$found.log" 2>&1 || status=$?
  grep -E "^Done [0-9]+ runs|stat::new_units_added|stat::peak_rss_mb" "$found.log" | sed 's/^/  /'
  if [ "$status" != 0 ]; then
    grep -E "ERROR|SUMMARY|fuzz property" "$found.log" >&2 || tail -5 "$found.log" >&2
    echo "fuzz_$t failed (exit $status); its log: $found.log" >&2
    exit 1
  fi
  for f in "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-*; do
    [ -e "$f" ] || continue
    echo "fuzz_$t: it failed on the input in $f" >&2
    exit 1
  done
  if [ -n "$merge" ]; then
    build-fuzz/tests/fuzz/fuzz_$t -merge=1 "tests/fuzz/corpus/$t" "$found" 2>&1 | grep -E "MERGE-OUTER: [0-9]+ new files" || true
  fi
done

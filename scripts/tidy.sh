#!/bin/sh
# Runs clang-tidy (the checks of .clang-tidy) over src/, tools/, server/, tests/ and benchmarks/,
# with the compile commands of the debug preset's build (configured here if it is not yet).
# Prints the findings; fails when there is one. Not part of the test command: it takes about
# a minute on 15 cores, several on 2.
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh clang-tidy-14 cmake ninja-build
[ -f build-debug/compile_commands.json ] || cmake --preset debug >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy-14 -p build-debug -quiet -j "$(nproc)" "$(pwd)/(src|tools|server|tests|benchmarks)/" >"$out" 2>&1 || true
sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '(warning|error):' | sort -u >"$out.found" || true
n=$(wc -l <"$out.found")
cat "$out.found"
rm -f "$out.found"
echo "clang-tidy: $n findings"
[ "$n" -eq 0 ]

#!/bin/sh
# Lays out the C++ sources by .clang-format. With --check it changes nothing and fails, naming
# the files, when any file is not laid out so (the test command runs it that way).
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh clang-format
FORMAT=$(command -v clang-format-14 || command -v clang-format)
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'server/*.cpp' 'server/*.h' 'benchmarks/*.cpp' 'benchmarks/*.h')
if [ "$1" = "--check" ]; then
  bad=""
  for f in $files; do
    if ! "$FORMAT" --style=file "$f" | cmp -s - "$f"; then bad="$bad $f"; fi
  done
  if [ -n "$bad" ]; then
    echo "not laid out by .clang-format (run sh scripts/format.sh):$bad" >&2
    exit 1
  fi
  echo "format: every C++ file laid out by .clang-format"
else
  "$FORMAT" --style=file -i $files
fi

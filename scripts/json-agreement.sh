#!/bin/sh
# The JSON reader must answer the same in both builds (the web build converts numbers with its
# own C library). Builds one program natively and with Emscripten, runs both and compares their
# answers.
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh g++ emscripten node-acorn nodejs
export NODE_PATH=/usr/share/nodejs
out=build-json-agreement
mkdir -p "$out"
src="tests/platform/agreement/json_answers.cpp src/platform/json.cpp src/platform/format.cpp"
# The game's warnings (cmake/warnings.cmake), as errors.
warn="-Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Werror"
g++ -std=c++20 -O2 $warn -Isrc $src -o "$out/json_answers"
# One file (the wasm inside), so that node needs no fetch of a second one.
em++ -std=c++20 -O2 $warn -Isrc $src -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 \
  -o "$out/json_answers.js"
"$out/json_answers" >"$out/native.txt"
node "$out/json_answers.js" >"$out/web.txt"
n=$(wc -l <"$out/native.txt")
if cmp -s "$out/native.txt" "$out/web.txt"; then
  echo "json agreement: $n lines of answers and digests, 0 differ"
else
  echo "json agreement: the web build's reader answers differently:" >&2
  diff "$out/native.txt" "$out/web.txt" | head -20 >&2
  exit 1
fi

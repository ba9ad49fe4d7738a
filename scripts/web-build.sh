#!/bin/sh
# Builds the web build into build-web/dist (the page, the module, the artwork, the service
# worker), installing what is missing: Debian's Emscripten, node-acorn for its optimiser, CMake,
# esbuild to bundle the page's modules, terser for the scripts, brotli for the compressed siblings.
#   scripts/web-build.sh [--test]
# --test builds the test build into build-web-test/dist instead: the same game with the driver's
# commands and the page's window.slots, which the browser tests and the benchmark drive. What
# players load (build-web, served by scripts/play.sh) has neither.
set -e
cd "$(dirname "$0")/.."
build=build-web
test_build=OFF
if [ "$1" = "--test" ]; then
  build=build-web-test
  test_build=ON
elif [ -n "$1" ]; then
  echo "usage: scripts/web-build.sh [--test]" >&2
  exit 2
fi
sh scripts/ensure-packages.sh emscripten binaryen node-acorn nodejs cmake ninja-build esbuild terser brotli
# Debian's Emscripten finds acorn only here (without it, optimised links fail).
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$build/build.ninja" ]; then
  rm -rf "$build"
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSLOTS_WEB_TEST=$test_build >/dev/null
fi
cmake --build "$build"

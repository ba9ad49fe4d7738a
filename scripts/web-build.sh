#!/bin/sh
# Builds the web build into build-web/dist (the page, the module, the artwork, the service
# worker), installing what is missing: Debian's Emscripten, node-acorn for its optimiser, CMake,
# esbuild to bundle the page's modules, terser for the scripts, brotli for the compressed siblings.
set -e
cd "$(dirname "$0")/.."
sh scripts/ensure-packages.sh emscripten node-acorn nodejs cmake ninja-build esbuild terser brotli
# Debian's Emscripten finds acorn only here (without it, optimised links fail).
export NODE_PATH=/usr/share/nodejs
if [ ! -f build-web/build.ninja ]; then
  rm -rf build-web
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-web

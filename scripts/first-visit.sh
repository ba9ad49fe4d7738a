#!/bin/sh
# Measures what a first visit to the game transfers when served as scripts/play.sh serves it
# (slots-server with the web build), in headless Chromium. Prints figures, asserts nothing.
set -e
cd "$(dirname "$0")/.."
sh scripts/web-build.sh >/dev/null
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev chromium
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja >/dev/null
cmake --build build-server --target slots-server >/dev/null
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages.sh npm
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/test/node_modules/playwright-core ]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
exec node web/test/first_visit.mjs build-server/slots-server

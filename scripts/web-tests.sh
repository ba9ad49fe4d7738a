#!/bin/sh
# The web tests: installs what is missing (Emscripten, Chromium, playwright-core and ESLint from
# npm; no browser is downloaded), runs the page's unit tests (node:test, no browser), builds the
# web build and its test build, lints the page's scripts, the tests and the web tools with
# ESLint, and runs the browser tests in headless Chromium with a phone profile (one of them through
# slots-server, built in build-server/). Screenshots are kept in artifacts/web/.
set -e
cd "$(dirname "$0")/.."
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages.sh npm
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/test/node_modules/playwright-core ] || [ ! -d web/test/node_modules/eslint ]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
node --test web/test/ops.test.mjs web/test/damage.test.mjs web/test/site.test.mjs web/test/assemble.test.mjs
# The browser tests drive the test build (build-web-test); one test checks the page players load
# (build-web), which has no test interface.
sh scripts/web-build.sh
sh scripts/web-build.sh --test
web/test/node_modules/.bin/eslint -c web/test/eslint.config.mjs web/site web/test tools/web build-web/dist/sw.js
sh scripts/ensure-packages.sh chromium
# The play command's server, for the test of how it serves the build (built alone, as play.sh does).
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja >/dev/null
cmake --build build-server --target slots-server >/dev/null
# The replay that verifies play, for the test of verified play (the game's native build).
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target slots-verify >/dev/null
node --test web/test/game.test.mjs web/test/drawing.test.mjs web/test/credits.test.mjs web/test/play.test.mjs web/test/access.test.mjs \
  web/test/production.test.mjs web/test/served.test.mjs web/test/windows.test.mjs web/test/storage.test.mjs web/test/verified.test.mjs

#!/bin/sh
# The browser tests: installs what is missing (Emscripten, Chromium, playwright-core from npm,
# which downloads no browser), builds the web build, and runs the tests in headless Chromium with
# a phone profile. Screenshots are kept in artifacts/web/.
set -e
cd "$(dirname "$0")/.."
sh scripts/web-build.sh
sh scripts/ensure-packages.sh chromium
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages.sh npm
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/test/node_modules/playwright-core ]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
node --test web/test/game.test.mjs web/test/credits.test.mjs

#!/bin/sh
# Benchmark of the web build (figures only, no pass or fail): first download by kind, time to
# the first frame, frame intervals and the game's work per frame in the lobby and while
# spinning, at normal CPU speed and throttled 4x, in headless Chromium with a phone profile; the
# idle lobby's and an idle machine's main-thread busy share at 4x, normal and with reduced motion
# (goals: 5 % and 1 %); then Lighthouse's accessibility, best-practices and SEO scores.
#   scripts/bench-web.sh [--seconds 10] [--runs 5] [--repeat 3]
set -e
cd "$(dirname "$0")/.."
sh scripts/web-build.sh >/dev/null
sh scripts/ensure-packages.sh chromium
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages.sh npm
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/test/node_modules/playwright-core ] || [ ! -d web/test/node_modules/lighthouse ]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
node web/test/bench.mjs "$@"
node web/test/lighthouse.mjs

#!/bin/sh
# Benchmark of the web build (figures only, no pass or fail): first download by kind and time to
# the first frame of the production page, frame intervals and the game's work per frame in the lobby and while
# spinning (the test build, whose driver commands spin), at normal CPU speed and throttled 4x, in
# headless Chromium with a phone profile; the idle lobby's and an idle machine's main-thread busy
# share at 4x, normal and with reduced motion (goals: 5 % and 1 %); Lighthouse's accessibility,
# best-practices and SEO scores of the production page; then a first visit through the play
# command's server, file by file (scripts/first-visit.sh).
#   scripts/bench-web.sh [--seconds 10] [--runs 5] [--repeat 3]
set -e
cd "$(dirname "$0")/.."
sh scripts/web-build.sh >/dev/null
sh scripts/web-build.sh --test >/dev/null
sh scripts/ensure-packages.sh chromium
command -v npm >/dev/null 2>&1 || sh scripts/ensure-packages.sh npm
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/test/node_modules/playwright-core ] || [ ! -d web/test/node_modules/lighthouse ]; then
  (cd web/test && npm ci --no-audit --no-fund --silent)
fi
node web/test/bench.mjs "$@"
node web/test/lighthouse.mjs
sh scripts/first-visit.sh

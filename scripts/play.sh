#!/bin/sh
# Plays the game: installs what is missing, builds the web build and serves it with the
# leaderboard server (slots-server), which verifies posted scores by replaying them in the
# headless game (slots-verify).
#   scripts/play.sh [--port N] [--host ADDRESS]
set -e
cd "$(dirname "$0")/.."
port=8080
host=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --port=*) port="${1#*=}"; shift ;;
    --host) host="$2"; shift 2 ;;
    --host=*) host="${1#*=}"; shift ;;
    -h|--help) echo "usage: scripts/play.sh [--port N] [--host ADDRESS]"; exit 0 ;;
    *) echo "play.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
sh scripts/web-build.sh
# Served by the leaderboard server, which also keeps the scores (built alone: the game's native
# build needs are not wanted here).
# Redis and nginx serve several instances (the operator's set-up, README) and are not needed to play.
sh scripts/ensure-packages.sh g++ cmake ninja-build pkg-config libboost1.81-dev libsqlite3-dev libhiredis-dev libssl-dev \
  libgtest-dev libgmock-dev
[ -f build-server/build.ninja ] || cmake -S server -B build-server -G Ninja >/dev/null
cmake --build build-server --target slots-server
# The replay is the headless game: it comes from the game's native build.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target slots-verify
echo "The game: http://$host:$port/  (a phone in portrait, or a desktop browser's device mode; Ctrl-C stops)"
exec build-server/slots-server --web-root build-web/dist --port "$port" --host "$host" \
  --verifier build/slots-verify

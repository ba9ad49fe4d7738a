#!/bin/sh
# Plays the game: installs what is missing, builds the web build and serves it.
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
echo "The game: http://$host:$port/  (a phone in portrait, or a desktop browser's device mode; Ctrl-C stops)"
exec node tools/serve/serve.mjs --dir build-web/dist --port "$port" --host "$host"
